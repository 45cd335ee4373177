// The time from "Show Page" to the page on screen: a typical text page (an A4 page of 40 lines,
// as an invoice has them) drawn by the worker and shown by the page view at 100 %, at the
// screen's pixel ratio (1x; run with QT_SCALE_FACTOR=2 for 2x), and the worker's drawing alone
// at 96 and 192 dpi. The first page of a session starts the worker; the figures after it are the
// median and the slowest of 20 pages. Aim: under 150 ms at 1x.
#include "conversion/converterpaths.h"
#include "conversion/pagerenderer.h"
#include "conversion/workerpool.h"
#include "pagewait.h"
#include "pdffixtures.h"
#include "results/ui/pageview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QStringList invoicePage(int page) {
    QStringList lines;
    for (int l = 0; l < 40; ++l)
        lines << QStringLiteral("Invoice %1-%2   Delivery of goods, order reference %3   %4.00")
                     .arg(page)
                     .arg(l)
                     .arg(1000 + l * 7)
                     .arg(10 + l);
    return lines;
}

QString worker() {
    return QFileInfo(QStringLiteral(TESSALINE_CLI)).absolutePath() +
           QStringLiteral("/tessaline-convert");
}

void printFigures(const char *what, double first, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("  %-44s first %7.1f ms, then median %6.1f ms, slowest %6.1f ms\n", what, first,
                times[times.size() / 2], times.back());
}

// The worker's drawing alone, request to picture and words in hand.
void timeRenderer(const QString &pdf, double dpi) {
    ConverterPaths paths;
    paths.locate();
    PageRenderer renderer(std::make_shared<WorkerPool>(worker(), 1), paths);
    std::vector<double> times;
    double first = 0;
    QSize size;
    for (int i = 0; i <= 20; ++i) {
        PagePictureRequest request;
        request.pdfPath = pdf;
        request.page = 1 + i % 5;
        request.dpi = dpi;
        QElapsedTimer timer;
        timer.start();
        const RenderedPage page = renderAndWait(renderer, request);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        size = QSize(page.picture.width, page.picture.height);
        if (i == 0)
            first = ms;
        else
            times.push_back(ms);
    }
    const QByteArray what = QStringLiteral("worker, %1 dpi (%2x%3)")
                                .arg(dpi)
                                .arg(size.width())
                                .arg(size.height())
                                .toUtf8();
    printFigures(what.constData(), first, times);
}

// "Show Page" to the page painted in the view.
void timeView(const QString &pdf) {
    ConverterPaths paths;
    paths.locate();
    PageRenderer renderer(std::make_shared<WorkerPool>(worker(), 1), paths);
    PageView view(renderer);
    view.resize(900, 700);
    view.setZoom(PageView::Zoom::Percent, 100);
    view.show();
    QSignalSpy shown(&view, &PageView::pageShown);
    std::vector<double> times;
    double first = 0;
    for (int i = 0; i <= 20; ++i) {
        PageTarget target;
        target.pdfPath = pdf;
        target.page = 1 + i % 5;
        target.highlight = QStringLiteral("order reference 1035");
        QElapsedTimer timer;
        timer.start();
        view.showPage(target);
        shown.wait(60000);
        view.repaint();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (i == 0)
            first = ms;
        else
            times.push_back(ms);
    }
    const QByteArray what = QStringLiteral("page view at 100 %, pixel ratio %1 (%2x%3)")
                                .arg(view.devicePixelRatioF())
                                .arg(view.picture().width())
                                .arg(view.picture().height())
                                .toUtf8();
    printFigures(what.constData(), first, times);
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("invoices.pdf"));
    std::vector<QStringList> pages;
    for (int page = 1; page <= 5; ++page)
        pages.push_back(invoicePage(page));
    PdfFixtures::writeTextPdf(pdf, pages);
    std::printf("a text page of 40 lines, A4; aim: under 150 ms at 1x\n");
    timeRenderer(pdf, 96);
    timeRenderer(pdf, 192);
    timeView(pdf);
    return 0;
}
