#pragma once

#include "conversion/conversionrequest.h"
#include "conversion/pagepicture.h"

#include <QList>
#include <QObject>

#include <map>
#include <memory>
#include <optional>

class ConversionService;
class ConverterPaths;
struct ConversionSettings;

// A page as drawn, with its words: what PageRenderer hands over.
struct RenderedPage {
    PagePictureRequest request;
    ConversionFailure failure = ConversionFailure::None; // None: picture and words are here
    PagePicture picture;
    QList<PageWord> words; // in pixels of the picture
    int pageCount = 0;     // the document's pages; 0 when not known
};

// Draws pages of PDFs in the background, in a worker (poppler's renderer, under the worker's
// memory and time limits): never in this process. Each request has an id; rendered(id) tells its
// end, and take(id) hands it over once. A request the service cannot draw ends as not started.
class PageRenderer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageRenderer)

public:
    // Draws with service: a worker pool, or a setup's service, which settles on its converter
    // (pdftotext processes draw nothing). The picture and the words pass through files in the
    // private folder of paths, which must outlive the renderer.
    PageRenderer(std::shared_ptr<ConversionService> service, ConverterPaths &paths,
                 QObject *parent = nullptr);
    ~PageRenderer() override;

    // A worker of its own for the pages, with the settings' time and memory limits, so that a
    // page is drawn at once while a run keeps the other workers busy, and whichever converter
    // the settings choose; it starts with the first page asked for. Null when the worker
    // program is not there.
    static std::shared_ptr<ConversionService> makePageService(const ConversionSettings &settings);

    // Queues the drawing of a page: its id, never 0.
    quint64 render(const PagePictureRequest &request);
    // Ends a drawing under way or queued; rendered() does not come for it.
    void cancel(quint64 id);
    void cancelAll();
    bool isRendering(quint64 id) const { return m_pending.count(id) != 0; }
    // The drawn page (or why not) once rendered(id) came, once; std::nullopt before.
    std::optional<RenderedPage> take(quint64 id);

Q_SIGNALS:
    void rendered(quint64 id);

private:
    struct Pending {
        PagePictureRequest request;
        quint64 ticket = 0;
        QString imagePath;
        QString wordsPath;
        int pageCount = 0;
    };
    void serviceFinished(quint64 ticket);
    void finish(quint64 id, ConversionFailure failure);

    std::shared_ptr<ConversionService> m_service;
    ConverterPaths &m_paths;
    std::map<quint64, Pending> m_pending;
    std::map<quint64, RenderedPage> m_done;
    quint64 m_lastId = 0;
};
