#include "engine/linescan.h"

#include "base/textmatching.h"

#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

constexpr char FormFeed = '\f';
constexpr char LineFeed = '\n';
constexpr QByteArrayView Bom("\xEF\xBB\xBF", 3);

bool isAsciiLetter(uchar byte) {
    const uchar lower = byte | 0x20;
    return lower >= 'a' && lower <= 'z';
}

// How often a byte turns up in a text, roughly, per mille: a pattern is looked for by its least
// common byte, so that the search for it seldom stops for nothing.
int commonness(uchar byte) {
    static constexpr int letters[26] = {65, 12, 28, 35, 100, 20, 18, 40, 60, 2,  7, 35, 22,
                                        58, 60, 18, 1,  55,  55, 70, 25, 9,  14, 2, 14, 1};
    if (byte >= 'a' && byte <= 'z')
        return letters[byte - 'a'];
    if (byte >= 'A' && byte <= 'Z')
        return letters[byte - 'A'] / 8 + 2;
    if (byte == ' ')
        return 170;
    if ((byte >= '0' && byte <= '9') || byte == '.' || byte == ',')
        return 12;
    if (byte < 0x20 && byte != '\t')
        return 1;
    return byte < 0x80 ? 4 : 8;
}

const char *findByte(const char *from, const char *end, char byte) {
    const void *found = std::memchr(from, byte, size_t(end - from));
    return found ? static_cast<const char *>(found) : end;
}

qsizetype countBytes(const char *from, const char *end, char byte) {
    qsizetype count = 0;
    for (from = findByte(from, end, byte); from != end; from = findByte(from + 1, end, byte))
        ++count;
    return count;
}

// The first byte beyond ASCII, eight bytes at a time.
const char *findBeyondAscii(const char *from, const char *end) {
    while (end - from >= 8) {
        std::uint64_t word;
        std::memcpy(&word, from, sizeof word);
        if (word & 0x8080808080808080u)
            break;
        from += 8;
    }
    while (from != end && uchar(*from) < 0x80)
        ++from;
    return from;
}

// Where the line that holds at begins, looking back no further than from.
const char *lineStart(const char *from, const char *at) {
    while (at != from && at[-1] != LineFeed)
        --at;
    return at;
}

QString longestAsciiRun(const QString &text) {
    qsizetype best = 0;
    qsizetype bestLength = 0;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = at;
        while (end < text.size() && text.at(end).unicode() < 0x80)
            ++end;
        if (end - at > bestLength) {
            best = at;
            bestLength = end - at;
        }
        at = end + 1;
    }
    return text.mid(best, bestLength);
}

// The line as forEachLine() gives it, from its bytes without the LF. forEachLine() decodes the
// whole text with one decoder, and this agrees with it at the seams: a BOM is dropped at the
// text's start only (QString::fromUtf8 drops one at the start of any line), a character cut
// short by an LF gives what fromUtf8 gives, and as that decoder is never flushed, a character
// cut short by the text's end is dropped, not replaced; a last line that is nothing else makes no
// line at all (false).
bool decodeLine(QByteArrayView bytes, bool terminated, bool textStart, QString &line) {
    if (terminated) {
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        if (!textStart && bytes.startsWith(Bom))
            line = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                            QStringDecoder::Flag::Stateless)
                       .decode(bytes);
        else
            line = QString::fromUtf8(bytes);
        return true;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, textStart
                                                     ? QStringDecoder::Flag::Default
                                                     : QStringDecoder::Flag::ConvertInitialBom);
    line = decoder.decode(bytes);
    if (line.isEmpty())
        return false;
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return true;
}

} // namespace

// Finds, in one piece, the bytes that let their lines through: each pattern by its key byte with
// memchr, then checked whole. Every search remembers what it found, so that each byte of the
// piece is looked at about once per search however many lines are taken on the way.
class LineSieve::Scanner {
public:
    Scanner(const LineSieve &sieve, const char *end) : m_sieve(sieve), m_end(end) {
        m_searches.reserve(sieve.m_patterns.size());
        for (const Pattern &pattern : sieve.m_patterns) {
            Search search;
            search.pattern = &pattern;
            const uchar key = uchar(pattern.bytes.at(pattern.key));
            search.variants[0] = key;
            if (pattern.caseless && isAsciiLetter(key)) {
                search.variants[1] = key ^ 0x20;
                search.variantCount = 2;
            }
            m_searches.push_back(search);
        }
    }

    // The first byte from from on that lets its line through; the end when none does. from may
    // not go back from one call to the next.
    const char *next(const char *from) {
        if (m_sieve.m_all)
            return from;
        const char *first = m_end;
        if (m_sieve.m_formFeeds) {
            if (!m_feedAt || m_feedAt < from)
                m_feedAt = findByte(from, m_end, FormFeed);
            first = std::min(first, m_feedAt);
        }
        if (m_sieve.m_beyondAscii) {
            if (!m_beyondAt || m_beyondAt < from)
                m_beyondAt = findBeyondAscii(from, m_end);
            first = std::min(first, m_beyondAt);
        }
        for (Search &search : m_searches)
            first = std::min(first, find(search, from));
        return first;
    }

private:
    struct Search {
        const Pattern *pattern = nullptr;
        uchar variants[2] = {0, 0};
        int variantCount = 1;
        const char *keyAt[2] = {nullptr, nullptr}; // the next of each variant found so far
        const char *at = nullptr;                  // the next occurrence found so far
    };

    static bool matchesAt(const Pattern &pattern, const char *at) {
        const qsizetype length = pattern.bytes.size();
        if (!pattern.caseless)
            return std::memcmp(at, pattern.bytes.constData(), size_t(length)) == 0;
        for (qsizetype i = 0; i < length; ++i) {
            const uchar byte = uchar(at[i]);
            const uchar wanted = uchar(pattern.bytes.at(i)); // ASCII letters in lower case
            if (byte != wanted && !(isAsciiLetter(wanted) && (byte | 0x20) == wanted))
                return false;
        }
        return true;
    }

    const char *find(Search &search, const char *from) {
        if (search.at && search.at >= from)
            return search.at;
        const Pattern &pattern = *search.pattern;
        const qsizetype length = pattern.bytes.size();
        for (;;) {
            if (m_end - from < length)
                return search.at = m_end;
            const char *keyFrom = from + pattern.key;
            const char *key = m_end;
            for (int i = 0; i < search.variantCount; ++i) {
                const char *&at = search.keyAt[i];
                if (!at || at < keyFrom)
                    at = findByte(keyFrom, m_end, char(search.variants[i]));
                key = std::min(key, at);
            }
            if (key == m_end)
                return search.at = m_end;
            const char *start = key - pattern.key;
            if (m_end - start >= length && matchesAt(pattern, start))
                return search.at = start;
            from = start + 1;
        }
    }

    const LineSieve &m_sieve;
    const char *m_end;
    std::vector<Search> m_searches;
    const char *m_feedAt = nullptr;
    const char *m_beyondAt = nullptr;
};

LineSieve::LineSieve(const TextMatcher &matcher, bool formFeedsRemoved) {
    const MatchOptions &options = matcher.options();
    const QString &needle = matcher.needle();
    // A regular expression may match anything and an empty text is in every line. Half a
    // character outside the BMP may match in a line that holds the whole one, and a line ends at
    // LF: these rare texts are simply tested in every line.
    if (options.regularExpression || !matcher.problem().isEmpty() || needle.isEmpty() ||
        !QStringView(needle).isValidUtf16() || needle.contains(QLatin1Char('\n')))
        return;
    m_all = false;
    // A match may span a removed form feed.
    m_formFeeds = formFeedsRemoved;
    const bool caseFold = !options.matchCase;
    // With case matched, a line holds the text's own bytes; but a replacement character in a
    // line may stand for bytes that are not UTF-8.
    if (!options.ignoreAccents && !caseFold && !needle.contains(QChar::ReplacementCharacter)) {
        addPattern(needle.toUtf8(), false);
        return;
    }
    // Otherwise a line's ASCII characters are its ASCII bytes: ASCII folds into ASCII alone, and
    // any character that comes from bytes that are not UTF-8 is beyond it.
    const QString run = longestAsciiRun(needle);
    if (options.ignoreAccents) {
        // A line of ASCII alone folds to itself, letters in lower case: others may hold the text
        // in another guise ("ﬁ" is "fi").
        m_beyondAscii = true;
        if (!run.isEmpty())
            addPattern(run.toLatin1(), caseFold);
        return;
    }
    if (run.isEmpty()) {
        // Nothing folds into a character beyond ASCII from ASCII.
        m_beyondAscii = true;
        return;
    }
    addPattern(run.toLatin1(), caseFold);
    if (caseFold) {
        for (const char32_t code : foldingIntoAscii()) {
            if (run.contains(QChar(char16_t(simpleFoldedCharacter(code)))))
                addPattern(QString::fromUcs4(&code, 1).toUtf8(), false);
        }
    }
}

LineSieve LineSieve::none() {
    LineSieve sieve;
    sieve.m_all = false;
    return sieve;
}

void LineSieve::unite(const LineSieve &other) {
    if (m_all)
        return;
    if (other.m_all) {
        *this = LineSieve();
        return;
    }
    m_formFeeds = m_formFeeds || other.m_formFeeds;
    m_beyondAscii = m_beyondAscii || other.m_beyondAscii;
    for (const Pattern &pattern : other.m_patterns)
        addPattern(pattern.bytes, pattern.caseless);
}

void LineSieve::addPattern(const QByteArray &bytes, bool caseless) {
    Pattern pattern{caseless ? bytes.toLower() : bytes, caseless, 0};
    for (const Pattern &known : m_patterns) {
        if (known.bytes == pattern.bytes && known.caseless == pattern.caseless)
            return;
    }
    int least = INT_MAX;
    for (qsizetype i = 0; i < pattern.bytes.size(); ++i) {
        const uchar byte = uchar(pattern.bytes.at(i));
        const int cost = caseless && isAsciiLetter(byte)
                             ? commonness(byte) + commonness(byte ^ 0x20)
                             : commonness(byte);
        if (cost < least) {
            least = cost;
            pattern.key = i;
        }
    }
    m_patterns.push_back(std::move(pattern));
}

void scanLines(QByteArrayView piece, ExtractionMode::LinePosition &position, const LineSieve &sieve,
               const LineSink &candidate, const LineSink &ruledOut) {
    if (piece.isEmpty())
        return;
    const char *const begin = piece.data();
    const char *const end = begin + piece.size();
    const char *at = begin;
    // Hands the line from at to stop (its LF, or the end) to sink, with its page, and moves past
    // it. The page is PageCounter's: the form feeds before the line and those that begin it.
    const auto take = [&](const char *stop, const LineSink &sink) {
        const bool textStart = position.atTextStart && at == begin;
        const char *first = at;
        if (textStart && QByteArrayView(at, stop - at).startsWith(Bom))
            first += Bom.size();
        const char *other = first;
        while (other != stop && *other == FormFeed)
            ++other;
        const qint64 page = position.feeds + (other - first) + 1;
        position.feeds += (other - first) + countBytes(other, stop, FormFeed);
        QString line;
        if (decodeLine(QByteArrayView(at, stop - at), stop != end, textStart, line))
            sink(line, int(page));
        at = stop == end ? end : stop + 1;
    };
    LineSieve::Scanner scanner(sieve, end);
    while (at != end) {
        const char *hit = scanner.next(at);
        if (hit != at) {
            // The lines before the one that holds hit are ruled out.
            const char *start = hit == end ? end : lineStart(at, hit);
            if (ruledOut) {
                while (at != start)
                    take(findByte(at, end, LineFeed), ruledOut);
            } else {
                // The scanner stops at every form feed when the sieve lets their lines through.
                if (!sieve.m_formFeeds)
                    position.feeds += countBytes(at, start, FormFeed);
                at = start;
            }
            if (at == end)
                break;
        }
        take(findByte(hit, end, LineFeed), candidate);
    }
    position.atTextStart = false;
}

const std::vector<char32_t> &foldingIntoAscii() {
    static const std::vector<char32_t> codes = [] {
        std::vector<char32_t> found;
        for (char32_t code = 0x80; code <= QChar::LastValidCodePoint; ++code) {
            if (!QChar::isSurrogate(code) && simpleFoldedCharacter(code) < 0x80)
                found.push_back(code);
        }
        return found;
    }();
    return codes;
}
