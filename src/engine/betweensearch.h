#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Finds every piece of text between a start text X and an end text Y, case ignored. Each
// occurrence of X starts its own search for the first Y after it, and the next X is looked for
// right after the previous X (not after its Y), so a Y may close several pieces.
//
// The text comes in chunks. What follows an X still waiting for its Y, or a possible beginning
// of X at a chunk's end, is kept for the next chunk, so a pair that straddles a chunk end is
// found as if the text were one.
class BetweenSearch final {
public:
    using Found = std::function<void(const QString &piece)>;

    // An empty start or end text finds nothing.
    BetweenSearch(const QString &start, const QString &end);

    // Called for every occurrence of X as the search reaches it.
    void setOnStart(std::function<void()> onStart) { m_onStart = std::move(onStart); }

    // Searches the next chunk; reports the pieces (without X and Y) in the order of their X.
    void feed(const QString &chunk, const Found &found);

private:
    void discardBefore(qsizetype position);

    QString m_start; // lowered
    QString m_end;   // lowered
    std::function<void()> m_onStart;
    QString m_text;            // what is kept of the text, as it is
    QString m_lower;           // the same, lowered
    qsizetype m_from = 0;      // where the next X is looked for
    qsizetype m_open = -1;     // an X still waiting for its Y
    qsizetype m_endFrom = 0;   // where the search for the open X's Y goes on
    qsizetype m_knownEnd = -1; // the last Y found: no other Y lies between its search and it
};

// Every piece of a text given in chunks.
QStringList piecesBetween(const QStringList &chunks, const QString &start, const QString &end);
