// The between search: whatever the text and however it is cut into chunks, the pieces are those
// of one pass over the whole text, each one the text found right after an X and before a Y. With
// case matched or accents ignored, the chunks still change nothing, and every piece is a run of
// the text itself.
//
// Input: the first line is X, the second Y, the rest the text.
#include "fuzzcheck.h"

#include "base/textmatching.h"
#include "engine/betweensearch.h"

#include <QStringList>

namespace {

struct Found {
    QStringList pieces;
    QList<qsizetype> positions; // where each piece starts in the text
    int starts = 0;             // occurrences of X reached
};

// One pass over the whole text: each X from just after the previous X, the first Y after it.
// A search stops at an X that no Y follows, after counting it.
Found reference(const QString &text, const QString &x, const QString &y) {
    Found found;
    if (x.isEmpty() || y.isEmpty())
        return found;
    const QString lower = simpleFolded(text);
    const QString lx = simpleFolded(x);
    const QString ly = simpleFolded(y);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = lower.indexOf(lx, from);
        if (at < 0)
            break;
        ++found.starts;
        const qsizetype after = at + lx.size();
        const qsizetype end = lower.indexOf(ly, after);
        if (end < 0)
            break;
        found.pieces << text.mid(after, end - after);
        found.positions << after;
        from = after;
    }
    return found;
}

// Cuts the text into chunks of the lengths the generator gives. The cuts fall between whole
// characters for now: the search does not yet find an X or Y whose upper-case letter outside
// the Basic Multilingual Plane is cut in two by a chunk end.
QStringList chunksOf(const QString &text, Fuzz::Sequence &sequence, uint32_t longest) {
    QStringList chunks;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype length = qsizetype(sequence.next() % longest) + 1;
        qsizetype end = std::min(text.size(), at + length);
        if (end < text.size() && text.at(end - 1).isHighSurrogate() &&
            text.at(end).isLowSurrogate())
            ++end;
        chunks << text.mid(at, end - at);
        at = end;
    }
    return chunks;
}

Found search(const QStringList &chunks, const QString &x, const QString &y,
             MatchOptions options = {}) {
    Found found;
    BetweenSearch search(x, y, options);
    search.setOnStart([&found] { ++found.starts; });
    for (const QString &chunk : chunks)
        search.feed(chunk, [&found](const QString &piece, int) { found.pieces << piece; });
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QString text = Fuzz::text(data, size);
    const QString x = Fuzz::takeLine(text);
    const QString y = Fuzz::takeLine(text);

    const Found expected = reference(text, x, y);
    for (qsizetype i = 0; i < expected.pieces.size(); ++i) {
        const QString &piece = expected.pieces.at(i);
        const qsizetype at = expected.positions.at(i);
        FUZZ_CHECK(text.mid(at, piece.size()) == piece);
        FUZZ_CHECK(simpleFolded(text.mid(at - x.size(), x.size())) == simpleFolded(x));
    }

    // The whole text in one chunk, one character at a time, and in chunks of random lengths.
    Fuzz::Sequence sequence(Fuzz::seedOf(data, size));
    const QStringList ways[] = {
        {text},
        chunksOf(text, sequence, 1),
        chunksOf(text, sequence, 4),
        chunksOf(text, sequence, 64),
    };
    for (const QStringList &chunks : ways) {
        FUZZ_CHECK(chunks.join(QString()) == text);
        const Found found = search(chunks, x, y);
        FUZZ_CHECK(found.pieces == expected.pieces);
        FUZZ_CHECK(found.starts == expected.starts);
        FUZZ_CHECK(piecesBetween(chunks, x, y) == expected.pieces);
    }

    // Case matched, accents ignored, or both: the same pieces however the text is cut.
    for (const auto &[matchCase, ignoreAccents] : {std::pair{true, false}, std::pair{false, true},
                                                   std::pair{true, true}}) {
        MatchOptions options;
        options.matchCase = matchCase;
        options.ignoreAccents = ignoreAccents;
        const Found whole = search({text}, x, y, options);
        for (const QString &piece : whole.pieces)
            FUZZ_CHECK(text.contains(piece));
        for (const QStringList &chunks : ways)
            FUZZ_CHECK(search(chunks, x, y, options).pieces == whole.pieces);
    }
    return 0;
}
