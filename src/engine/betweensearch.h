#pragma once

#include "base/textmatching.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Finds every piece of text between a start text X and an end text Y, letter case ignored unless
// the options say otherwise. Each occurrence of X starts its own search for the first Y after it,
// and the next X is looked for right after the previous X (not after its Y), so a Y may close
// several pieces.
//
// The text comes in chunks. What follows an X still waiting for its Y, or a possible beginning
// of X at a chunk's end, is kept for the next chunk, so a pair that straddles a chunk end is
// found as if the text were one.
class BetweenSearch final {
public:
    // A piece and the page (from 1; form feeds end pages) on which its X stands.
    using Found = std::function<void(const QString &piece, int page)>;

    // An empty start or end text finds nothing. Of the options, "match case" and "ignore
    // accents" apply; whole words and regular expressions do not.
    BetweenSearch(const QString &start, const QString &end, MatchOptions options = {});

    // Called for every occurrence of X as the search reaches it.
    void setOnStart(std::function<void()> onStart) { m_onStart = std::move(onStart); }

    // Searches the next chunk; reports the pieces (without X and Y) in the order of their X.
    void feed(const QString &chunk, const Found &found);

private:
    enum class Folding { Simple, None, Accents };

    void append(const QString &chunk);
    // The position in the kept text of a position in the searched form.
    qsizetype textPosition(qsizetype searched) const;
    int pageAt(qsizetype textPosition);
    void discardBefore(qsizetype position);

    Folding m_folding = Folding::Simple;
    bool m_caseFold = true;
    QString m_start; // as searched
    QString m_end;   // as searched
    std::function<void()> m_onStart;
    QString m_text;   // what is kept of the text, as it is
    QString m_search; // the same, in the form searched
    // With accents folded, the position in m_text of each unit of m_search.
    std::vector<qsizetype> m_origins;
    QChar m_heldBack;          // a chunk's last unit when it begins a surrogate pair
    qsizetype m_from = 0;      // where the next X is looked for
    qsizetype m_open = -1;     // an X still waiting for its Y
    qsizetype m_endFrom = 0;   // where the search for the open X's Y goes on
    qsizetype m_knownEnd = -1; // the last Y found: no other Y lies between its search and it
    // Form feeds counted in the text up to m_counted (a position in m_text), discarded text
    // included.
    qsizetype m_counted = 0;
    int m_feeds = 0;
};

// Every piece of a text given in chunks.
QStringList piecesBetween(const QStringList &chunks, const QString &start, const QString &end,
                          MatchOptions options = {});
