// Opening a results file: the rows tessaline-cli printed with --jsonl (or merged, or one shard's
// output) appended to the results table as a run appends them, the failures and message read
// beside them, and a line that is no line of results named.
#include "cliharness.h"
#include "pdffixtures.h"
#include "results/resultsfile.h"
#include "results/resulttable.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace PdfFixtures;

namespace {

// Copies the text into a local array and wraps it in a read-only QBuffer, so appendResultsFile
// reads it through the same device path as a file on disk. The buffer and its bytes live only
// until the call returns, which is as long as the read needs them.
OpenedResults openText(const QByteArray &text, ResultTable &table, bool keepDuplicates) {
    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return appendResultsFile(buffer, table, keepDuplicates);
}

// The table's rows as the window shows them, a row's cells joined by |.
QStringList shown(const ResultTable &table) {
    // For each row in order, table.row(r) gives the row cellText reads, and the cells are joined
    // by '|'. A cell the row has no value for shows as nothing between bars: a one-value row in a
    // three-column table gives "held||".
    QStringList rows;
    for (int r = 0; r < table.count(); ++r) {
        QStringList cells;
        for (int c = 0; c < table.columnCount(); ++c)
            cells << table.cellText(table.row(r), c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// Every test shares one temporary folder, m_dir. initTestCase writes the PDFs into it and path()
// names files inside it.
class TestResultsFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // a.pdf holds "same line" three times over two pages. Whether those lines come out once or
        // several times is what shows a run dropping or keeping duplicates.
        writeTextPdf(
            path(QStringLiteral("a.pdf")),
            std::vector<QStringList>{{QStringLiteral("first line"), QStringLiteral("same line"),
                                      QStringLiteral("same line")},
                                     {QStringLiteral("same line")}});
        writeTextPdf(path(QStringLiteral("b.pdf")),
                     QStringList{QStringLiteral("same line"), QStringLiteral("b's line")});
        // Starts with a PDF header but has no readable body, so each run below reports exactly one
        // failure, this file.
        writeFile(path(QStringLiteral("broken.pdf")), "%PDF-1.4\nno PDF\n");
    }

    // What the command line printed, opened in an empty table, is what its run printed, in the
    // run's columns; failures and the message come along.
    void aPrintedRunOpensAsItRan_data() {
        QTest::addColumn<QStringList>("options");
        // Each row's options go to both command-line runs, except the shard options, which only
        // the --jsonl run gets.
        QTest::newRow("rows") << QStringList();
        QTest::newRow("source column") << QStringList{QStringLiteral("--source-column")};
        QTest::newRow("page column") << QStringList{QStringLiteral("--page-column")};
        QTest::newRow("both columns")
            << QStringList{QStringLiteral("--source-column"), QStringLiteral("--page-column")};
        QTest::newRow("duplicates kept") << QStringList{QStringLiteral("--keep-duplicates")};
        QTest::newRow("a shard's output") << QStringList{
            QStringLiteral("--shard"), QStringLiteral("1/1"), QStringLiteral("--page-column")};
    }
    void aPrintedRunOpensAsItRan() {
        QFETCH(QStringList, options);
        const QStringList files{path(QStringLiteral("a.pdf")), path(QStringLiteral("broken.pdf")),
                                path(QStringLiteral("b.pdf"))};
        const CliOutcome lines =
            runCliInProcess(QStringList{QStringLiteral("--jsonl")} + options + files);
        // Status 1 is expected because broken.pdf fails while the other two files still give rows.
        QCOMPARE(lines.status, 1);
        // The shard options are dropped before the --json run, so the reference is the whole run;
        // the test expects shard 1/1's lines to match it.
        options.removeOne(QStringLiteral("--shard"));
        options.removeOne(QStringLiteral("1/1"));
        const CliOutcome json =
            runCliInProcess(QStringList{QStringLiteral("--json")} + options + files);
        const QJsonObject printed = QJsonDocument::fromJson(json.out.toUtf8()).object();

        ResultTable table;
        // Duplicates are kept on opening exactly when the run kept them, so the opened rows can
        // equal the printed ones.
        const OpenedResults opened = openText(
            lines.out.toUtf8(), table, options.contains(QStringLiteral("--keep-duplicates")));
        QCOMPARE(opened.problem, QString());
        QStringList titles;
        for (int c = 0; c < table.columnCount(); ++c)
            titles << table.column(c).title;
        // The table's column titles are compared as a JSON array against the "columns" member the
        // --json run printed.
        QJsonArray columns;
        for (const QString &title : titles)
            columns << title;
        QCOMPARE(columns, printed[QStringLiteral("columns")].toArray());
        QStringList expected;
        for (const QJsonValue row : printed[QStringLiteral("rows")].toArray()) {
            QStringList cells;
            for (const QJsonValue cell : row.toArray())
                cells << (cell.isDouble() ? QString::number(cell.toInt()) : cell.toString());
            expected << cells.join(QLatin1Char('|'));
        }
        QCOMPARE(shown(table), expected);
        // opened.rows counts only the rows this open appended, here every row, since the table
        // started empty.
        QCOMPARE(opened.rows, qint64(expected.size()));
        QCOMPARE(opened.failures.size(), size_t(1));
        QCOMPARE(opened.failures[0].path, path(QStringLiteral("broken.pdf")));
        QCOMPARE(opened.message, printed[QStringLiteral("message")].toString());
        // A row with the source column came from the PDF it names.
        if (options.contains(QStringLiteral("--source-column")))
            QCOMPARE(table.sourceOf(table.count() - 1), path(QStringLiteral("b.pdf")));
    }

    // Rows are appended after those the table holds, and a row already there is left out as a
    // run leaves it out, unless duplicates are kept.
    void rowsJoinTheTable_data() {
        QTest::addColumn<bool>("keepDuplicates");
        QTest::addColumn<QStringList>("rows");
        // "held" is already in the table, "new" appears twice in the file, and a failure line sits
        // between rows without stopping the reading.
        QTest::newRow("duplicates left out")
            << false
            << QStringList{QStringLiteral("held"), QStringLiteral("new"), QStringLiteral("other")};
        QTest::newRow("duplicates kept")
            << true
            << QStringList{QStringLiteral("held"), QStringLiteral("held"), QStringLiteral("new"),
                           QStringLiteral("new"), QStringLiteral("other")};
    }
    void rowsJoinTheTable() {
        QFETCH(bool, keepDuplicates);
        QFETCH(QStringList, rows);
        ResultTable table;
        // The table starts with one row, "held", in the columns useColumns({}) sets.
        table.useColumns({});
        table.appendRow(QStringLiteral("held"));
        const OpenedResults opened =
            openText("{\"columns\":[\"Results\"]}\n"
                     "{\"row\":[\"held\"]}\n{\"row\":[\"new\"]}\n{\"row\":[\"new\"]}\n"
                     "{\"failure\":{\"path\":\"x.pdf\",\"reason\":\" - missing\"}}\n"
                     "{\"row\":[\"other\"]}\n{\"message\":\"Done.\"}\n",
                     table, keepDuplicates);
        QCOMPARE(opened.problem, QString());
        QCOMPARE(shown(table), rows);
        // The row held before opening is shown but not counted. Left out: 3 shown, 2 opened
        // ("new", "other"). Kept: 5 shown, 4 opened.
        QCOMPARE(opened.rows, qint64(rows.size() - 1));
        QCOMPARE(opened.message, QStringLiteral("Done."));
    }

    // The table takes the file's columns, as a run's do; the rows it held stay.
    void theFileSetsTheColumns() {
        ResultTable table;
        table.useColumns({});
        table.appendRow(QStringLiteral("held"));
        const OpenedResults opened =
            openText("{\"columns\":[\"Source Filename\",\"Page\",\"Extraction Results\"]}\n"
                     "{\"row\":[\"a.pdf\",2,\"text\"]}\n{\"row\":[\"b.pdf\",null,\"more\"]}\n",
                     table, false);
        QCOMPARE(opened.problem, QString());
        // These three titles select the page layout. The row held before keeps its one value in
        // the first cell, and the other two cells stay empty.
        QCOMPARE(table.layout(), ResultTable::Layout::TwoColumnsWithPage);
        QCOMPARE(shown(table),
                 (QStringList{QStringLiteral("held||"), QStringLiteral("a.pdf|2|text"),
                              QStringLiteral("b.pdf||more")}));
        // Row 1, the first row from the file, names its source from its first cell.
        QCOMPARE(table.sourceOf(1), QStringLiteral("a.pdf"));
        // The file has no message line, so the message stays empty.
        QCOMPARE(opened.message, QString());
    }

    // What is not a line of results stops the reading there: the rows before it stay.
    void aBadLineIsNamed_data() {
        QTest::addColumn<QByteArray>("line");
        // Each case becomes the third line of the text, after a columns line and a row carrying an
        // "at" member, which is still accepted on a row. The last case shows the same member is
        // refused on a message.
        QTest::newRow("not JSON") << QByteArray("{\"row\":[\"cut");
        QTest::newRow("cells that do not fit") << QByteArray("{\"row\":[\"one\",\"two\"]}");
        QTest::newRow("a page where text goes") << QByteArray("{\"row\":[3]}");
        QTest::newRow("unknown columns") << QByteArray("{\"columns\":[\"Mine\"]}");
        QTest::newRow("another object") << QByteArray("{\"rows\":[]}");
        QTest::newRow("a position on the message")
            << QByteArray("{\"message\":\"Done.\",\"at\":2}");
    }
    void aBadLineIsNamed() {
        QFETCH(QByteArray, line);
        ResultTable table;
        const OpenedResults opened =
            openText("{\"columns\":[\"Results\"]}\n{\"row\":[\"kept\"],\"at\":0}\n" + line +
                         "\n{\"row\":[\"after\"]}\n",
                     table, false);
        // The problem names the line by its 1-based number. Reading stops there, so "after" never
        // arrives and "kept" stays.
        QCOMPARE(opened.problem, QStringLiteral("line 3 is not a line of results"));
        QCOMPARE(shown(table), QStringList{QStringLiteral("kept")});
    }

    void noColumnsNoRows() {
        ResultTable table;
        const OpenedResults opened = openText("{\"row\":[\"x\"]}\n", table, false);
        QCOMPARE(opened.problem, QStringLiteral("line 1 is not a line of results"));
        // Empty text has no bad line to name, so the problem says the columns line is missing
        // instead.
        QCOMPARE(openText("", table, false).problem, QStringLiteral("it holds no columns line"));
        // The path overload reports a problem for a file that does not exist. No case here leaves
        // a row in the table.
        QVERIFY(
            !appendResultsFile(path(QStringLiteral("none.jsonl")), table, false).problem.isEmpty());
        QCOMPARE(table.count(), 0);
    }

private:
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    QTemporaryDir m_dir;
};

QTEST_MAIN(TestResultsFile)
#include "tst_resultsfile.moc"
