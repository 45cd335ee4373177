// The results as people read them: the selected row whole beneath the table with its file and
// page and the run's search text marked, cells cut at their end (a path in its folder part),
// a piece over several lines shown by its first line, and several rows copied or removed at once.
#include "app/ui/mainwindow.h"
#include "base/legacynames.h"
#include "filelist/sourcefilelist.h"
#include "pdffixtures.h"
#include "results/resulttable.h"
#include "results/ui/resultspanel.h"
#include "scriptedprompts.h"
#include "widgetlookup.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace PdfFixtures;

namespace {
// The texts the detail pane marks.
QStringList marked(const QTextEdit &detail) {
    // Gathers the selected text of each extra selection in the order the pane holds them: one
    // entry per mark.
    QStringList texts;
    for (const QTextEdit::ExtraSelection &mark : detail.extraSelections())
        texts << mark.cursor.selectedText();
    return texts;
}

void selectRows(QTableView *view, const QList<int> &rows) {
    // Clears the selection first, then selects each listed row whole. The current index moves to
    // the last row with NoUpdate, so moving it does not replace the selection just made. The list
    // must not be empty, since rows.last() is read.
    view->clearSelection();
    for (int row : rows)
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->setCurrentIndex(view->model()->index(rows.last(), 0),
                                            QItemSelectionModel::NoUpdate);
}
} // namespace

class TestResultsPanel : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Clears the application's settings store before each test, so a checkbox or text saved by one
    // test does not reach the next.
    void init() { QSettings(QStringLiteral("Merrowind"), QStringLiteral("Tessaline")).clear(); }

    // A row found by "Containing" shows whole with its file and page, every occurrence of the
    // text marked as the run matched it (letter case ignored).
    void detailShowsTheRowWithItsMatches() {
        const QString pdf = m_dir.filePath(QStringLiteral("notes.pdf"));
        // Page 1 has no "beta", and page 2's first line has it twice in different letter case. The
        // run should therefore give exactly one row, from page 2.
        writeTextPdf(pdf, std::vector<QStringList>{
                              {QStringLiteral("nothing here")},
                              {QStringLiteral("Beta one and beta two"), QStringLiteral("gamma")}});
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // With both columns on, the row carries its file and page for the caption below the
        // detail.
        child<QCheckBox>(window, ObjectNames::SourceColumnBox)->setChecked(true);
        child<QCheckBox>(window, ObjectNames::PageColumnBox)->setChecked(true);
        window.sources().append(pdf);
        child<QLineEdit>(window, ObjectNames::ContainingText)->setText(QStringLiteral("beta"));
        window.button(ObjectNames::ContainingButton)->click();
        QTRY_VERIFY(!window.isRunning());
        QCOMPARE(window.results().count(), 1);

        auto *detail = child<QTextEdit>(window, QStringLiteral("ResultDetail"));
        auto *caption = child<QLabel>(window, QStringLiteral("ResultDetailCaption"));
        QVERIFY(detail && caption);
        // Until a row is selected, the detail pane stays empty.
        QVERIFY(detail->toPlainText().isEmpty());
        selectRows(window.resultView(), {0});
        QCOMPARE(detail->toPlainText(), QStringLiteral("Beta one and beta two"));
        // Two marks, one per occurrence, each keeping the case it has in the text.
        QCOMPARE(marked(*detail), (QStringList{QStringLiteral("Beta"), QStringLiteral("beta")}));
        QVERIFY2(caption->text().contains(QStringLiteral("notes.pdf, page 2")),
                 qPrintable(caption->text()));
        // The caption shows the folder with the platform's separators, not the forward slashes
        // QTemporaryDir gives.
        QVERIFY(caption->text().contains(QDir::toNativeSeparators(m_dir.path())));

        // No row selected, nothing shown.
        window.resultView()->clearSelection();
        QVERIFY(detail->toPlainText().isEmpty());
    }

    // A piece over several lines: its first line and an ellipsis in the table, a short tooltip,
    // the whole piece in the detail.
    void piecesShowWholeInTheDetailOnly() {
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList lines;
        // Sixty lines, far more than the tooltip should hold.
        for (int i = 1; i <= 60; ++i)
            lines << QStringLiteral("line %1 of the piece").arg(i);
        const QString piece = lines.join(u'\n');
        window.results().appendRow(piece);
        QTableView *view = window.resultView();
        const QModelIndex cell = view->model()->index(0, 0);
        // What the cell paints.
        QCOMPARE(firstLineOf(piece), QStringLiteral("line 1 of the piece \u2026"));
        const QString tip = cell.data(Qt::ToolTipRole).toString();
        // The tooltip keeps fewer than eight line breaks and ends with an ellipsis, so it is a
        // shortened copy of the piece.
        QVERIFY(tip.count(u'\n') < 8);
        QVERIFY(tip.endsWith(QStringLiteral("\u2026")));
        selectRows(view, {0});
        // Only the detail pane shows all sixty lines.
        QCOMPARE(child<QTextEdit>(window, QStringLiteral("ResultDetail"))->toPlainText(), piece);
        QCOMPARE(view->textElideMode(), Qt::ElideRight);
    }

    void pathsKeepTheirFileName_data() {
        QTest::addColumn<QString>("path");
        // The width allowed is the width of this many 'x' characters in the application font.
        QTest::addColumn<int>("characters");
        QTest::newRow("fits") << QStringLiteral("/a/b.pdf") << 40;
        QTest::newRow("long folder") << QStringLiteral("/home/someone/a/very/long/folder/of/"
                                                       "scans/protected-poem.pdf")
                                     << 30;
        QTest::newRow("name only just fits")
            << QStringLiteral("/home/someone/protected-poem.pdf") << 22;
    }
    void pathsKeepTheirFileName() {
        QFETCH(QString, path);
        QFETCH(int, characters);
        const QFontMetrics metrics(QApplication::font());
        const int width = metrics.horizontalAdvance(QString(characters, QLatin1Char('x')));
        const QString shown = elidedPath(path, metrics, width);
        QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
        // The file name is taken with its leading slash, so a match must keep the slash before it.
        const QString name = path.mid(path.lastIndexOf(u'/'));
        QVERIFY2(shown.endsWith(name), qPrintable(shown));
        // A path that fits is returned unchanged. Otherwise the ellipsis replaces folder
        // characters while the leading '/' and the whole name stay.
        if (metrics.horizontalAdvance(path) <= width)
            QCOMPARE(shown, path);
        else
            QVERIFY2(shown.contains(QChar(0x2026)) && shown.startsWith(u'/'), qPrintable(shown));
    }

    // After a run refused for a missing input, the status bar still sums up the last run that
    // read files; the preview names the file it shows.
    void statusAndPreviewSayWhatTheyShow() {
        const QString pdf = m_dir.filePath(QStringLiteral("three-lines.pdf"));
        // Three lines give the All Lines run exactly three rows, which the status text then
        // counts.
        writeTextPdf(pdf,
                     QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.sources().append(pdf);
        auto *caption = child<QLabel>(window, QStringLiteral("PreviewCaption"));
        QVERIFY(caption);
        // Before any preview, the caption must not name the file yet.
        QVERIFY(!caption->text().contains(QStringLiteral("three-lines.pdf")));
        QSignalSpy previewed(&window, &MainWindow::previewFinished);
        QTableView *sources = window.sourceView();
        // Clicking the source row starts its preview. The spy waits up to 30 seconds for
        // previewFinished.
        QTest::mouseClick(sources->viewport(), Qt::LeftButton, {},
                          sources->visualRect(sources->model()->index(0, 0)).center());
        QVERIFY(previewed.wait(30000));
        QVERIFY(window.preview().rowCount() > 0);
        QVERIFY2(caption->text().contains(QStringLiteral("three-lines.pdf")),
                 qPrintable(caption->text()));
        QVERIFY(caption->isVisible());
        auto *status = child<QLabel>(window, QStringLiteral("StatusCounts"));
        window.button(ObjectNames::AllLinesButton)->click();
        QTRY_VERIFY(!window.isRunning());
        QVERIFY2(status->text().contains(QStringLiteral("the last run added 3 row(s)")),
                 qPrintable(status->text()));
        // With the containing text empty, this run is refused; it adds no row and must not reset
        // the count of the last run that read files.
        child<QLineEdit>(window, ObjectNames::ContainingText)->clear();
        window.button(ObjectNames::ContainingButton)->click();
        QTRY_VERIFY(!window.isRunning());
        QCOMPARE(window.results().count(), 3);
        QVERIFY2(status->text().contains(QStringLiteral("the last run added 3 row(s)")),
                 qPrintable(status->text()));
        QVERIFY(!status->text().contains(QStringLiteral("added 0")));
    }

    // Rows picked with Ctrl go together: Ctrl+C copies them, Delete removes them all, the
    // others stay in order.
    void severalRowsCopiedAndRemoved() {
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const char *text : {"zero", "one", "two", "three", "four"})
            window.results().appendRow(QString::fromLatin1(text));
        QTableView *view = window.resultView();
        view->setFocus();
        // A plain click on row 1, then a Ctrl+click on row 3, leaves two rows selected, not a
        // range.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(1, 0)).center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          view->visualRect(view->model()->index(3, 0)).center());
        QCOMPARE(view->selectionModel()->selectedRows().size(), 2);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        // Each copied row is followed by a newline, including the last.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one\nthree\n"));

        // Not while the hourglass shows.
        window.setBusy(true);
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(window.results().count(), 5);
        window.setBusy(false);
        // Both selected rows go at once, and the three that are left keep their order.
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(window.results().count(), 3);
        QStringList left;
        for (const ResultRow &row : window.results().rows())
            left << row.first;
        QCOMPARE(left, (QStringList{QStringLiteral("zero"), QStringLiteral("two"),
                                    QStringLiteral("four")}));
    }
};

QTEST_MAIN(TestResultsPanel)
#include "tst_resultspanel.moc"
