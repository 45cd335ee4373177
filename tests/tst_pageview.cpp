// The page view: it shows the page the worker draws with the row's text highlighted, goes to the
// next and previous page, zooms, and leaves on Escape.
#include "conversion/converterpaths.h"
#include "conversion/pagerenderer.h"
#include "conversion/workerpool.h"
#include "pdffixtures.h"
#include "results/ui/pageview.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace PdfFixtures;

class TestPageView : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    ConverterPaths m_paths;
    std::unique_ptr<PageRenderer> m_renderer;
    QString m_pdf;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_paths.locate());
        m_renderer = std::make_unique<PageRenderer>(
            std::make_shared<WorkerPool>(QStringLiteral(TESSALINE_CONVERT), 1), m_paths);
        m_pdf = m_folder.filePath(QStringLiteral("three.pdf"));
        writeTextPdf(m_pdf, std::vector<QStringList>{
                                {QStringLiteral("first page"), QStringLiteral("Total due 12.00")},
                                {QStringLiteral("second page")},
                                {QStringLiteral("third page")}});
    }

    void showsPagesAndLeaves() {
        PageView view(*m_renderer);
        view.resize(600, 700);
        view.show();
        QSignalSpy shown(&view, &PageView::pageShown);
        QSignalSpy closed(&view, &PageView::closed);
        PageTarget target;
        target.pdfPath = m_pdf;
        target.page = 1;
        target.highlight = QStringLiteral("total due");
        view.showPage(target);
        QVERIFY(view.isRendering());
        QVERIFY(view.statusText().startsWith(QStringLiteral("Drawing page 1")));
        QVERIFY(shown.wait(30000));
        QCOMPARE(shown.takeFirst(), (QVariantList{1, 3}));
        QVERIFY(!view.picture().isNull());
        QCOMPARE(view.pageCount(), 3);
        QCOMPARE(view.highlight().occurrences, 1);
        QVERIFY(view.statusText().isEmpty());
        // Fit width: the picture is as wide as the room, at the screen's pixel ratio.
        QVERIFY(view.picture().width() > 400 * view.devicePixelRatioF());

        QTest::keyClick(&view, Qt::Key_PageDown);
        QVERIFY(shown.wait(30000));
        QCOMPARE(shown.takeFirst(), (QVariantList{2, 3}));
        QCOMPARE(view.page(), 2);
        // The text is looked for on the page gone to too: not there, and it says so.
        QCOMPARE(view.highlight().occurrences, 0);
        QVERIFY(view.statusText().contains(QStringLiteral("not found on this page")));
        QTest::keyClick(&view, Qt::Key_PageDown);
        QVERIFY(shown.wait(30000));
        QCOMPARE(view.page(), 3);
        // Past the last page nothing happens.
        shown.clear();
        QTest::keyClick(&view, Qt::Key_PageDown);
        QVERIFY(!view.isRendering());
        QCOMPARE(view.page(), 3);
        QTest::keyClick(&view, Qt::Key_PageUp);
        QVERIFY(shown.wait(30000));
        QCOMPARE(shown.takeFirst(), (QVariantList{2, 3}));

        // Zoom: + goes up a step from where fit width is, - down, within 50 to 400 %.
        view.setZoom(PageView::Zoom::Percent, 100);
        QCOMPARE(view.zoomPercent(), 100);
        QTest::keyClick(&view, Qt::Key_Plus);
        QCOMPARE(view.zoomPercent(), 125);
        view.setZoom(PageView::Zoom::Percent, 400);
        QTest::keyClick(&view, Qt::Key_Plus);
        QCOMPARE(view.zoomPercent(), 400);
        view.setZoom(PageView::Zoom::Percent, 50);
        QTest::keyClick(&view, Qt::Key_Minus);
        QCOMPARE(view.zoomPercent(), 50);
        if (view.isRendering())
            QVERIFY(shown.wait(30000));

        QTest::keyClick(&view, Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
    }

    // A page being drawn can be left: Escape ends the drawing, and no page comes after.
    void leavingWhileDrawing() {
        PageView view(*m_renderer);
        view.show();
        QSignalSpy shown(&view, &PageView::pageShown);
        QSignalSpy closed(&view, &PageView::closed);
        PageTarget target;
        target.pdfPath = m_pdf;
        target.page = 2;
        view.showPage(target);
        QVERIFY(view.isRendering());
        QTest::keyClick(&view, Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!view.isRendering());
        // The renderer goes on with the next one as usual.
        target.page = 3;
        view.showPage(target);
        QVERIFY(shown.wait(30000));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.takeFirst(), (QVariantList{3, 3}));
    }

    void saysWhyAPageIsNotShown() {
        PageView view(*m_renderer);
        QSignalSpy failed(&view, &PageView::pageFailed);
        PageTarget target;
        target.pdfPath = m_folder.filePath(QStringLiteral("gone.pdf"));
        view.showPage(target);
        QVERIFY(failed.wait(30000));
        QVERIFY(view.statusText().contains(QStringLiteral("the file is missing")));
    }
};

QTEST_MAIN(TestPageView)
#include "tst_pageview.moc"
