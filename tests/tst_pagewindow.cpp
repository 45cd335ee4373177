// The window's ways to a page and to earlier results: "Keep the page layout" stored and used by
// the next run, a row's page shown beside the results (its menu, Space, the detail's caption) and
// left with Escape without stopping a run, and "Open Results..." appending a printed run's rows.
#include "app/ui/mainwindow.h"
#include "base/legacynames.h"
#include "cliharness.h"
#include "filelist/sourcefilelist.h"
#include "pdffixtures.h"
#include "results/resulttable.h"
#include "results/ui/pageview.h"
#include "results/ui/resultspanel.h"
#include "scriptedprompts.h"
#include "widgetlookup.h"
#include "windowwait.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace PdfFixtures;

namespace {

QString storedValue(const QString &key) {
    return QSettings(QStringLiteral("Merrowind"), QStringLiteral("Tessaline"))
        .value(QStringLiteral("Tessaline/") + key)
        .toString();
}

// Chooses an entry of the results' menu on a row.
bool chooseFromRowMenu(QTableView *view, int row, const QString &caption) {
    Q_EMIT view->customContextMenuRequested(
        view->visualRect(view->model()->index(row, 0)).center());
    auto *menu = view->findChild<QMenu *>(QStringLiteral("SourceMenu"));
    if (!menu)
        return false;
    // The entry is chosen as a click does: the menu closes first.
    QAction *chosen = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == caption)
            chosen = action;
    }
    menu->close();
    if (chosen)
        chosen->trigger();
    const bool found = chosen != nullptr;
    // A menu takes the activation from the window in a headless test; it is given back.
    view->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(view->window()))
        return false;
    delete menu;
    return found;
}

} // namespace

class TestPageWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_bill;
    QString m_table;

    // A window with the source and page columns on, after "Containing" text over pdf.
    void runContaining(MainWindow &window, const QString &pdf, const QString &text) {
        child<QCheckBox>(window, ObjectNames::SourceColumnBox)->setChecked(true);
        child<QCheckBox>(window, ObjectNames::PageColumnBox)->setChecked(true);
        window.sources().append(pdf);
        child<QLineEdit>(window, ObjectNames::ContainingText)->setText(text);
        QVERIFY(clickAndWait(window, window.button(ObjectNames::ContainingButton)));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_bill = m_dir.filePath(QStringLiteral("bill.pdf"));
        writeTextPdf(m_bill, std::vector<QStringList>{{QStringLiteral("first page")},
                                                      {QStringLiteral("second page"),
                                                       QStringLiteral("Total due 12.00")}});
        m_table = m_dir.filePath(QStringLiteral("table.pdf"));
        writeTablePdf(m_table);
    }
    void init() { QSettings(QStringLiteral("Merrowind"), QStringLiteral("Tessaline")).clear(); }

    // The option is stored as it changes, and the next run reads a table's row as one line.
    void layoutOptionIsStoredAndUsed_data() {
        QTest::addColumn<bool>("keep");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void layoutOptionIsStoredAndUsed() {
        QFETCH(bool, keep);
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *box = child<QCheckBox>(window, ObjectNames::KeepPageLayoutBox);
        QVERIFY(box);
        QVERIFY(!box->isChecked());
        QVERIFY(box->toolTip().contains(QStringLiteral("tables")));
        box->setChecked(!keep);
        box->setChecked(keep);
        QCOMPARE(storedValue(SettingKeys::KeepPageLayout),
                 keep ? QStringLiteral("1") : QStringLiteral("0"));
        runContaining(window, m_table, QStringLiteral("Financial"));
        QCOMPARE(window.results().count(), 1);
        const QString row = window.results().row(0).second;
        QVERIFY2(row.contains(QStringLiteral("30.57")) == keep, qPrintable(row));
    }

    // "Show Page" on a row, Space in the table and a click on the detail's caption each show the
    // row's own page with its text highlighted.
    void aRowsPageShows_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("menu") << QStringLiteral("menu");
        QTest::newRow("space") << QStringLiteral("space");
        QTest::newRow("caption") << QStringLiteral("caption");
    }
    void aRowsPageShows() {
        QFETCH(QString, way);
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        runContaining(window, m_bill, QStringLiteral("total"));
        QCOMPARE(window.results().count(), 1);
        QCOMPARE(window.results().row(0).page, 2);
        PageView *view = window.pageView();
        QVERIFY(view && !view->isVisible());
        QSignalSpy shown(view, &PageView::pageShown);
        QTableView *table = window.resultView();
        table->selectRow(0);
        if (way == QStringLiteral("menu")) {
            QVERIFY(chooseFromRowMenu(table, 0, QStringLiteral("Show Page")));
        } else if (way == QStringLiteral("space")) {
            table->setFocus();
            QTest::keyClick(table, Qt::Key_Space);
        } else {
            QTest::mouseClick(child<QLabel>(window, QStringLiteral("ResultDetailCaption")),
                              Qt::LeftButton);
        }
        QVERIFY(view->isVisible());
        QVERIFY(shown.wait(30000));
        QCOMPARE(shown.takeFirst(), (QVariantList{2, 2}));
        QCOMPARE(view->target().pdfPath, m_bill);
        QCOMPARE(view->highlight().occurrences, 1);
        QVERIFY(!view->picture().isNull());
        // With the page open the window still fits a 1280x720 screen.
        const QSize least = window.minimumSizeHint();
        QVERIFY2(least.width() <= 1280 && least.height() <= 720,
                 qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
    }

    // The preview's menu shows the first page of the previewed file, nothing highlighted.
    void thePreviewShowsItsFirstPage() {
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.sources().append(m_bill);
        QSignalSpy previewed(&window, &MainWindow::previewFinished);
        QTableView *sources = window.sourceView();
        QTest::mouseClick(sources->viewport(), Qt::LeftButton, {},
                          sources->visualRect(sources->model()->index(0, 0)).center());
        QVERIFY(previewed.wait(30000));
        auto *preview = child<QTableView>(window, ObjectNames::PreviewList);
        QVERIFY(preview);
        Q_EMIT preview->customContextMenuRequested(QPoint(4, 4));
        auto *menu = preview->findChild<QMenu *>(QStringLiteral("PreviewMenu"));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QSignalSpy shown(window.pageView(), &PageView::pageShown);
        menu->actions().first()->trigger();
        delete menu;
        QVERIFY(shown.wait(30000));
        QCOMPARE(shown.takeFirst(), (QVariantList{1, 2}));
        QCOMPARE(window.pageView()->target().pdfPath, m_bill);
        QVERIFY(window.pageView()->target().highlight.isEmpty());
    }

    // Escape in the page leaves it, even while a run goes on: the run is not stopped.
    void escapeLeavesThePageNotTheRun() {
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        runContaining(window, m_bill, QStringLiteral("total"));
        PageView *view = window.pageView();
        QSignalSpy shown(view, &PageView::pageShown);
        QVERIFY(chooseFromRowMenu(window.resultView(), 0, QStringLiteral("Show Page")));
        QVERIFY(shown.wait(30000));
        QVERIFY(view->hasFocus());

        prompts.messages.clear();
        window.button(ObjectNames::ContainingButton)->click();
        QVERIFY(window.isRunning());
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!view->isVisible());
        QVERIFY(window.isRunning());
        QVERIFY(waitForRunEnd(window));
        QVERIFY2(!prompts.messages.join(QLatin1Char('\n')).contains(QStringLiteral("Stopped")),
                 qPrintable(prompts.messages.join(QLatin1Char('\n'))));
        // Back in the table, Escape with no run closes an open page too.
        QVERIFY(chooseFromRowMenu(window.resultView(), 0, QStringLiteral("Show Page")));
        QVERIFY(view->isVisible());
        window.resultView()->setFocus();
        QTest::keyClick(window.resultView(), Qt::Key_Escape);
        QVERIFY(!view->isVisible());
    }

    // "Open Results..." appends the rows tessaline-cli printed and says how many came; a file
    // that cannot be read to its end says why, its rows before that kept.
    void openResultsAppendsAPrintedRun_data() {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("problem");
        QTest::newRow("whole") << QByteArray() << false;
        QTest::newRow("a line that is no result") << QByteArray("not a result\n") << true;
    }
    void openResultsAppendsAPrintedRun() {
        QFETCH(QByteArray, tail);
        QFETCH(bool, problem);
        const CliOutcome printed =
            runCliInProcess({QStringLiteral("--jsonl"), QStringLiteral("--source-column"),
                             QStringLiteral("--page-column"), QStringLiteral("--mode"),
                             QStringLiteral("containing"), QStringLiteral("--text"),
                             QStringLiteral("page"), m_bill});
        QCOMPARE(printed.status, 0);
        const QString file = m_dir.filePath(QStringLiteral("printed.jsonl"));
        writeFile(file, printed.out.toUtf8() + tail);

        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPushButton *open = window.button(ObjectNames::OpenResultsButton);
        QVERIFY(open);
        QCOMPARE(open->text(), QStringLiteral("Open Results..."));
        prompts.openAnswers.enqueue({file});
        open->click();
        QCOMPARE(window.results().count(), 2);
        QCOMPARE(window.results().sourceOf(1), m_bill);
        QCOMPARE(window.results().row(1).page, 2);
        QVERIFY2(window.statusBar()->currentMessage().contains(QStringLiteral("added 2 row(s)")),
                 qPrintable(window.statusBar()->currentMessage()));
        QCOMPARE(prompts.messages.size(), problem ? 1 : 0);

        // Not while a run goes on.
        window.sources().append(m_bill);
        window.button(ObjectNames::AllLinesButton)->click();
        QVERIFY(!open->isEnabled());
        QVERIFY(waitForRunEnd(window));
        QVERIFY(open->isEnabled());
    }
};

QTEST_MAIN(TestPageWindow)
#include "tst_pagewindow.moc"
