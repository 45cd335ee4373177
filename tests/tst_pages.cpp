// The page on which each row begins: in every mode over a PDF whose pages hold known lines
// (an empty page, a piece that spans a page break), in the table, the exports, the duplicate
// rule, the preview and the command line.
#include "cliharness.h"
#include "engine/betweenmode.h"
#include "engine/linenumbermode.h"
#include "engine/previewjob.h"
#include "engine/textfiles.h"
#include "engine/textfiltermode.h"
#include "engine/textsetmode.h"
#include "pdffixtures.h"
#include "results/exports.h"
#include "results/resulttable.h"
#include "runharness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace PdfFixtures;

namespace {

using Rows = QList<QPair<QString, int>>; // text and page

// Builds a BetweenMode from only a start and an end text, leaving the other inputs at their
// defaults.
BetweenMode between(const QString &x, const QString &y) {
    BetweenMode::Inputs inputs;
    inputs.start = x;
    inputs.end = y;
    return BetweenMode(std::move(inputs));
}

} // namespace

// One five-page PDF made in initTestCase serves every slot. Page 2 gives an empty page, a piece
// that crosses pages 3 and 4 gives a break inside a row, and the repeated "Apple one" gives a
// duplicate.
class TestPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_pdf = m_dir.filePath(QStringLiteral("pages.pdf"));
        // Page 2 is empty; page 5 repeats a line of page 1.
        writeTextPdf(m_pdf,
                     std::vector<QStringList>{
                         {QStringLiteral("Apple one"), QStringLiteral("Apple two")},
                         {},
                         {QStringLiteral("Banana START three"), QStringLiteral("Banana four")},
                         {QStringLiteral("Cherry END five"), QStringLiteral("Cherry six")},
                         {QStringLiteral("Apple one")}});
    }

    // mode selects the extraction in everyMode's switch, 0 to 4. rows is the expected text and
    // start page of each row, in order. "Apple one" appears on pages 1 and 5 and is kept twice,
    // because the page column makes the two rows differ.
    void everyMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<Rows>("rows");
        const auto r = [](const char *text, int page) {
            return qMakePair(QString::fromUtf8(text), page);
        };
        QTest::newRow("all lines")
            << 0 << Rows{r("Apple one", 1),   r("Apple two", 1),       r("Banana START three", 3),
                         r("Banana four", 3), r("Cherry END five", 4), r("Cherry six", 4),
                         r("Apple one", 5)};
        // "apple" in lower case finds "Apple", so the filter as built here ignores case.
        QTest::newRow("containing")
            << 1 << Rows{r("Apple one", 1), r("Apple two", 1), r("Apple one", 5)};
        QTest::newRow("not containing") << 2
                                        << Rows{r("Banana START three", 3), r("Banana four", 3),
                                                r("Cherry END five", 4), r("Cherry six", 4)};
        QTest::newRow("between spanning a break")
            // The piece holds X and Y as typed, and the text between as converted.
            << 3 << Rows{r("start three\nBanana four\n\n\fCherry end", 3)};
        // Each row holding "four" or "six" is kept, one per page.
        QTest::newRow("text sets") << 4 << Rows{r("Banana four", 3), r("Cherry six", 4)};
    }
    // With pageColumn set, the table switches to the text-plus-page layout. Each row's text and
    // page are compared in order, and every row must also point back to the one source PDF.
    void everyMode() {
        QFETCH(int, mode);
        QFETCH(Rows, rows);
        RunHarness harness;
        harness.sources.append(m_pdf);
        harness.pageColumn = true;
        std::unique_ptr<ExtractionMode> extraction;
        switch (mode) {
        case 0:
            extraction = std::make_unique<AllLinesMode>();
            break;
        case 1:
        case 2:
            extraction = std::make_unique<TextFilterMode>(
                mode == 1 ? TextFilterMode::Kind::Containing : TextFilterMode::Kind::NotContaining,
                QStringLiteral("apple"));
            break;
        case 3:
            extraction = std::make_unique<BetweenMode>(
                between(QStringLiteral("start"), QStringLiteral("end")));
            break;
        // Mode 4 lands here along with any other value.
        default:
            extraction = std::make_unique<TextSetMode>(
                QStringList{QStringLiteral("four"), QStringLiteral("six")});
            break;
        }
        const RunReport report = harness.run(*extraction);
        QVERIFY(report.failures.empty());
        QCOMPARE(harness.results.layout(), ResultTable::Layout::OneColumnWithPage);
        Rows got;
        for (const ResultRow &row : harness.results.rows())
            got << qMakePair(row.first, row.page);
        QCOMPARE(got, rows);
        // Each row knows its PDF, shown or not.
        for (int i = 0; i < harness.results.count(); ++i)
            QCOMPARE(harness.results.sourceOf(i), m_pdf);
    }

    // Lines by number count the lines as read, form feeds and empty lines included: each row
    // takes the page its line begins on.
    void lineNumbers() {
        // Converts the PDF itself and works out which page each text line begins on. Every
        // non-empty line's number is then asked for and the pages returned are compared.
        RunHarness harness;
        harness.sources.append(m_pdf);
        harness.pageColumn = true;
        const CheckedText converted = harness.convert(ConversionRequest(m_pdf));
        // Read before finishConversion runs on the result, while the converted text file is still
        // available.
        const QStringList lines = readTextLines(converted.textPath, harness.prompts);
        finishConversion(converted);
        QStringList wanted;
        QList<int> expectedPages;
        int page = 1;
        for (int i = 0; i < lines.size(); ++i) {
            int leading = 0;
            while (leading < lines[i].size() && lines[i].at(leading) == QChar(12))
                ++leading;
            // Form feeds at the start of a line belong to page breaks before it, so they move the
            // line's own page. For example, with the counter at 1, a line "\f\fBanana START three"
            // gets page 3.
            const int linePage = page + leading;
            // Every form feed in the line, leading or not, moves the counter for the lines after
            // it.
            page += int(lines[i].count(QChar(12)));
            // Empty lines keep their place in the numbering, because i still advances, but are not
            // asked for.
            if (lines[i].isEmpty())
                continue;
            wanted << QString::number(i + 1);
            expectedPages << linePage;
        }
        LineNumberMode numbers(wanted.join(QLatin1Char(',')));
        // Without this the repeated "Apple one" on page 5 could be dropped, and its page would be
        // missing from the list.
        harness.keepDuplicates = true;
        harness.run(numbers);
        QList<int> pages;
        for (const ResultRow &row : harness.results.rows())
            pages << row.page;
        QCOMPARE(pages, expectedPages);
        // Page 2 has no text, so no row may carry it, while pages 3 and 5 must.
        QVERIFY(pages.contains(3) && pages.contains(5) && !pages.contains(2));
    }

    // Duplicates are judged on the cells the table shows: the same line on another page is
    // another row only when pages are shown.
    void duplicatesFollowTheColumns_data() {
        QTest::addColumn<bool>("sourceColumn");
        QTest::addColumn<bool>("pageColumn");
        QTest::addColumn<int>("rows");
        // Seven lines in all. Without the page column, "Apple one" on pages 1 and 5 shows the same
        // cells, so only six rows stay. One source file means the source column changes nothing.
        QTest::newRow("text") << false << false << 6;
        QTest::newRow("text and page") << false << true << 7;
        QTest::newRow("path and text") << true << false << 6;
        QTest::newRow("path, page and text") << true << true << 7;
    }
    // Runs twice over the same file. The second run yields only rows the table already shows, so
    // the count must not grow.
    void duplicatesFollowTheColumns() {
        QFETCH(bool, sourceColumn);
        QFETCH(bool, pageColumn);
        QFETCH(int, rows);
        RunHarness harness;
        harness.sources.append(m_pdf);
        harness.sourceColumn = sourceColumn;
        harness.pageColumn = pageColumn;
        harness.run();
        QCOMPARE(harness.results.count(), rows);
        // A second run over the same file adds nothing.
        harness.run();
        QCOMPARE(harness.results.count(), rows);
    }

    void exports_data() {
        QTest::addColumn<bool>("sourceColumn");
        QTest::addColumn<QString>("spaced");
        QTest::addColumn<QString>("comma");
        QTest::addColumn<QString>("clipboard");
        // Spaced text pads each column to its widest cell, header included, and ends every cell
        // with a tab and every row with CR LF. Here "Apple one" sets the text column's width at 9.
        // Clipboard text has no header and no tab after the last cell, and it pads the page column
        // to 2 characters for "12".
        QTest::newRow("page and text")
            << false
            << QStringLiteral("Page\tResults  \t\r\n1   \tApple one\t\r\n12  \tApple two\t\r\n"
                              "    \tLoose    \t\r\n")
            << QStringLiteral("1,Apple one,12,Apple two,,Loose,\r\n")
            << QStringLiteral("1 \tApple one\r\n12\tApple two\r\n  \tLoose\r\n");
        QTest::newRow("path, page and text")
            << true
            << QStringLiteral("Source Filename\tPage\tExtraction Results\t\r\n"
                              "/p.pdf         \t1   \tApple one         \t\r\n"
                              "/p.pdf         \t12  \tApple two         \t\r\n"
                              "Loose          \t    \t                  \t\r\n")
            << QStringLiteral("/p.pdf,1,/p.pdf,12,Loose,,\r\n")
            << QStringLiteral("/p.pdf\t1 \tApple one\r\n/p.pdf\t12\tApple two\r\nLoose \t  \t\r\n");
    }
    void exports() {
        QFETCH(bool, sourceColumn);
        QFETCH(QString, spaced);
        QFETCH(QString, comma);
        QFETCH(QString, clipboard);
        ResultTable table;
        // The source column is shown as asked, and the page column is always shown.
        table.useColumns({sourceColumn, true});
        const QString path = QStringLiteral("/p.pdf");
        std::vector<ResultRow> rows;
        // A row holds its cells in the order the table shows them. With the source column the path
        // comes first and the text second; without it the text comes first and the second cell
        // stays empty.
        if (sourceColumn)
            rows = {{path, QStringLiteral("Apple one"), 1},
                    {path, QStringLiteral("Apple two"), 12}};
        else
            rows = {{QStringLiteral("Apple one"), QString(), 1},
                    {QStringLiteral("Apple two"), QString(), 12}};
        table.appendRowsFrom(path, rows);
        // A row of an earlier run without pages shows an empty page cell.
        table.appendRow(QStringLiteral("Loose"));
        QCOMPARE(Exports::spacedText(table), spaced);
        QCOMPARE(Exports::commaDelimitedText(table), comma);
        QCOMPARE(Exports::clipboardText(table), clipboard);
    }

    // The preview marks where each page begins, the empty page too, and nothing after the last.
    void previewMarkers() {
        // Previews the same PDF twice, without and with page markers. Removing the marker rows
        // from the second preview must leave exactly the first one.
        RunHarness harness;
        const auto preview = [&](bool markers) {
            PreviewJob job(m_pdf, false, harness.converter(), nullptr);
            showPromptsOf(job, harness.prompts);
            job.setPageMarkers(markers);
            FilePreview shown;
            QObject::connect(&job, &PreviewJob::finished,
                             [&shown](const FilePreview &done) { shown = done; });
            // The spy is made before start(), and wait() runs only when nothing has arrived yet,
            // so a job that finishes inside start() does not cost 30 seconds.
            QSignalSpy finished(&job, &PreviewJob::finished);
            job.start();
            if (finished.isEmpty())
                finished.wait(30000);
            return shown.rows;
        };
        const QStringList plain = preview(false);
        const QStringList marked = preview(true);
        QStringList markers;
        QStringList rest;
        for (const QString &row : marked)
            (row.startsWith(QStringLiteral("--- Page ")) ? markers : rest) << row;
        QCOMPARE(rest, plain);
        QCOMPARE(markers,
                 (QStringList{previewPageMarker(1), previewPageMarker(2), previewPageMarker(3),
                              previewPageMarker(4), previewPageMarker(5)}));
        QCOMPARE(marked.first(), previewPageMarker(1));
        // Each marker stands right before its page's first line.
        const int third = int(marked.indexOf(previewPageMarker(3)));
        QVERIFY(marked.at(third + 1).contains(QStringLiteral("Banana START three")));
        // Page 2 has no lines, so its marker is followed straight away by page 3's.
        QCOMPARE(marked.at(third - 1), previewPageMarker(2));
    }

    // Checks three outputs. JSON gives column names and rows with the page as a number.
    // Tab-separated rows put the page first. The preview with --page-column replaces form feeds
    // with marker lines.
    void commandLine() {
        const CliOutcome json = runCliInProcess(
            {QStringLiteral("--mode"), QStringLiteral("containing"), QStringLiteral("--text"),
             QStringLiteral("apple"), QStringLiteral("--page-column"),
             QStringLiteral("--source-column"), QStringLiteral("--json"), m_pdf});
        QCOMPARE(json.status, 0);
        const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
        QCOMPARE(object.value(QStringLiteral("columns")).toArray(),
                 (QJsonArray{QStringLiteral("Source Filename"), QStringLiteral("Page"),
                             QStringLiteral("Extraction Results")}));
        QCOMPARE(object.value(QStringLiteral("rows")).toArray(),
                 (QJsonArray{QJsonArray{m_pdf, 1, QStringLiteral("Apple one")},
                             QJsonArray{m_pdf, 1, QStringLiteral("Apple two")},
                             QJsonArray{m_pdf, 5, QStringLiteral("Apple one")}}));

        const CliOutcome rows = runCliInProcess(
            {QStringLiteral("--mode"), QStringLiteral("text-set"), QStringLiteral("--set"),
             QStringLiteral("four"), QStringLiteral("--page-column"), m_pdf});
        // Only page 3 holds "four", so this is the one row, page then tab then text.
        QCOMPARE(rows.out, QStringLiteral("3\tBanana four\n"));

        const CliOutcome preview =
            runCliInProcess({QStringLiteral("--preview"), m_pdf, QStringLiteral("--page-column")});
        QCOMPARE(preview.status, 0);
        QVERIFY(preview.out.startsWith(previewPageMarker(1) + QLatin1Char('\n')));
        QVERIFY(preview.out.contains(previewPageMarker(5)));
        // The markers stand for the page breaks: no form feed is printed, nor a line of them
        // alone, and every other line is as without the markers.
        QVERIFY(!preview.out.contains(QChar(12)));
        const CliOutcome unmarked = runCliInProcess({QStringLiteral("--preview"), m_pdf});
        QVERIFY(unmarked.out.contains(QChar(12)));
        QStringList lines = preview.out.split(QLatin1Char('\n'));
        lines.removeIf(
            [](const QString &line) { return line.startsWith(QStringLiteral("--- Page ")); });
        QStringList expected;
        for (const QString &line : unmarked.out.split(QLatin1Char('\n'))) {
            // Keeps empty lines, and keeps lines that still have text once their form feeds are
            // removed. Lines of form feeds alone are dropped, because the marked preview prints a
            // marker in their place.
            if (line.isEmpty() || !QString(line).remove(QChar(12)).isEmpty())
                expected << QString(line).remove(QChar(12));
        }
        QCOMPARE(lines, expected);
        // Without the option nothing changes.
        const CliOutcome plain =
            runCliInProcess({QStringLiteral("--mode"), QStringLiteral("containing"),
                             QStringLiteral("--text"), QStringLiteral("apple"), m_pdf});
        // Without --page-column the page-5 "Apple one" shows the same cells as page 1's and is
        // dropped as a duplicate.
        QCOMPARE(plain.out, QStringLiteral("Apple one\nApple two\n"));
    }

private:
    // Holds the fixture PDF for the life of the test object; it is removed with the folder.
    QTemporaryDir m_dir;
    QString m_pdf;
};

QTEST_MAIN(TestPages)
#include "tst_pages.moc"
