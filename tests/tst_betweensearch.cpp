// The search between X and Y: the worked examples, case, include options, chunk ends, and a
// comparison of chunked searches with the search of the whole text.
#include "engine/betweenmode.h"
#include "engine/betweensearch.h"
#include "engine/textfiles.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// The search as one pass over one whole text: each X from the end of the previous one, the
// first Y after it.
QStringList reference(const QString &text, const QString &x, const QString &y) {
    QStringList pieces;
    // Matching uses lowered copies while pieces are cut from the original text, so pieces keep
    // their case; this relies on lowering keeping positions, which letterThatGrowsWhenLowered
    // checks.
    const QString lower = text.toLower();
    const QString lx = x.toLower();
    const QString ly = y.toLower();
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = lower.indexOf(lx, from);
        if (p < 0)
            break;
        // Y is searched only after the whole X, so a Y overlapping X does not close it: in "abcd"
        // with X "ab", Y "bc" is searched from position 2 and is not found.
        const qsizetype q = lower.indexOf(ly, p + lx.size());
        if (q < 0)
            break;
        pieces << text.mid(p + lx.size(), q - p - lx.size());
        // The next X is searched from the end of this X, not from after Y, so one Y can close two
        // X: "[b]one [b]two[/b]" gives "one [b]two" and "two".
        from = p + lx.size();
    }
    return pieces;
}

QStringList chunked(const QString &text, qsizetype size) {
    QStringList chunks;
    // The last chunk may be shorter, and empty text gives no chunks: "abcde" at size 2 gives "ab",
    // "cd", "e".
    for (qsizetype at = 0; at < text.size(); at += size)
        chunks << text.mid(at, size);
    return chunks;
}

QStringList modePieces(const QStringList &chunks, const QString &x, const QString &y, bool includeX,
                       bool includeY) {
    BetweenMode::Inputs inputs;
    inputs.start = x;
    inputs.end = y;
    inputs.includeStart = includeX;
    inputs.includeEnd = includeY;
    BetweenMode mode(std::move(inputs));
    QStringList pieces;
    // The int given with each piece is ignored; only the pieces and their order are compared.
    mode.search(chunks, [&pieces](const QString &piece, int) { pieces << piece; });
    return pieces;
}

} // namespace

class TestBetweenSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void examples_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<bool>("include");
        QTest::addColumn<QStringList>("pieces");
        const QString rain = QStringLiteral("The rain in spain falls mainly on the plain.");
        // The "p" of "spain" is closed by its "n", giving "ai"; the "p" of "plain" gives "lai".
        QTest::newRow("rain") << rain << QStringLiteral("p") << QStringLiteral("n") << false
                              << QStringList{QStringLiteral("ai"), QStringLiteral("lai")};
        QTest::newRow("rain, included")
            << rain << QStringLiteral("p") << QStringLiteral("n") << true
            << QStringList{QStringLiteral("pain"), QStringLiteral("plain")};
        QTest::newRow("brackets") << QStringLiteral("f(a) g(b)") << QStringLiteral("(")
                                  << QStringLiteral(")") << false
                                  << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("one Y closes two X")
            << QStringLiteral("[b]one [b]two[/b]") << QStringLiteral("[b]")
            << QStringLiteral("[/b]") << false
            << QStringList{QStringLiteral("one [b]two"), QStringLiteral("two")};
        // X at 1 is closed at 3 ("b"), X at 3 at 5 ("c"), and X at 5 has no Y after it, so "d" is
        // never found.
        QTest::newRow("X equals Y")
            << QStringLiteral("a|b|c|d") << QStringLiteral("|") << QStringLiteral("|") << false
            << QStringList{QStringLiteral("b"), QStringLiteral("c")};
        // The included X comes back as typed ("NAME:"), not as written in the text ("name:"),
        // while the rest is cut from the text.
        QTest::newRow("case ignored, X as typed")
            << QStringLiteral("name: 42;") << QStringLiteral("NAME:") << QStringLiteral(";") << true
            << QStringList{QStringLiteral("NAME: 42;")};
        QTest::newRow("Y only before X") << QStringLiteral("a b") << QStringLiteral("b")
                                         << QStringLiteral("a") << false << QStringList();
        QTest::newRow("X then Y at once, left out")
            << QStringLiteral("<>") << QStringLiteral("<") << QStringLiteral(">") << false
            << QStringList();
        QTest::newRow("X then Y at once, included")
            << QStringLiteral("<>") << QStringLiteral("<") << QStringLiteral(">") << true
            << QStringList{QStringLiteral("<>")};
        QTest::newRow("Y beginning inside X") << QStringLiteral("abcd") << QStringLiteral("ab")
                                              << QStringLiteral("bc") << false << QStringList();
        QTest::newRow("across lines")
            << QStringLiteral("start\r\nmiddle\r\nend") << QStringLiteral("start")
            << QStringLiteral("end") << false << QStringList{QStringLiteral("\r\nmiddle\r\n")};
        QTest::newRow("blank as X")
            << QStringLiteral("a b;c") << QStringLiteral(" ") << QStringLiteral(";") << false
            << QStringList{QStringLiteral("b")};
        // X at 0 meets the only y at 6, giving "1\fx2\f"; the x at 3 gives "2\f", with form feeds
        // kept as they are.
        QTest::newRow("form feeds stay")
            << QStringLiteral("x1\fx2\fy") << QStringLiteral("x") << QStringLiteral("y") << false
            << QStringList{QStringLiteral("1\fx2\f"), QStringLiteral("2\f")};
    }
    void examples() {
        QFETCH(QString, text);
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(bool, include);
        QFETCH(QStringList, pieces);
        QCOMPARE(modePieces({text}, x, y, include, include), pieces);
    }

    void includeOptionsApartAndTyped() {
        const QStringList chunks{QStringLiteral("Key=Value;")};
        QCOMPARE(modePieces(chunks, QStringLiteral("KEY="), QStringLiteral(";"), true, false),
                 QStringList{QStringLiteral("KEY=Value")});
        QCOMPARE(modePieces(chunks, QStringLiteral("key="), QStringLiteral(";"), false, true),
                 QStringList{QStringLiteral("Value;")});
    }

    void emptyInputsFindNothing() {
        // An empty X or an empty Y yields no pieces.
        QVERIFY(piecesBetween({QStringLiteral("abc")}, QString(), QStringLiteral("c")).isEmpty());
        QVERIFY(piecesBetween({QStringLiteral("abc")}, QStringLiteral("a"), QString()).isEmpty());
    }

    // A pair on both sides of a chunk end is found, also when X or Y itself is cut in two.
    void chunkEnds_data() {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QStringList>("pieces");
        // Three characters added to filler make a chunk of exactly TextChunkSize, so each row puts
        // X, Y or a piece right at a chunk end.
        const QString filler(TextChunkSize - 3, QLatin1Char('.'));
        QTest::newRow("X at the end, Y in the next")
            << QStringList{filler + QStringLiteral("<<a"), QStringLiteral("b>>")}
            << QStringList{QStringLiteral("ab")};
        QTest::newRow("X cut in two")
            << QStringList{filler + QStringLiteral("..<"), QStringLiteral("<ab>>")}
            << QStringList{QStringLiteral("ab")};
        QTest::newRow("Y cut in two")
            << QStringList{filler + QStringLiteral("<<a>"), QStringLiteral(">")}
            << QStringList{QStringLiteral("a")};
        QTest::newRow("piece over three chunks")
            << QStringList{QStringLiteral("x<<1"), QStringLiteral("2"), QStringLiteral("3>>y")}
            << QStringList{QStringLiteral("123")};
        QTest::newRow("matched pair before, open X after")
            << QStringList{QStringLiteral("<<a>> <<b"), QStringLiteral("c>> <<d")}
            << QStringList{QStringLiteral("a"), QStringLiteral("bc")};
        // In "<<<a>>" the X at 0 is closed at 4, giving "<a"; the next search starts at 2, so the
        // "<<" at 1 must not be reported again from a tail kept across the chunk end.
        QTest::newRow("no X found twice over a kept tail")
            << QStringList{QStringLiteral("<<<"), QStringLiteral("a>>")}
            << QStringList{QStringLiteral("<a")};
    }
    void chunkEnds() {
        QFETCH(QStringList, chunks);
        QFETCH(QStringList, pieces);
        QCOMPARE(piecesBetween(chunks, QStringLiteral("<<"), QStringLiteral(">>")), pieces);
        // The same chunks, joined, are checked against the one-pass reference as well as the
        // written pieces.
        QCOMPARE(piecesBetween(chunks, QStringLiteral("<<"), QStringLiteral(">>")),
                 reference(chunks.join(QString()), QStringLiteral("<<"), QStringLiteral(">>")));
    }

    // Any cut of any text gives the pieces of the whole text.
    void chunkedEqualsWhole() {
        // A fixed seed makes every round the same on each run; texts are 0 to 59 characters from a
        // small alphabet that holds parts of X and Y, and chunk sizes range from 1 to 8.
        QRandomGenerator random(20240531);
        const QString alphabet = QStringLiteral("abAB<>|\n");
        const QStringList starts{QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("<<"),
                                 QStringLiteral("|"), QStringLiteral("aBa")};
        const QStringList ends{QStringLiteral("b"), QStringLiteral(">>"), QStringLiteral("|"),
                               QStringLiteral("ba"), QStringLiteral("\n")};
        for (int round = 0; round < 3000; ++round) {
            QString text;
            const int length = random.bounded(60);
            for (int i = 0; i < length; ++i)
                text += alphabet.at(random.bounded(alphabet.size()));
            const QString x = starts.at(random.bounded(starts.size()));
            const QString y = ends.at(random.bounded(ends.size()));
            const QStringList expected = reference(text, x, y);
            const qsizetype size = 1 + random.bounded(8);
            const QStringList got = piecesBetween(chunked(text, size), x, y);
            if (got != expected) {
                // The failing text, X, Y and chunk size are logged before the compare, so the case
                // can be replayed by hand.
                qWarning() << "text" << text << "x" << x << "y" << y << "chunk" << size;
                QCOMPARE(got, expected);
            }
        }
    }

    void letterThatGrowsWhenLowered() {
        // U+0130 lowers to two characters in full mapping; positions must still hold.
        const QString text = QString(QChar(0x130)) + QStringLiteral("<<X>>");
        // The expected piece is only what lies between the brackets; the wide letter before X must
        // not shift the cut.
        QCOMPARE(piecesBetween({text}, QStringLiteral("<<"), QStringLiteral(">>")),
                 QStringList{QStringLiteral("X")});
    }
};

QTEST_MAIN(TestBetweenSearch)
#include "tst_betweensearch.moc"
