/*
 * Renders a single PDF page to a PNG for --page-image. It locates the converter, asks a
 * PageRenderer for the page in a worker, and runs the application's event loop until that
 * request's rendered signal arrives. It then highlights matches of the requested text and saves
 * the picture through QSaveFile. A missing converter folder, a page past the end and a drawing
 * failure end with SomeNotRead and a message on err; only a failed write returns OutputFailed.
 */
#include "cli/pageimagecommand.h"

#include "cli/cliapp.h"
#include "cli/clioptions.h"
#include "conversion/converterpaths.h"
#include "conversion/pagerenderer.h"
#include "engine/failuretext.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

int writePageImage(const PageImageOptions &page, const CliOptions &options, QTextStream &out,
                   QTextStream &err) {
    Q_UNUSED(out)
    ConverterPaths paths;
    paths.locate();
    if (!paths.hasFolder()) {
        err << QStringLiteral("tessaline-cli: ") << paths.problem() << Qt::endl;
        return ExitStatus::SomeNotRead;
    }
    PageRenderer renderer(PageRenderer::makePageService(options.conversion), paths);
    PagePictureRequest request;
    request.pdfPath = page.pdfPath;
    request.password = options.password.value_or(QString());
    request.page = page.page;
    request.dpi = page.dpi;
    request.layout = options.conversion.layout;
    request.ocrLanguage = options.conversion.ocrLanguage;
    // The page is drawn in a worker; the program's own loop runs until it is there.
    quint64 id = 0;
    // The id is captured by reference because it is known only after render returns; a signal for
    // any other request is ignored.
    QObject::connect(&renderer, &PageRenderer::rendered, &renderer, [&id](quint64 done) {
        if (done == id)
            QCoreApplication::exit(0);
    });
    id = renderer.render(request);
    // Checked first so that the loop is entered only while a rendered signal for this id is still
    // to come.
    if (renderer.isRendering(id))
        QCoreApplication::exec();
    // A request with no result becomes a default-constructed page for the checks below.
    RenderedPage drawn = renderer.take(id).value_or(RenderedPage{});
    // A page past the end is told apart by the count the renderer still reports: page 9 of a
    // 5-page file gives the "has 5 pages" message.
    if (drawn.failure == ConversionFailure::NoPages && drawn.pageCount > 0) {
        err << QStringLiteral("tessaline-cli: %1 has %2 pages; there is no page %3")
                   .arg(page.pdfPath)
                   .arg(drawn.pageCount)
                   .arg(page.page)
            << Qt::endl;
        return ExitStatus::SomeNotRead;
    }
    if (drawn.failure != ConversionFailure::None) {
        // The run's wording of the reason, without its list dash.
        const QString reason =
            RunReasons::forFailure(drawn.failure, !request.password.isEmpty()).mid(4);
        err << QStringLiteral("tessaline-cli: page %1 of %2 could not be drawn: %3")
                   .arg(page.page)
                   .arg(page.pdfPath, reason)
            << Qt::endl;
        return ExitStatus::SomeNotRead;
    }
    int status = ExitStatus::AllRead;
    if (!page.highlight.isEmpty()) {
        const PageHighlight found = locateText(drawn.words, page.highlight, options.matching);
        // Every rectangle found is painted, so all occurrences on the page are marked.
        for (const QRectF &rectangle : found.rectangles)
            drawn.picture.highlight(rectangle);
        if (found.occurrences == 0) {
            err << QStringLiteral("tessaline-cli: \"%1\" is not on page %2 of %3; the page is "
                                  "written without a highlight")
                       .arg(page.highlight)
                       .arg(page.page)
                       .arg(page.pdfPath)
                << Qt::endl;
            // The page is still written below; only the status tells that the text was missing.
            status = ExitStatus::SomeNotRead;
        }
    }
    QSaveFile file(page.outputPath);
    const QByteArray png = drawn.picture.toPng();
    // QSaveFile writes to a temporary file and replaces outputPath only on commit, so a failed
    // write leaves an earlier file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
        err << QStringLiteral("tessaline-cli: cannot write %1: %2")
                   .arg(page.outputPath, file.errorString())
            << Qt::endl;
        return ExitStatus::OutputFailed;
    }
    return status;
}
