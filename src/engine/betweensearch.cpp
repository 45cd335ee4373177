#include "engine/betweensearch.h"

#include "engine/extractionmode.h"

#include <algorithm>

BetweenSearch::BetweenSearch(const QString &start, const QString &end)
    : m_start(lowerCase(start)), m_end(lowerCase(end)) {}

void BetweenSearch::feed(const QString &chunk, const Found &found) {
    if (m_start.isEmpty() || m_end.isEmpty())
        return;
    m_text += chunk;
    m_lower += lowerCase(chunk);
    const qsizetype startLength = m_start.size();
    const qsizetype endLength = m_end.size();
    for (;;) {
        if (m_open < 0) {
            const qsizetype at = m_lower.indexOf(m_start, m_from);
            if (at < 0) {
                // Only the last characters can still begin an X that the next chunk completes.
                discardBefore(std::max(m_from, m_lower.size() - (startLength - 1)));
                return;
            }
            m_open = at;
            m_endFrom = at + startLength;
            if (m_onStart)
                m_onStart();
        }
        qsizetype end = -1;
        if (m_knownEnd >= m_endFrom)
            end = m_knownEnd;
        else
            end = m_lower.indexOf(m_end, m_endFrom);
        if (end < 0) {
            m_endFrom = std::max(m_endFrom, m_lower.size() - (endLength - 1));
            discardBefore(m_open);
            return;
        }
        m_knownEnd = end;
        const qsizetype after = m_open + startLength;
        found(m_text.mid(after, end - after));
        m_from = after;
        m_open = -1;
    }
}

void BetweenSearch::discardBefore(qsizetype position) {
    if (position <= 0)
        return;
    m_text.remove(0, position);
    m_lower.remove(0, position);
    m_from = std::max<qsizetype>(0, m_from - position);
    m_endFrom = std::max<qsizetype>(0, m_endFrom - position);
    if (m_open >= 0)
        m_open -= position;
    m_knownEnd = m_knownEnd >= position ? m_knownEnd - position : -1;
}

QStringList piecesBetween(const QStringList &chunks, const QString &start, const QString &end) {
    QStringList pieces;
    BetweenSearch search(start, end);
    for (const QString &chunk : chunks)
        search.feed(chunk, [&pieces](const QString &piece) { pieces << piece; });
    return pieces;
}
