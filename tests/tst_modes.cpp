// The modes on the run skeleton: containing / not containing, lines by number, between X and Y
// and text sets, in the engine and from tessaline-cli.
#include "base/errorreport.h"
#include "cliharness.h"
#include "conversion/conversionrequest.h"
#include "conversion/conversionservice.h"
#include "conversion/converterpaths.h"
#include "engine/betweenmode.h"
#include "engine/extractionjob.h"
#include "engine/linenumbermode.h"
#include "engine/linenumbers.h"
#include "engine/progressmodel.h"
#include "engine/textfiltermode.h"
#include "engine/textsetmode.h"
#include "filelist/sourcefilelist.h"
#include "pdffixtures.h"
#include "results/resulttable.h"
#include "runharness.h"
#include "scriptedprompts.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace PdfFixtures;

namespace {

// Builds a text set with only the texts, leaving the match options to the one-argument
// constructor.
TextSetMode textSet(const QStringList &texts) {
    return TextSetMode(texts);
}

// One flag sets both includeStart and includeEnd, so these runs either keep both markers or drop
// both.
BetweenMode between(const QString &x, const QString &y, bool include) {
    BetweenMode::Inputs inputs;
    inputs.start = x;
    inputs.end = y;
    inputs.includeStart = include;
    inputs.includeEnd = include;
    return BetweenMode(std::move(inputs));
}

// A list of texts written as plain literals, for the tables of cases.
QStringList L(std::initializer_list<const char *> texts) {
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

} // namespace

class TestModes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fixes the default locale to C, so the decimal rows below read "." as the decimal point on
    // every machine.
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        QVERIFY(m_dir.isValid());
        // The converter written here is used by the runs that take hand-written .txt files, so
        // their line breaks and form feeds arrive exactly as written.
        m_fake = writeCopyingConverter(path(QStringLiteral("fake-converter")));
        writeTextPdf(path(QStringLiteral("totals.pdf")),
                     QStringList{QStringLiteral("Total: 5"), QStringLiteral("SUBTOTAL"),
                                 QStringLiteral("the total is"), QStringLiteral("Sum: 5"),
                                 QStringLiteral("net income"), QStringLiteral("ends with net"),
                                 QStringLiteral("a,b here"), QStringLiteral("a, b apart")});
        // Two pages, three lines and two lines, so the all-lines run prints five rows across both
        // pages.
        writeTextPdf(path(QStringLiteral("letters.pdf")),
                     std::vector<QStringList>{{QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                                               QStringLiteral("Charlie")},
                                              {QStringLiteral("Delta"), QStringLiteral("Echo")}});
        writeTextPdf(path(QStringLiteral("pets.pdf")),
                     QStringList{QStringLiteral("Hot dog stand"), QStringLiteral("Catalogue"),
                                 QStringLiteral("bird"), QStringLiteral("dog and cat")});
        writeTextPdf(path(QStringLiteral("rain.pdf")),
                     QStringList{QStringLiteral("The rain in spain falls mainly on the plain.")});
    }

    // Halves round to even: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2. The range is -32768 to
    // 32767 after rounding, so -32768.5 fits while 32767.5 rounds to 32768 and overflows. Text
    // that is not a number, blanks alone included, is a type mismatch.
    void numberPieces_data() {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("error");
        QTest::newRow("plain") << "7" << 7 << QString();
        QTest::newRow("blanks around") << "  12 " << 12 << QString();
        QTest::newRow("half down to even") << "2.5" << 2 << QString();
        QTest::newRow("half up to even") << "3.5" << 4 << QString();
        QTest::newRow("fraction") << "4.6" << 5 << QString();
        QTest::newRow("negative half") << "-2.5" << -2 << QString();
        QTest::newRow("top") << "32767" << 32767 << QString();
        QTest::newRow("bottom") << "-32768.5" << -32768 << QString();
        QTest::newRow("above") << "32767.5" << 0 << "Overflow";
        QTest::newRow("far above") << "40000" << 0 << "Overflow";
        QTest::newRow("below") << "-32769" << 0 << "Overflow";
        QTest::newRow("empty") << "" << 0 << "Type mismatch";
        QTest::newRow("blank") << " " << 0 << "Type mismatch";
        QTest::newRow("letters") << "x" << 0 << "Type mismatch";
        QTest::newRow("digits and letters") << "3a" << 0 << "Type mismatch";
    }
    void numberPieces() {
        QFETCH(QString, piece);
        QFETCH(int, number);
        QFETCH(QString, error);
        // The piece keeps its original text, and it has a number exactly when it has no error.
        const LineNumberPiece converted = lineNumberPiece(piece);
        QCOMPARE(converted.error, error);
        QCOMPARE(converted.text, piece);
        QCOMPARE(converted.number.has_value(), error.isEmpty());
        if (converted.number)
            QCOMPARE(*converted.number, number);
    }

    void numberList() {
        // Splitting on commas keeps empty pieces, so ",1,,2," gives five pieces, the empty ones
        // having no number.
        const std::vector<LineNumberPiece> pieces = parseLineNumbers(QStringLiteral(",1,,2,"));
        QCOMPARE(pieces.size(), size_t(5)); // empty pieces at both ends and between
        QCOMPARE(pieces[1].number.value_or(-1), 1);
        QCOMPARE(pieces[3].number.value_or(-1), 2);
        QVERIFY(!pieces[0].number && !pieces[2].number && !pieces[4].number);
        // The locale's own decimal point.
        QCOMPARE(
            lineNumberPiece(QStringLiteral("2,5"), QLocale(QLocale::German)).number.value_or(-1),
            2);
    }

    // The rows show how the walk goes: a number not above the one before adds nothing ("4,2" gives
    // D, "3,3" gives C once). A zero, an invalid piece or an overflowing piece ends the selection
    // and keeps what came before, and a number past the last line selects nothing.
    void numberWalk_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("ascending") << "1,3,4" << L({"A", "C", "D"});
        QTest::newRow("blanks") << " 2 , 5" << L({"B", "E"});
        QTest::newRow("descending") << "4,2" << L({"D"});
        QTest::newRow("twice") << "3,3" << L({"C"});
        QTest::newRow("zero blocks") << "0,2" << QStringList();
        QTest::newRow("beyond the end") << "100" << QStringList();
        QTest::newRow("trailing comma") << "1,3," << L({"A", "C"});
        QTest::newRow("bad piece blocks") << "2,x,5" << L({"B"});
        QTest::newRow("out of range") << "40000" << QStringList();
        // 1.5 and 2.5 both round to 2, so the second adds no row.
        QTest::newRow("rounded") << "1.5,2.5" << L({"B"});
    }
    void numberWalk() {
        QFETCH(QString, input);
        QFETCH(QStringList, rows);
        const QStringList lines = L({"A", "B", "C", "D", "E", "F", "G"});
        QStringList selected;
        LineNumberMode::select(lines, parseLineNumbers(input),
                               [&selected](const QString &line, int) { selected << line; });
        QCOMPARE(selected, rows);
    }

    // Lines are counted and stored as read: empty lines and form feeds included.
    void numbersKeepFormFeedsAndEmptyLines() {
        RunHarness h(m_fake);
        const QString text = path(QStringLiteral("numbers.txt"));
        writeFile(text, "one\r\n\r\n\fthree\r\n\f");
        h.sources.append({text, text});
        QString input = QStringLiteral("2,3,4");
        LineNumberMode mode(input);
        const RunReport report = h.run(mode);
        QVERIFY(report.started);
        // The second file's empty line is a duplicate of the first's.
        QCOMPARE(h.firstCells(),
                 (QStringList{QString(), QStringLiteral("\fthree"), QStringLiteral("\f")}));
        h.keepDuplicates = true;
        h.run(mode);
        // Results are not cleared between runs of one harness: 3 from the first run plus 2 files
        // times 3 lines gives 9.
        QCOMPARE(h.results.count(), 9);
        QVERIFY(h.prompts.errorReports.isEmpty());
    }

    void badLineNumbersStopTheRunBeforeItStarts() {
        RunHarness h;
        h.sources.append(path(QStringLiteral("letters.pdf")));
        LineNumberMode mode(QStringLiteral("1,x,,3"));
        const RunReport report = h.run(mode);
        QVERIFY(!report.started);
        QCOMPARE(report.end, RunEnd::MissingInput);
        // Each bad piece is named in order, and the empty piece between the commas shows as
        // (nothing).
        QCOMPARE(h.prompts.messages, QStringList{QStringLiteral(
                                         "Type line numbers as whole numbers separated by "
                                         "commas (1,5,7). Not a line number: \"x\", (nothing)")});
        QVERIFY(h.prompts.errorReports.isEmpty());
        QCOMPARE(h.results.count(), 0);
    }

    // With no files the numbers mode still starts and ends with "Done.", while missing numbers
    // stop it first and the table keeps its start-up layout.
    void numbersWithoutFilesStillRun() {
        RunHarness h;
        LineNumberMode mode(QStringLiteral("1"));
        const RunReport report = h.run(mode);
        QVERIFY(report.started);
        QCOMPARE(h.prompts.messages, QStringList{QStringLiteral("Done.")});
        QCOMPARE(h.results.layout(), ResultTable::Layout::OneColumn);

        RunHarness empty;
        empty.sources.append(path(QStringLiteral("letters.pdf")));
        LineNumberMode noNumbers{QString()};
        QCOMPARE(empty.run(noNumbers).end, RunEnd::MissingInput);
        QCOMPARE(empty.prompts.messages,
                 QStringList{QStringLiteral("Fill out text to use to extract lines.")});
        QCOMPARE(empty.results.layout(), ResultTable::Layout::StartUp);
    }

    void containing_data() {
        QTest::addColumn<bool>("containing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        // Case is ignored, so "Total" also finds "SUBTOTAL" and "the total is".
        QTest::newRow("containing Total")
            << true << "Total" << L({"Total: 5", "SUBTOTAL", "the total is"});
        QTest::newRow("not containing Total")
            << false << "Total"
            << L({"Sum: 5", "net income", "ends with net", "a,b here", "a, b apart"});
        // The trailing blank is kept, so "ends with net" does not match.
        QTest::newRow("trailing blank") << true << "net " << L({"net income"});
        // The comma is part of the text here; it is not a list separator as it is for line
        // numbers.
        QTest::newRow("comma is part of the text") << true << "a,b" << L({"a,b here"});
    }
    void containing() {
        QFETCH(bool, containing);
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        RunHarness h;
        h.sources.append(path(QStringLiteral("totals.pdf")));
        TextFilterMode mode(containing ? TextFilterMode::Kind::Containing
                                       : TextFilterMode::Kind::NotContaining,
                            text);
        QVERIFY(h.run(mode).started);
        QCOMPARE(h.firstCells(), rows);
    }

    void notContainingSkipsEmptyLinesAndFormFeeds() {
        RunHarness h(m_fake);
        const QString text = path(QStringLiteral("feeds.txt"));
        // The rows expected show that not-containing skips empty lines and lone form feeds and
        // stores "page two" without its form feed. "skip x" goes because "X" is compared with case
        // ignored.
        writeFile(text, "keep me\r\n\r\n\f\r\n\fpage two\r\nskip x\r\n\f");
        h.sources.append(text);
        TextFilterMode mode(TextFilterMode::Kind::NotContaining, QStringLiteral("X"));
        h.run(mode);
        QCOMPARE(h.firstCells(),
                 (QStringList{QStringLiteral("keep me"), QStringLiteral("page two")}));
    }

    // This mode checks its text before its files: an empty text stops at missing input, and a text
    // of one blank gets on to the no-files message.
    void containingChecksItsTextFirst() {
        RunHarness h;
        TextFilterMode mode(TextFilterMode::Kind::Containing, QString());
        const RunReport report = h.run(mode);
        QCOMPARE(report.end, RunEnd::MissingInput);
        QCOMPARE(h.prompts.messages,
                 QStringList{QStringLiteral("Fill out text to use to extract lines.")});
        // A text of blanks is a text.
        TextFilterMode blanks(TextFilterMode::Kind::Containing, QStringLiteral(" "));
        h.run(blanks);
        QCOMPARE(h.prompts.messages.last(), QStringLiteral("No files added."));
    }

    void textSets_data() {
        QTest::addColumn<QStringList>("set");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QStringList>("rows");
        // Without keeping duplicates each line appears once, even "dog and cat" which holds both
        // texts; keeping them gives one row per text found.
        QTest::newRow("once each")
            << L({"dog", "cat"}) << false << L({"Hot dog stand", "Catalogue", "dog and cat"});
        QTest::newRow("one row per text")
            << L({"dog", "cat"}) << true
            << L({"Hot dog stand", "Catalogue", "dog and cat", "dog and cat"});
        QTest::newRow("capitals match")
            << L({"DOG"}) << false << L({"Hot dog stand", "dog and cat"});
        // A text listed twice in the set gives two rows when duplicates are kept.
        QTest::newRow("text twice in the set")
            << L({"bird", "bird"}) << true << L({"bird", "bird"});
        QTest::newRow("blanks are part of the text") << L({" and "}) << false << L({"dog and cat"});
    }
    void textSets() {
        QFETCH(QStringList, set);
        QFETCH(bool, keep);
        QFETCH(QStringList, rows);
        RunHarness h;
        h.keepDuplicates = keep;
        h.sources.append(path(QStringLiteral("pets.pdf")));
        TextSetMode mode = textSet(set);
        QVERIFY(h.run(mode).started);
        QCOMPARE(h.firstCells(), rows);
    }

    void textSetPairsAndFormFeeds() {
        RunHarness h(m_fake);
        const QString a = path(QStringLiteral("set-a.txt"));
        const QString b = path(QStringLiteral("set-b.txt"));
        // File a has "a cat" and "\fcat on page two", and file b only "a cat".
        writeFile(a, "a cat\r\n\fcat on page two\r\n\f");
        writeFile(b, "a cat\r\n\f");
        h.sources.append({a, b, a});
        h.sourceColumn = true;
        TextSetMode mode = textSet({QStringLiteral("cat")});
        h.run(mode);
        // With the source column on, duplicates are judged on the source and line pair: b's "a
        // cat" is new, and the second a adds nothing.
        QCOMPARE(h.results.count(), 3); // the second a adds no pair again
        QCOMPARE(h.results.row(1).first, a);
        QCOMPARE(h.results.row(1).second, QStringLiteral("\fcat on page two"));
        QCOMPARE(h.results.row(2).first, b);
        // The converted text goes, as in every other run.
        QCOMPARE(QDir(h.installation.folder()).entryList(QDir::Files).size(), 0);
    }

    // A text set checks its files before its texts: with no files the empty set is reported as no
    // files, and the table keeps its start-up layout.
    void textSetChecksFilesFirst() {
        RunHarness none;
        TextSetMode empty = textSet({});
        QCOMPARE(none.run(empty).end, RunEnd::NoFiles);
        QCOMPARE(none.prompts.messages, QStringList{QStringLiteral("No files added.")});
        QCOMPARE(none.results.layout(), ResultTable::Layout::StartUp);

        RunHarness some;
        some.sources.append(path(QStringLiteral("pets.pdf")));
        // Checks the order of a refused run: the columns are rebuilt and the busy indicator is off
        // before the message is shown.
        some.prompts.onMessage = [&](const QString &) {
            // The columns are rebuilt and the hourglass gone when the message shows.
            QCOMPARE(some.results.layout(), ResultTable::Layout::OneColumn);
            QCOMPARE(some.busyCalls.last(), false);
        };
        const RunReport report = some.run(empty);
        QCOMPARE(report.end, RunEnd::MissingInput);
        QVERIFY(!report.started);
        QCOMPARE(some.prompts.messages,
                 QStringList{QStringLiteral("Fill out combobox text to use to extract lines.")});
    }

    void betweenRun() {
        RunHarness h(m_fake);
        const QString text = path(QStringLiteral("between.txt"));
        // Pieces between "<" and ">" may cross a line break, so the last piece is "\r\nc".
        writeFile(text, "<a> <b>\r\n<a> <\r\nc>\r\n\f");
        h.sources.append({text, text});
        BetweenMode mode = between(QStringLiteral("<"), QStringLiteral(">"), false);
        h.prompts.onMessage = [&](const QString &) { QCOMPARE(h.busyCalls.last(), false); };
        h.progress.setCaption(QStringLiteral("left alone"));
        QVERIFY(h.run(mode).started);
        // The file is listed twice and "a" comes twice in it, so only three pieces are new.
        QCOMPARE(h.firstCells(),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("\r\nc")}));
        // A between run leaves the progress caption as it was.
        QCOMPARE(h.progress.caption(), QStringLiteral("left alone"));
        h.keepDuplicates = true;
        h.sourceColumn = true;
        h.run(mode);
        // Both runs stay in the table: 3 from the first plus 2 files times 4 pieces, so row 3 is
        // the first row of the second run.
        QCOMPARE(h.results.count(), 3 + 8);
        QCOMPARE(h.results.row(3).first, text);
        QCOMPARE(h.results.row(3).second, QStringLiteral("a"));

        // An empty end with a start given is still missing input, and the message asks for both.
        BetweenMode missing = between(QStringLiteral("<"), QString(), true);
        RunHarness empty;
        QCOMPARE(empty.run(missing).end, RunEnd::MissingInput);
        QCOMPARE(empty.prompts.messages,
                 QStringList{QStringLiteral("Fill out starting text (or character) and fill out "
                                            "ending text (or character).")});
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");
        // Case is ignored on the command line too, so "TOTAL" finds all three lines.
        QTest::newRow("containing") << L({"--mode", "containing", "--text", "TOTAL", "totals.pdf"})
                                    << "Total: 5\nSUBTOTAL\nthe total is\n";
        // Only lines without a t in any case remain.
        QTest::newRow("not containing")
            << L({"--mode", "not-containing", "--text", "t", "totals.pdf"}) << "Sum: 5\na,b here\n";
        QTest::newRow("numbers") << L({"--mode", "numbers", "--numbers", "1,3", "letters.pdf"})
                                 << "Alpha\nCharlie\n";
        // In "The rain in spain falls mainly on the plain." the pieces from p to n are "pain" and
        // "plain"; the next two rows drop the markers ("ai", "lai") or only the start ("ain",
        // "lain").
        QTest::newRow("between, included")
            << L({"--mode", "between", "--start", "p", "--end", "n", "rain.pdf"})
            << "pain\nplain\n";
        QTest::newRow("between, left out")
            << L({"--mode", "between", "--start", "p", "--end", "n", "--no-include-start",
                  "--no-include-end", "rain.pdf"})
            << "ai\nlai\n";
        QTest::newRow("between, end only") << L({"--mode", "between", "--start", "p", "--end", "n",
                                                 "--no-include-start", "rain.pdf"})
                                           << "ain\nlain\n";
        QTest::newRow("text set") << L({"--mode", "text-set", "--set", "cat", "--set", "dog",
                                        "--keep-duplicates", "pets.pdf"})
                                  << "Hot dog stand\nCatalogue\ndog and cat\ndog and cat\n";
        // Without --mode every line of every page is printed.
        QTest::newRow("all by default")
            << L({"letters.pdf"}) << "Alpha\nBravo\nCharlie\nDelta\nEcho\n";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        // Only arguments ending in .pdf are turned into paths inside the temporary directory, so
        // option values are left untouched.
        for (QString &argument : arguments) {
            if (argument.endsWith(QStringLiteral(".pdf")))
                argument = path(argument);
        }
        const CliOutcome o = runCliInProcess(arguments);
        QCOMPARE(o.out, out);
        QCOMPARE(o.status, 0);
    }

    // The command line names the option to give where the window names its field.
    void commandLineInputChecks_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("containing")
            << L({"--mode", "containing"}) << "--mode containing needs --text TEXT";
        QTest::newRow("not containing") << L({"--mode", "not-containing", "--text", ""})
                                        << "--mode not-containing needs --text TEXT";
        QTest::newRow("numbers") << L({"--mode", "numbers"})
                                 << "--mode numbers needs --numbers LIST";
        QTest::newRow("between") << L({"--mode", "between", "--start", "x"})
                                 << "--mode between needs --start X and --end Y";
        QTest::newRow("text set") << L({"--mode", "text-set"})
                                  << "--mode text-set needs --set TEXT (one or more)";
    }
    void commandLineInputChecks() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const CliOutcome o =
            runCliInProcess(arguments + QStringList{path(QStringLiteral("letters.pdf"))});
        QCOMPARE(o.status, 2);
        QVERIFY(o.out.isEmpty());
        // Usage errors go to standard error with the program name prefix and end in a newline,
        // with nothing on standard output and status 2.
        QVERIFY2(o.err.startsWith(QStringLiteral("tessaline-cli: ") + message + QLatin1Char('\n')),
                 qPrintable(o.err));
        // The command line names the option to give, so the window's "Fill out" wording must not
        // appear.
        QVERIFY2(!o.err.contains(QStringLiteral("Fill out")), qPrintable(o.err));
    }

    // An overflowing line number is a usage error: status 2, no output, and no application error
    // report.
    void commandLineNumberErrorsStopTheRun() {
        const CliOutcome o = runCliInProcess(
            {QStringLiteral("--mode"), QStringLiteral("numbers"), QStringLiteral("--numbers"),
             QStringLiteral("2,40000,4"), path(QStringLiteral("letters.pdf"))});
        QCOMPARE(o.status, 2);
        QCOMPARE(o.out, QString());
        QVERIFY2(o.err.contains(QStringLiteral("Not a line number: \"40000\"")), qPrintable(o.err));
        QCOMPARE(o.err.count(QStringLiteral("Application Error")), 0);
    }

    void commandLineUnknownMode() {
        const CliOutcome o = runCliInProcess({QStringLiteral("--mode"), QStringLiteral("sideways"),
                                              path(QStringLiteral("letters.pdf"))});
        QCOMPARE(o.status, 2);
        // The unknown mode name is echoed in the error.
        QVERIFY(o.err.contains(QStringLiteral("sideways")));
        QVERIFY(o.out.isEmpty());
    }

private:
    // Every fixture and .txt file lives in the one temporary directory owned by this test object.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // m_dir lives as long as the test object, so the PDFs written in initTestCase stay there for
    // every test that follows.
    QTemporaryDir m_dir;
    QString m_fake;
};

QTEST_MAIN(TestModes)
#include "tst_modes.moc"
