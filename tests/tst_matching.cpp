// How search texts meet lines: the default test (simple case folding), each matching option, the
// filename filters and the Between search with its two options.
#include "base/textmatching.h"
#include "cliharness.h"
#include "engine/betweensearch.h"
#include "engine/textfiltermode.h"
#include "engine/textsetmode.h"
#include "filelist/filenamefilters.h"
#include "filelist/sourcefilelist.h"
#include "pdffixtures.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Bits for the int options column, combined with |; optionsOf turns each bit into one MatchOptions
// field, so Fold | Case (9) sets ignoreAccents and matchCase and leaves the other two false.
enum Option { Case = 1, Words = 2, Regex = 4, Fold = 8 };

// All four fields are assigned from their bits, so the result never depends on MatchOptions
// defaults; bits above Fold are ignored.
MatchOptions optionsOf(int flags) {
    MatchOptions options;
    options.matchCase = flags & Case;
    options.wholeWords = flags & Words;
    options.regularExpression = flags & Regex;
    options.ignoreAccents = flags & Fold;
    return options;
}

// Cuts text into consecutive pieces of size UTF-16 units, the last one shorter, so "abcde" at size
// 2 gives "ab", "cd", "e". Cuts can fall inside a surrogate pair or a marker, which the Between
// tests rely on. Empty text gives an empty list, and size must be positive or the loop never
// advances.
QStringList chunked(const QString &text, qsizetype size) {
    QStringList chunks;
    for (qsizetype at = 0; at < text.size(); at += size)
        chunks << text.mid(at, size);
    return chunks;
}

} // namespace

class TestMatching : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matcher_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("matches");
        // Texts are written as UTF-8 literals and converted here, so the Greek, Turkish and
        // ligature rows reach the matcher as real characters.
        const auto row = [](const char *name, const char *text, int options, const char *line,
                            bool matches) {
            QTest::newRow(name) << QString::fromUtf8(text) << options << QString::fromUtf8(line)
                                << matches;
        };
        // The default: letter case ignored one character for one.
        row("ascii, case ignored", "INVOICE", 0, "Your invoice no. 7", true);
        row("ascii, absent", "receipt", 0, "Your invoice no. 7", false);
        // The text ends in capital sigma and the line in final sigma; simple folding puts both on
        // the same letter.
        row("greek final sigma", "ΑΡΧΙΜΗΔΗΣ", 0, "ο αρχιμηδης έγραψε", true);
        row("greek sigma both ways", "αρχιμηδης", 0, "ΑΡΧΙΜΗΔΗΣ", true);
        // Capital sharp s folds to ß one character for one, while STRASSE below does not match,
        // because ß to ss changes the length and only Fold does that.
        row("capital sharp s", "STRAẞE", 0, "Hauptstraße 5", true);
        row("accented letter, case ignored", "ÉTÉ", 0, "un été chaud", true);
        row("accents count by default", "ETE", 0, "un été chaud", false);
        row("ligature counts by default", "file", 0, "a ﬁle", false);
        row("sharp s is not ss by default", "STRASSE", 0, "Hauptstraße", false);
        row("turkish dotted I is i", "İstanbul", 0, "istanbul", true);
        row("i finds the turkish dotted I", "istanbul", 0, "İSTANBUL", true);
        row("dotless i stays itself", "ı", 0, "I i", false);
        row("turkish dotted I finds itself", "İstanbul", 0, "İSTANBUL", true);
        // Match case.
        row("case matched", "Invoice", Case, "Invoice 7", true);
        row("case differs", "Invoice", Case, "invoice 7", false);
        // Whole words.
        row("word alone", "cat", Words, "the cat sat.", true);
        row("word inside a word", "cat", Words, "concatenate", false);
        // For whole words, an underscore or a digit next to the text counts as part of a word, so
        // no boundary is found.
        row("word before an underscore", "cat", Words, "cat_1", false);
        row("word before a digit", "cat", Words, "cat9", false);
        row("word at the edges", "cat", Words, "cat", true);
        row("second occurrence whole", "cat", Words, "concat cat", true);
        // é is a word character, so "caf" inside "café" is not a whole word.
        row("word with accents around", "caf", Words, "café", false);
        // The text starts with a non-word character, and it is still found when blanks surround it
        // in the line.
        row("text that starts with a sign", "-x", Words, "a -x b", true);
        // Regular expressions: groups and anchors.
        row("amount anchored", "^Total\\s+(\\d+)[.,](\\d{2})$", Regex, "Total 12.50", true);
        row("anchor refuses", "^Total\\s+(\\d+)[.,](\\d{2})$", Regex, "Subtotal 12.50", false);
        row("alternation in a group", "(inv|rec)oice", Regex, "RECOICE", true);
        // Match case applies to patterns too, so "^total" does not find "TOTAL".
        row("regex with case", "^total", Regex | Case, "TOTAL 5", false);
        row("regex whole words", "\\d+", Regex | Words, "abc123", false);
        row("regex whole words found", "\\d+", Regex | Words, "abc 123", true);
        // A non-final sigma in a pattern still finds the capital sigma when case is ignored.
        row("regex greek sigma", "αρχιμηδησ", Regex, "ΑΡΧΙΜΗΔΗΣ", true);
        // Accents and ligatures ignored.
        row("fold accents", "ETE", Fold, "un été chaud", true);
        row("fold ligature", "file", Fold, "a ﬁle", true);
        row("fold sharp s", "STRASSE", Fold, "Hauptstraße", true);
        row("fold sharp s in the text", "straße", Fold, "STRASSE", true);
        row("fold typed accents", "naïve", Fold, "NAIVE", true);
        row("fold combining marks", "cafe", Fold, "cafe\u0301", true);
        row("fold turkish dotted I", "İstanbul", Fold, "istanbul", true);
        // Fold without Case ignores accents only: "ETE" against "été" fails on case, while "ete"
        // on the next row matches.
        row("fold keeps case when asked", "ETE", Fold | Case, "un été", false);
        row("fold with case", "ete", Fold | Case, "un été", true);
        // With Fold the pattern meets the folded line, so [e] matches É in "CAFÉ", and case is
        // still ignored.
        row("fold regex", "^caf[e]$", Fold | Regex, "CAFÉ", true);
        row("fold regex sharp s", "straße", Fold | Regex, "STRASSE", true);
        row("fold whole words", "cafe", Fold | Words, "un café noir", true);
        // "cafe" inside "cafés" is followed by a letter, so it is not a whole word.
        row("fold whole words refuses", "cafe", Fold | Words, "des cafés", false);
    }
    // Each row is checked three ways: the TextMatcher itself, a Containing mode over a one-line
    // in-memory source, and a text set. All three must offer the line exactly when the row says it
    // matches.
    void matcher() {
        QFETCH(QString, text);
        QFETCH(int, options);
        QFETCH(QString, line);
        QFETCH(bool, matches);
        const TextMatcher matcher(text, optionsOf(options));
        QCOMPARE(matcher.problem(), QString());
        QCOMPARE(matcher.matches(line), matches);
        // The modes agree with the matcher.
        TextFilterMode containing(TextFilterMode::Kind::Containing, text, optionsOf(options));
        QCOMPARE(containing.missingInput(), QString());
        QStringList contained;
        containing.extract(TextSource::inMemory(line.toUtf8()),
                           [&contained](const QString &stored, int) { contained << stored; });
        QCOMPARE(contained, matches ? QStringList{line} : QStringList());
        QStringList offered;
        // No line contains the first entry, so an offer can only come from text, the set's second
        // entry; a set must therefore try past its first entry.
        TextSetMode set(QStringList{QStringLiteral("\u0001never"), text}, optionsOf(options));
        set.select({line}, [&offered](const QString &stored, int) { offered << stored; });
        QCOMPARE(offered, matches ? QStringList{line} : QStringList());
    }

    // A pattern that does not compile is named with its fault and where it is, and refuses the
    // run; as a filename filter it removes nothing.
    void invalidExpression() {
        // The opening parenthesis is never closed, so the pattern cannot compile.
        const QString pattern = QStringLiteral("Total (\\d+");
        const TextMatcher matcher(pattern, optionsOf(Regex));
        QVERIFY(matcher.problem().startsWith(
            QStringLiteral("The regular expression \"Total (\\d+\" is not valid: ")));
        QVERIFY2(matcher.problem().contains(QStringLiteral("parenthesis")),
                 qPrintable(matcher.problem()));
        // The pattern has 10 characters, so character 11 is just past its end, where the missing
        // closing parenthesis is noticed.
        QVERIFY(matcher.problem().endsWith(QStringLiteral(" at character 11.")));
        QVERIFY(!matcher.matches(QStringLiteral("Total (12")));
        TextFilterMode containing(TextFilterMode::Kind::Containing, pattern, optionsOf(Regex));
        // The modes report the matcher's problem as their missing input, which is what keeps a run
        // from starting.
        QCOMPARE(containing.missingInput(), matcher.problem());
        // One bad entry is enough to refuse the whole set, even beside a valid one.
        TextSetMode set(QStringList{QStringLiteral("fine"), pattern}, optionsOf(Regex));
        QCOMPARE(set.missingInput(), matcher.problem());
        // An empty text is still the old message, whatever the options.
        TextFilterMode empty(TextFilterMode::Kind::Containing, QString(), optionsOf(Regex));
        QCOMPARE(empty.missingInput(), QStringLiteral("Fill out text to use to extract lines."));

        SourceFileList list;
        list.append(QStringList{QStringLiteral("/a/Total (1.pdf"), QStringLiteral("/b/x.pdf")});
        // The invalid pattern removes nothing, not even the entry whose name holds the pattern's
        // own characters.
        removeEntriesContaining(list, pattern, optionsOf(Regex));
        QCOMPARE(list.count(), 2);
    }

    // The three filters work on the same list in turn, each one seeing what the one before left.
    void filenameFilters() {
        SourceFileList list;
        list.append(QStringList{QStringLiteral("/docs/Été 2024.pdf"),
                                QStringLiteral("/docs/report-2023.pdf"),
                                QStringLiteral("/docs/REPORTS.pdf")});
        // With Fold, "ete" finds "Été" (accent and case ignored), so only that entry goes.
        removeEntriesContaining(list, QStringLiteral("ete"), optionsOf(Fold));
        QCOMPARE(list.paths(), (QStringList{QStringLiteral("/docs/report-2023.pdf"),
                                            QStringLiteral("/docs/REPORTS.pdf")}));
        // "report" is a whole word in "report-2023" because the hyphen is not a word character; in
        // "REPORTS" it is not, so that entry goes.
        removeEntriesNotContaining(list, QStringLiteral("report"), optionsOf(Words));
        QCOMPARE(list.paths(), QStringList{QStringLiteral("/docs/report-2023.pdf")});
        // The pattern matches "-2023.pdf" at the end of the last entry, which leaves the list
        // empty.
        removeEntriesContaining(list, QStringLiteral("-\\d{4}\\.pdf$"), optionsOf(Regex));
        QCOMPARE(list.count(), 0);
    }

    // The simple folding keeps every position; the accent folding says where each unit came from.
    void folding() {
        // Each sample has final sigma, sharp s, the dotted I, a ligature, a titlecase letter or
        // astral letters, and simple folding must keep the UTF-16 length of each.
        for (const char *text : {"ΑΡΧΙΜΗΔΗΣ ς", "Straße ẞ", "İI ı", "ﬁle ǅ", "𐐀𐐨 astral"}) {
            const QString original = QString::fromUtf8(text);
            QCOMPARE(simpleFolded(original).size(), original.size());
        }
        QCOMPARE(simpleFolded(QStringLiteral("ΣΑΣ")), simpleFolded(QStringLiteral("σας")));
        std::vector<qsizetype> origins;
        // With true, case is folded as well: É becomes e, the ligature ﬁ becomes f i, and ß
        // becomes ss, while the combining acute at index 4 is dropped. origins gives each output
        // unit's input index: e0 f1 i1 s2 s2 e3 x5.
        QCOMPARE(accentFolded(QStringLiteral("Éﬁße\u0301x"), true, &origins),
                 QStringLiteral("efissex"));
        QCOMPARE(origins, (std::vector<qsizetype>{0, 1, 1, 2, 2, 3, 5}));
        // With false, accents go and the ligature splits, but case and ß stay as they are.
        QCOMPARE(accentFolded(QStringLiteral("Éﬁß"), false), QStringLiteral("Efiß"));
    }

    void between_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("options");
        QTest::addColumn<QStringList>("pieces");
        const auto row = [](const char *name, const char *text, const char *start, const char *end,
                            int options, QStringList pieces) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(start)
                                << QString::fromUtf8(end) << options << pieces;
        };
        // Pieces are the text strictly between the markers, and case is ignored by default, so
        // both the <A> pair and the <a> pair give a piece.
        row("default ignores case", "<A>one</A> <a>two</a>", "<a>", "</a>", 0,
            {QStringLiteral("one"), QStringLiteral("two")});
        // The end marker is written with a non-final sigma and still finds both the capital and
        // the final sigma.
        row("default sigma", "ΣΤΑΡΤ x ΤΈΛΟΣ σταρτ y τέλος", "σταρτ", "τέλοσ", 0,
            {QStringLiteral(" x "), QStringLiteral(" y ")});
        row("default dotted I", "İstanbul x; ISTANBUL y;", "istanbul", ";", 0,
            {QStringLiteral(" x"), QStringLiteral(" y")});
        row("dotted I in the start", "<i>one</i>", "<İ>", "</İ>", 0, {QStringLiteral("one")});
        row("match case", "<A>one</A> <a>two</a>", "<a>", "</a>", Case, {QStringLiteral("two")});
        // Matching is done on folded text, but the pieces come from the original, so " crème"
        // keeps its accent. The combining acute after "café" belongs to the start marker, which is
        // why the piece begins at the blank.
        row("accents ignored, text kept", "Le CAFÉ noir. Un café\u0301 crème.", "cafe", ".", Fold,
            {QStringLiteral(" noir"), QStringLiteral(" crème")});
        // The start "fina" ends after the n inside "ﬁnal", so the piece starts at "l", and the
        // second ligature is returned unfolded.
        row("ligature across the piece", "Start ﬁnal ﬁle End", "fina", "end", Fold,
            {QStringLiteral("l ﬁle ")});
        row("sharp s as X", "Straße 5; STRASSE 6;", "strasse", ";", Fold,
            {QStringLiteral(" 5"), QStringLiteral(" 6")});
        // With Case as well, "été" does not find "Été", so only the second piece is found.
        row("accents and case", "Été x; été y;", "été", ";", Fold | Case, {QStringLiteral(" y")});
        // 𐐀 and 𐐨 are a capital and small pair outside the Basic Multilingual Plane, two UTF-16
        // units each. With case ignored, each marker finds either form, and the chunked runs split
        // their surrogate pairs.
        row("astral letters", "𐐀x𐐨 y 𐐀", "𐐨", "𐐀", Fold,
            {QStringLiteral("x"), QStringLiteral(" y ")});
    }
    void between() {
        QFETCH(QString, text);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, options);
        QFETCH(QStringList, pieces);
        // Whole, and cut into chunks of every size: a chunk's end never changes what is found.
        QCOMPARE(piecesBetween({text}, start, end, optionsOf(options)), pieces);
        // Sizes stop below text.size(), because the whole text as one chunk was already checked
        // just above.
        for (qsizetype size = 1; size < text.size(); ++size)
            QCOMPARE(piecesBetween(chunked(text, size), start, end, optionsOf(options)), pieces);
    }

    // Each piece's page is the page of its X, however the text is cut.
    void betweenPages() {
        // Each form feed starts a new page, so page 2 is empty. The piece "2 spans" starts on page
        // 3 and ends on page 4 and is still reported as page 3, which gives 1, 3, 4, 5.
        const QString text =
            QStringLiteral("<a>1</a>\n\f\f<a>2 spans\n\fpages</a><a>4</a>\n\fx <a>5</a>\n\f");
        // Odd chunk sizes run with Fold and even ones without, so both ways of matching see every
        // cut.
        for (qsizetype size = 1; size <= text.size(); ++size) {
            // "<A>" finds the lowercase "<a>" in the text because case is ignored in both option
            // sets.
            BetweenSearch search(QStringLiteral("<A>"), QStringLiteral("</a>"),
                                 optionsOf(size % 2 ? Fold : 0));
            QList<int> pages;
            for (const QString &chunk : chunked(text, size))
                search.feed(chunk, [&pages](const QString &, int page) { pages << page; });
            QCOMPARE(pages, (QList<int>{1, 3, 4, 5}));
        }
    }

    // The same options from the command line, and their usage errors.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Builds a QStringList from UTF-8 literals so the accented arguments reach the command
        // line intact.
        const auto args = [](std::initializer_list<const char *> list) {
            QStringList arguments;
            for (const char *argument : list)
                arguments << QString::fromUtf8(argument);
            return arguments;
        };
        // Case is ignored, and only "Café two" has blanks followed by a t right after "caf" and
        // one character.
        QTest::newRow("regex") << args({"--mode", "containing", "--text", "^caf.\\s+t", "--regex"})
                               << 0 << QStringLiteral("Café two\n") << QString();
        // With --fold, "CAFE" is found in both Café lines, so only "Tea" is not containing it.
        QTest::newRow("fold") << args({"--mode", "not-containing", "--text", "CAFE", "--fold"}) << 0
                              << QStringLiteral("Tea\n") << QString();
        // With --match-case, "café" misses "Café" and "TEA" misses "Tea"; printing nothing still
        // exits with status 0.
        QTest::newRow("match case")
            << args({"--mode", "text-set", "--set", "café", "--set", "TEA", "--match-case"}) << 0
            << QString() << QString();
        // é is a word character, so "caf" is never a whole word in the fixture.
        QTest::newRow("whole words")
            << args({"--mode", "containing", "--text", "caf", "--whole-words"}) << 0 << QString()
            << QString();
        // "CAFE T" finds "Café t" only in "Café two", and "O" ends at the next o, which leaves "w"
        // once both markers are left out.
        QTest::newRow("between folded")
            << args({"--mode", "between", "--start", "CAFE T", "--end", "O", "--fold",
                     "--no-include-start", "--no-include-end"})
            << 0 << QStringLiteral("w\n") << QString();
        QTest::newRow("invalid pattern")
            << args({"--mode", "containing", "--text", "(x", "--regex"}) << 2 << QString()
            << QStringLiteral("The regular expression \"(x\" is not valid: ");
        QTest::newRow("invalid filter")
            << args({"--remove-containing", "[a", "--regex"}) << 2 << QString()
            << QStringLiteral("--remove-containing: The regular expression \"[a\" is not valid");
        // The option names in the error suggest Between accepts neither --regex nor --whole-words;
        // the status is the usage status 2.
        QTest::newRow("regex with between")
            << args({"--mode", "between", "--start", "a", "--end", "b", "--regex"}) << 2
            << QString()
            << QStringLiteral("--regex and --whole-words do not apply to --mode between");
    }
    // Every row runs against the same three-line PDF, written to a fresh temporary directory and
    // passed as the last argument.
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("menu.pdf"));
        PdfFixtures::writeTextPdf(pdf,
                                  QStringList{QStringLiteral("Café one"),
                                              QStringLiteral("Café two"), QStringLiteral("Tea")});
        // The PDF path is appended to the fetched copy of the arguments, so the table itself is
        // left unchanged.
        const CliOutcome outcome = runCliInProcess(arguments << pdf);
        QCOMPARE(outcome.status, status);
        QCOMPARE(outcome.out, out);
        // err is checked with contains, so an empty err column accepts any standard error output.
        QVERIFY2(outcome.err.contains(err), qPrintable(outcome.err));
    }
};

QTEST_MAIN(TestMatching)
#include "tst_matching.moc"
