#pragma once

#include "conversion/pagerenderer.h"

#include <QSignalSpy>

// Draws one page and waits for it: for tests and benchmarks, which may wait where the program
// itself answers to signals.
inline RenderedPage renderAndWait(PageRenderer &renderer, const PagePictureRequest &request) {
    QSignalSpy rendered(&renderer, &PageRenderer::rendered);
    const quint64 id = renderer.render(request);
    while (renderer.isRendering(id) && rendered.wait(120000)) {
    }
    return renderer.take(id).value_or(RenderedPage{});
}
