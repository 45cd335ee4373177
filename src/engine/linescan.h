#pragma once

#include "engine/extractionmode.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

class TextMatcher;

// Which lines of a UTF-8 text may hold a search text, told from their bytes before any is
// decoded. A line is ruled out only when that is certain: no line it rules out, decoded and
// prepared as the matcher prepares lines, holds the search text. Immutable once built, so one
// sieve serves many threads.
class LineSieve {
public:
    // Lets every line through.
    LineSieve() = default;
    // Lets through the lines that may hold matcher's text. formFeedsRemoved: the line is matched
    // with its form feeds removed, so that a match may span one.
    LineSieve(const TextMatcher &matcher, bool formFeedsRemoved);
    // Lets no line through; unite() adds to it.
    static LineSieve none();

    // Also lets through what other lets through.
    void unite(const LineSieve &other);
    bool letsAllThrough() const { return m_all; }

private:
    class Scanner;
    friend void scanLines(QByteArrayView, ExtractionMode::LinePosition &, const LineSieve &,
                          const std::function<void(const QString &, int)> &,
                          const std::function<void(const QString &, int)> &);

    // A run of bytes a line must hold; caseless: ASCII letters match either case.
    struct Pattern {
        QByteArray bytes;
        bool caseless = false;
        qsizetype key = 0; // the byte looked for first: the one least likely in a text
    };
    void addPattern(const QByteArray &bytes, bool caseless);

    bool m_all = true;
    bool m_formFeeds = false;   // lines holding a form feed
    bool m_beyondAscii = false; // lines holding a byte beyond ASCII
    std::vector<Pattern> m_patterns;
};

// A decoded line and the page (from 1) on which it begins.
using LineSink = std::function<void(const QString &line, int page)>;

// Reads a piece of UTF-8 text made of whole lines as forEachLine() reads a text and follows its
// pages as PageCounter does; position says where the piece begins and is advanced past it. The
// lines the sieve lets through go to candidate, decoded; the others to ruledOut when it is set,
// and otherwise they are passed over with no work but counting their form feeds. Lines that are
// not the text's last are LF-terminated; a piece that does not end with LF ends the text.
void scanLines(QByteArrayView piece, ExtractionMode::LinePosition &position, const LineSieve &sieve,
               const LineSink &candidate, const LineSink &ruledOut = {});

// The characters beyond ASCII that simpleFoldedCharacter() folds into ASCII (U+212A KELVIN SIGN
// folds to "k", "İ" to "i"): a line holding one may match an ASCII search text with letter case
// ignored.
const std::vector<char32_t> &foldingIntoAscii();
