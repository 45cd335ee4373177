// The line modes read from bytes: over a whole text or in pieces cut at line ends, extractLines()
// gives the rows and pages that extract() gives, in every mode that reads lines alone, with every
// matching option; and the sieve in front of the matcher passes over the lines it can.
#include "base/textmatching.h"
#include "engine/filereading.h"
#include "engine/linescan.h"
#include "engine/textfiltermode.h"
#include "engine/textsetmode.h"
#include "scriptedprompts.h"

#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Checks that reading raw bytes line by line agrees with one whole reading. sameRows() runs every
// mode that reads lines alone under all sixteen option sets, comparing extract() over the whole
// text with extractLines() fed the pieces from cuts(). One LinePosition carries line and page
// state from piece to piece. sieve() counts the lines scanLines() hands on for testing and those
// it passes over, pinning what the LineSieve lets through before decoding. Further tests follow
// page counts across pieces, drain a background FileReading through takeRows() at many piece
// sizes, and walk every code point against the list of characters that fold into ASCII.
enum Option { Case = 1, Words = 2, Regex = 4, Fold = 8 };

// Maps the Option bits onto the MatchOptions fields, so the values 0 to 15 cover every
// combination. For example, flags 5 (Case plus Regex) sets matchCase and regularExpression and
// leaves wholeWords and ignoreAccents false.
MatchOptions optionsOf(int flags) {
    MatchOptions options;
    options.matchCase = flags & Case;
    options.wholeWords = flags & Words;
    options.regularExpression = flags & Regex;
    options.ignoreAccents = flags & Fold;
    return options;
}

// Builds a label for failure messages by joining the names of the set bits with '+', in the order
// Case, Words, Regex, Fold. Flags 6 gives "words+regex", and flags 0 gives "no options".
QString named(int flags) {
    QStringList names;
    for (const auto &[flag, name] : {std::pair{Case, "case"}, std::pair{Words, "words"},
                                     std::pair{Regex, "regex"}, std::pair{Fold, "accents"}}) {
        if (flags & flag)
            names << QString::fromLatin1(name);
    }
    return names.isEmpty() ? QStringLiteral("no options") : names.join(QLatin1Char('+'));
}

// One emitted row, its stored text and its page. Rows compare field by field, so whole QList<Row>
// values compare with QList's own ==.
struct Row {
    QString stored;
    int page = 0;
    bool operator==(const Row &other) const { return stored == other.stored && page == other.page; }
};
using Rows = QList<Row>;

QString shown(const Rows &rows) {
    QStringList shown;
    for (const Row &row : rows) {
        QString escaped;
        for (const QChar c : row.stored)
            escaped += c.unicode() >= 0x20 && c.unicode() < 0x7F
                           ? QString(c)
                           : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        shown << QStringLiteral("%1:%2").arg(row.page).arg(escaped);
    }
    return shown.join(QStringLiteral(" | "));
}

// The reference result: the mode's one-shot extract() over the whole text in memory, with the rows
// kept in the order they were emitted.
Rows extracted(const ExtractionMode &mode, const QByteArray &text) {
    Rows rows;
    mode.extract(TextSource::inMemory(text), [&rows](const QString &stored, int page) {
        rows.append({stored, page});
    });
    return rows;
}

// The rows of the text read in pieces that end at the given offsets (the last at the text's end).
Rows extractedLines(const ExtractionMode &mode, const QByteArray &text,
                    const QList<qsizetype> &ends) {
    Rows rows;
    // One position serves every piece, so an unfinished line state and the page count go on from
    // one piece to the next as in a single reading.
    ExtractionMode::LinePosition position;
    qsizetype from = 0;
    for (const qsizetype end : ends) {
        // Each piece runs from the previous end to this one. The ends must ascend, and the last
        // must equal text.size() for the whole text to be read.
        mode.extractLines(QByteArrayView(text).sliced(from, end - from), position,
                          [&rows](const QString &stored, int page) {
                              rows.append({stored, page});
                          });
        from = end;
    }
    return rows;
}

// The ways to cut a text: whole, at every line end, and in two at each line end.
QList<QList<qsizetype>> cuts(const QByteArray &text) {
    // Collects the offsets just past each line feed. A line feed that ends the text is left out,
    // so no cut repeats the end of the text. For "a\nb\nc" (size 5) lineEnds is {2, 4}.
    QList<qsizetype> lineEnds;
    for (qsizetype at = text.indexOf('\n'); at >= 0 && at + 1 < text.size();
         at = text.indexOf('\n', at + 1))
        lineEnds << at + 1;
    // The first way reads the text in one piece and the second splits it after every line, so
    // "a\nb\nc" gives {5} and {2, 4, 5}. An empty text gives {0} twice.
    QList<QList<qsizetype>> ways{{text.size()}, lineEnds + QList<qsizetype>{text.size()}};
    // Then comes one two-piece way per line end: {2, 5} and {4, 5} for the same text.
    for (const qsizetype end : std::as_const(lineEnds))
        ways.append({end, text.size()});
    return ways;
}

// With no size, the text stops at its first NUL. An explicit size keeps embedded NULs, as the "nul
// bytes" row needs with its 19 bytes.
QByteArray bytes(const char *text, qsizetype size = -1) {
    return size < 0 ? QByteArray(text) : QByteArray(text, size);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table, and the matching
// slot runs once for each of its rows.
class TestLineScan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Crosses every sample text with every needle, so each pair becomes one row named "text /
    // needle". The texts cover byte order marks, invalid and cut-short UTF-8, every line-end
    // style, form feeds, NULs, empty input and characters with special case folding.
    void sameRows_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("needle");
        const QList<std::pair<const char *, QByteArray>> texts{
            {"ascii", bytes("Invoice 1234\nTotal due: 56,00 EUR\nthe cat sat on the mat\n")},
            {"accents", bytes("Un été à Paris\nCAFÉ CRÈME\ncafe\u0301 noir\nfacture n° 5\n")},
            {"ligatures", bytes("a ﬁle ﬂow\nofﬁce ﬁ\n")},
            {"kelvin sign", bytes("273 \u212A\n\u212AELVIN\nask me\n")},
            {"long s", bytes("Congreſs\nCONGRESS\nſ\n")},
            {"greek", bytes("ΑΡΧΙΜΗΔΗΣ\nο αρχιμηδης έγραψε\nΣΟΦΌΣ σοφός\n")},
            {"sharp s", bytes("Straße\nSTRASSE\nSTRAẞE\n")},
            {"dotted capital I", bytes("İstanbul\nISTANBUL\nıstanbul\nistanbul\n")},
            {"astral", bytes("smile 😀 here\n𐐀𐐨\n")},
            {"bom", bytes("\xEF\xBB\xBF\f\fInvoice\nsecond \xEF\xBB\xBFline\n\xEF\xBB\xBF"
                          "third\n\xEF\xBB\xBF\n")},
            {"bom alone", bytes("\xEF\xBB\xBF")},
            {"bom then form feed", bytes("\xEF\xBB\xBF\f\nx\n")},
            {"invalid bytes", bytes("bad \xFF byte\ntrunc \xE2\x82\nok\xC0\x80\nend \xF0\x9F\x98")},
            {"invalid before cr lf", bytes("x\xE2\r\ny \xC3\r\n\xF0\x9F\r\n\xE2\x82\r")},
            {"cut short at the end", bytes("line\n\xE2\x82")},
            {"replacement character", bytes("real \xEF\xBF\xBD mark\nfake \xFF mark\n")},
            {"crlf", bytes("Invoice\r\nline two\r\n\r\nlast\r")},
            {"lone cr", bytes("a\rb\rINVOICE\r\r\nc\r\r")},
            {"form feeds",
             bytes("\fPage one\n\f\f\nmid\fline inv\foice\n\f\f\f\nnext\fpage\n\f", -1)},
            {"empty lines", bytes("\n\n\nInvoice\n\n")},
            {"nul bytes", bytes("nul\0byte\n\0\ninvoice\0", 19)},
            {"no final line feed", bytes("first\nInvoice last")},
            {"only a line feed", bytes("\n")},
            {"only a carriage return", bytes("\r")},
            {"empty", QByteArray()},
            {"long line", QByteArray(20000, 'x') + bytes(" Invoice été ") + QByteArray(20000, 'y') +
                              bytes("\nshort\n")},
        };
        // The needles span mixed case, accented and folding forms, the replacement character, a
        // lone high surrogate, "^$", a form feed, and a word found in no text.
        const QStringList needles{
            QStringLiteral("invoice"), QStringLiteral("InVoIcE"),   QStringLiteral("été"),
            QStringLiteral("ÉTÉ"),     QStringLiteral("kelvin"),    QStringLiteral("k"),
            QStringLiteral("\u212A"),  QStringLiteral("congress"),  QStringLiteral("s"),
            QStringLiteral("file"),    QStringLiteral("strasse"),   QStringLiteral("σοφος"),
            QStringLiteral("ς"),       QStringLiteral("\uFFFD"),    QStringLiteral("e \uFFFD m"),
            QString(QChar(0xD83D)),    QStringLiteral("zebrafish"), QStringLiteral("^$"),
            QStringLiteral("\f"),      QStringLiteral("x y"),       QStringLiteral("istanbul"),
            QStringLiteral("İ"),
        };
        for (const auto &[name, text] : texts) {
            for (const QString &needle : needles)
                QTest::addRow("%s / %s", name, qPrintable(needle)) << text << needle;
        }
    }
    // Every mode that reads lines alone, with every combination of options, gives the rows and
    // pages of extract(), over the whole text and over pieces cut at line ends.
    void sameRows() {
        QFETCH(QByteArray, text);
        QFETCH(QString, needle);
        // The cuts depend on the text alone, so they are made once and reused for every mode and
        // option set.
        const QList<QList<qsizetype>> ways = cuts(text);
        // flags runs from 0 to 15, which is every combination of the four Option bits.
        for (int flags = 0; flags < 16; ++flags) {
            const MatchOptions options = optionsOf(flags);
            std::vector<std::pair<const char *, std::unique_ptr<ExtractionMode>>> modes;
            // AllLinesMode takes no needle and no options, so it is checked once, at flags 0,
            // rather than sixteen times over.
            if (flags == 0)
                modes.emplace_back("all lines", std::make_unique<AllLinesMode>());
            modes.emplace_back("containing",
                               std::make_unique<TextFilterMode>(TextFilterMode::Kind::Containing,
                                                                needle, options));
            modes.emplace_back("not containing",
                               std::make_unique<TextFilterMode>(TextFilterMode::Kind::NotContaining,
                                                                needle, options));
            modes.emplace_back("text set",
                               std::make_unique<TextSetMode>(QStringList{needle}, options));
            // The fixed second entry "IN" makes the set hold two texts, so a set with more than
            // one needle is compared as well.
            modes.emplace_back(
                "text set of two",
                std::make_unique<TextSetMode>(QStringList{needle, QStringLiteral("IN")}, options));
            for (auto &[name, mode] : modes) {
                // The piecewise reading is compared only for modes that claim to read lines alone.
                // A mode that gave up that claim would fail here before any comparison.
                QVERIFY(mode->readsLinesAlone());
                const Rows expected = extracted(*mode, text);
                for (const QList<qsizetype> &ends : ways) {
                    const Rows rows = extractedLines(*mode, text, ends);
                    // On a mismatch, the message names the mode, the option set, the cut offsets
                    // and both row lists in escaped form, enough to rebuild the failing case.
                    if (rows != expected) {
                        QStringList cut;
                        for (const qsizetype end : ends)
                            cut << QString::number(end);
                        QFAIL(qPrintable(QStringLiteral("%1, %2, pieces ending at %3:\n got  %4\n "
                                                        "want %5")
                                             .arg(QString::fromLatin1(name), named(flags),
                                                  cut.join(QLatin1Char(',')), shown(rows),
                                                  shown(expected))));
                    }
                }
            }
        }
    }

    // Each row gives a text, a needle, the Option bits, whether form feeds are removed before
    // matching, and how many lines the sieve must let through to the matcher.
    void sieve_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("formFeedsRemoved");
        QTest::addColumn<int>("candidates");
        const auto row = [](const char *name, const char *text, const char *needle, int options,
                            bool formFeedsRemoved, int candidates) {
            QTest::newRow(name) << QByteArray(text) << QString::fromUtf8(needle) << options
                                << formFeedsRemoved << candidates;
        };
        // Three lines with no final line feed, none of which can hold "zebra", so all three are
        // passed over.
        row("absent word", "alpha\nbeta\ngamma", "zebra", 0, true, 0);
        row("word in one line", "alpha\nBETA\ngamma\n", "beta", 0, true, 1);
        // From here on, the rows hold characters beyond ASCII whose folding reaches ASCII letters.
        // Such a line must still reach the matcher even though its bytes lack the needle's
        // letters.
        row("kelvin sign for k", "kelvin\n\u212Aelvin\nother\n", "KELVIN", 0, false, 2);
        // A line holding only the Kelvin sign cannot contain "seen", so only the line "seen" is
        // tested. The odd character alone does not force a test.
        row("kelvin sign beside the point", "\u212A\nseen\n", "seen", 0, false, 1);
        row("dotted capital I for i", "İstanbul\nistanbul\nıstanbul\n", "istanbul", 0, false, 2);
        row("long s for s", "Congreſs\ncongress\nnothing\n", "congress", 0, false, 2);
        row("case matched", "Invoice\ninvoice\n", "Invoice", Case, false, 1);
        row("case matched, beyond ascii", "été\nÉté\nete\n", "été", Case, false, 1);
        row("text beyond ascii", "été\nabc\n", "ÉTÉ", 0, false, 1);
        // With accents folded, each line holding bytes beyond ASCII is let through, "café" and
        // "thé" as well as the plain "cafe", which gives 3.
        row("accents: lines beyond ascii", "cafe\ncafé\nthé\ntea\n", "cafe", Fold, false, 3);
        // Even for "zz", the two lines beyond ASCII still go to the matcher while the two ASCII
        // lines are skipped, which gives 2.
        row("accents: absent word", "cafe\ncafé\nthé\ntea\n", "zz", Fold, false, 2);
        // The form feed inside the word lets the line match only when feeds are removed before
        // matching. When feeds are kept, no line can hold "invoice".
        row("form feed removed", "inv\foice\nother\n", "invoice", 0, true, 1);
        row("form feed kept", "inv\foice\nother\n", "invoice", 0, false, 0);
        // The invalid byte decodes to the replacement character, so that line is a candidate for
        // U+FFFD and the plain line is not.
        row("replacement character", "a\xFF b\nplain\n", "\uFFFD", Case, false, 1);
        // With a regular expression, every one of the three lines is expected to be tested.
        row("regular expression", "a\nb\nc\n", "q", Regex, false, 3);
        // Whole words still sieve on the word's bytes: "concat" holds "cat" and is tested, while
        // "dog" is not.
        row("whole words", "cat\nconcat\ndog\n", "cat", Words, false, 2);
    }
    // The sieve passes over the lines that cannot hold the text without decoding them, and lets
    // through those that may.
    void sieve() {
        QFETCH(QByteArray, text);
        QFETCH(QString, needle);
        QFETCH(int, options);
        QFETCH(bool, formFeedsRemoved);
        QFETCH(int, candidates);
        const TextMatcher matcher(needle, optionsOf(options));
        const LineSieve sieve(matcher, formFeedsRemoved);
        int tested = 0;
        int passed = 0;
        ExtractionMode::LinePosition position;
        // The first callback counts the lines handed on for testing, and the second counts those
        // passed over. position carries state across lines as extractLines() does.
        scanLines(
            text, position, sieve, [&tested](const QString &, int) { ++tested; },
            [&passed](const QString &, int) { ++passed; });
        QCOMPARE(tested, candidates);
        // Every line lands in exactly one callback. The total is the line feeds plus one for an
        // unterminated last line: "alpha\nbeta\ngamma" gives 2 + 1 = 3.
        QCOMPARE(tested + passed, int(text.count('\n') + (text.endsWith('\n') ? 0 : 1)));
        // After any non-empty text, even one whose lines were all passed over, the position no
        // longer stands at the start of the text.
        QVERIFY(!position.atTextStart);
    }

    // Pages carry over from piece to piece, also past lines the sieve passes over.
    void pagesAcrossPieces() {
        const QByteArray text("one\n\ftwo\f\nthree\n\f\fzebra\n");
        const TextFilterMode mode(TextFilterMode::Kind::Containing, QStringLiteral("zebra"));
        ExtractionMode::LinePosition position;
        Rows rows;
        const auto emit = [&rows](const QString &stored, int page) { rows.append({stored, page}); };
        // The first piece ends just before "three", so it holds the two form feeds around "two".
        // No line in it matches "zebra".
        mode.extractLines(QByteArrayView(text).first(text.indexOf("three")), position, emit);
        // The feeds are counted even on lines the filter drops.
        QCOMPARE(position.feeds, 2);
        QVERIFY(!position.atTextStart);
        mode.extractLines(QByteArrayView(text).sliced(text.indexOf("three")), position, emit);
        QCOMPARE(position.feeds, 4);
        // Four form feeds come before "zebra", which puts it on page 5, one past the feed count,
        // though the lines holding the feeds gave no row.
        QCOMPARE(rows, (Rows{{QStringLiteral("zebra"), 5}}));
    }

    // A run reads a text in pieces of whole lines at the same time: whatever the pieces' size
    // (lines longer than a piece, a piece inside one line, form feeds at either side of a cut),
    // the rows and pages are those of one plain reading, from memory and from a file.
    void aReadingInPiecesGivesTheRowsOfOne_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("fromFile");
        // One text mixes a byte order mark, CRLF, form feeds at line starts and ends, a line
        // longer than the small pieces, bytes beyond ASCII and no final line feed.
        const QByteArray mixed("\xef\xbb\xbfzebra first\r\nplain\n\fzebra on two\f\n\f\n"
                               "a long line with a zebra far along it and more words after it\n"
                               "\n\fZEBRA\xc3\xa9\nno end zebra");
        QTest::newRow("mixed, memory") << mixed << false;
        QTest::newRow("mixed, file") << mixed << true;
        // A single line with no end makes every small piece fall inside one line.
        QTest::newRow("one line") << QByteArray("zebra zebra zebra without an end") << true;
        QTest::newRow("empty") << QByteArray() << true;
    }
    void aReadingInPiecesGivesTheRowsOfOne() {
        QFETCH(QByteArray, text);
        QFETCH(bool, fromFile);
        // The temporary folder lives until the test returns, so the file outlives every reading
        // made from it.
        QTemporaryDir dir;
        TextSource source = TextSource::inMemory(text);
        if (fromFile) {
            QFile file(dir.filePath(QStringLiteral("text.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
            file.close();
            // Swaps the in-memory source for the file, so every mode and piece size reads the same
            // bytes from disk.
            source = TextSource(file.fileName());
        }
        const std::vector<std::shared_ptr<const ExtractionMode>> modes{
            std::make_shared<AllLinesMode>(),
            std::make_shared<TextFilterMode>(TextFilterMode::Kind::Containing,
                                             QStringLiteral("zebra")),
            std::make_shared<TextSetMode>(
                QStringList{QStringLiteral("zebra"), QStringLiteral("line")})};
        for (const std::shared_ptr<const ExtractionMode> &mode : modes) {
            const Rows expected = extracted(*mode, text);
            // Piece sizes run from one byte, which splits every line and character, up to 1 MiB,
            // which takes the whole text in one piece.
            for (const qint64 pieceBytes : {1, 2, 3, 7, 16, 1 << 20}) {
                // The callback given to the reading releases this semaphore. The loops below
                // acquire it to sleep until the reading reports progress instead of spinning.
                QSemaphore ready;
                // A fresh StopFlag set to false keeps the reading from being asked to stop.
                FileReading reading(
                    mode, source, std::make_shared<StopFlag>(false), [&ready] { ready.release(); },
                    nullptr, pieceBytes);
                reading.start();
                Rows rows;
                // Blocks until the reading has an outcome, taking one release each time round.
                while (!reading.outcome())
                    ready.acquire();
                while (!reading.isFinished()) {
                    const std::vector<ReadRow> taken = reading.takeRows();
                    for (const ReadRow &row : taken)
                        rows.append({row.text, row.page});
                    // Waits only when a take returned nothing and the reading is still running.
                    // Rows that are already waiting are taken at once, without another release.
                    if (taken.empty() && !reading.isFinished())
                        ready.acquire();
                }
                QVERIFY(reading.errors().empty());
                // Compares against the one-shot extract() of the same mode. On failure, the
                // message names the piece size and shows both row lists.
                QVERIFY2(rows == expected, qPrintable(QStringLiteral("pieces of %1: %2 against %3")
                                                          .arg(pieceBytes)
                                                          .arg(shown(rows), shown(expected))));
            }
        }
    }

    // The characters that fold into ASCII are all found: every one whose folding, as the matcher
    // folds, holds an ASCII character, and ASCII folds into ASCII alone.
    void foldingIntoAscii() {
        // The leading :: calls the free function of that name, not this slot.
        const std::vector<char32_t> &found = ::foldingIntoAscii();
        // The three characters named in the test data (Kelvin sign, long s, dotted capital I) must
        // all be in the list.
        QVERIFY(std::find(found.begin(), found.end(), U'\u212A') != found.end());
        QVERIFY(std::find(found.begin(), found.end(), U'\u017F') != found.end());
        QVERIFY(std::find(found.begin(), found.end(), U'\u0130') != found.end());
        // Walks every code point up to U+10FFFF, skipping surrogates, which are not characters on
        // their own.
        for (char32_t code = 0; code <= QChar::LastValidCodePoint; ++code) {
            if (QChar::isSurrogate(code))
                continue;
            // Not fromUcs4(), which takes U+FEFF for a byte order mark.
            const QChar units[2] = {QChar(QChar::highSurrogate(code)),
                                    QChar(QChar::lowSurrogate(code))};
            // Astral code points become their surrogate pair and the rest a single unit. The pair
            // array is built every time round but used only when needed.
            const QString character = QChar::requiresSurrogates(code)
                                          ? QString(units, 2)
                                          : QString(QChar(char16_t(code)));
            const QString folded = simpleFolded(character);
            // Simple folding maps one character to one, so the length in UTF-16 units must not
            // change.
            QCOMPARE(folded.size(), character.size());
            if (code < 0x80) {
                // For ASCII, folding is plain lower-casing: 'A' (0x41) becomes 'a' (0x61).
                QCOMPARE(folded, QString(QChar(char16_t(QChar::toLower(code)))));
                continue;
            }
            // A character with two units keeps two, whose first is a high surrogate and never
            // below 0x80. So only BMP characters can fold into ASCII.
            const bool intoAscii = folded.front().unicode() < 0x80;
            // Membership in the list must agree with this check both ways. The failure message
            // gives the code point in hex.
            QVERIFY2((std::find(found.begin(), found.end(), code) != found.end()) == intoAscii,
                     qPrintable(QString::number(code, 16)));
        }
    }
};

QTEST_GUILESS_MAIN(TestLineScan)
#include "tst_linescan.moc"
