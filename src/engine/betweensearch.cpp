/*
 * Finds the pieces between a start text X and an end text Y in text fed chunk by chunk. The
 * constructor picks a folding and folds X and Y once. append folds each chunk into m_search and
 * keeps the raw text in m_text; with accent folding, m_origins maps each searched unit back to
 * m_text. feed alternates between looking for X from m_from and for its Y from m_endFrom, then
 * reports the raw piece. discardBefore trims both buffers and shifts every kept position, while
 * pageAt counts form feeds before they are cut so page numbers stay right.
 */
#include "engine/betweensearch.h"

#include <algorithm>

BetweenSearch::BetweenSearch(const QString &start, const QString &end, MatchOptions options)
    : m_caseFold(!options.matchCase) {
    // Ignoring accents wins over matching case; with neither option set, the default Simple
    // folding applies.
    if (options.ignoreAccents)
        m_folding = Folding::Accents;
    else if (options.matchCase)
        m_folding = Folding::None;
    switch (m_folding) {
    case Folding::Simple:
        m_start = simpleFolded(start);
        m_end = simpleFolded(end);
        break;
    case Folding::None:
        m_start = start;
        m_end = end;
        break;
    case Folding::Accents:
        m_start = accentFolded(start, m_caseFold);
        m_end = accentFolded(end, m_caseFold);
        break;
    }
}

void BetweenSearch::append(const QString &chunk) {
    QString text = chunk;
    // A high surrogate held back from the previous chunk goes in front of this one.
    if (!m_heldBack.isNull()) {
        text.prepend(m_heldBack);
        m_heldBack = QChar();
    }
    // A surrogate pair cut by the chunk's end is folded whole, with the next chunk.
    if (m_folding == Folding::Accents && !text.isEmpty() && text.back().isHighSurrogate()) {
        m_heldBack = text.back();
        text.chop(1);
    }
    switch (m_folding) {
    case Folding::Simple:
        m_search += simpleFolded(text);
        break;
    case Folding::None:
        m_search += text;
        break;
    case Folding::Accents: {
        // accentFolded gives origins relative to text, so they are shifted by the kept length read
        // before m_text grows below.
        const size_t first = m_origins.size();
        m_search += accentFolded(text, m_caseFold, &m_origins);
        const qsizetype offset = m_text.size();
        for (size_t i = first; i < m_origins.size(); ++i)
            m_origins[i] += offset;
        break;
    }
    }
    m_text += text;
}

qsizetype BetweenSearch::textPosition(qsizetype searched) const {
    if (m_folding != Folding::Accents)
        return searched;
    // A searched position past the last unit, such as one equal to m_search.size(), maps to the
    // end of the kept text.
    return searched < qsizetype(m_origins.size()) ? m_origins[size_t(searched)] : m_text.size();
}

int BetweenSearch::pageAt(qsizetype textPosition) {
    // Only the not yet counted stretch is scanned, so each form feed is counted once; for example,
    // "a\fb" with textPosition 3 gives page 2.
    if (textPosition > m_counted) {
        m_feeds +=
            int(QStringView(m_text).mid(m_counted, textPosition - m_counted).count(QChar(12)));
        m_counted = textPosition;
    }
    return m_feeds + 1;
}

void BetweenSearch::feed(const QString &chunk, const Found &found) {
    if (m_start.isEmpty() || m_end.isEmpty())
        return;
    append(chunk);
    const qsizetype startLength = m_start.size();
    const qsizetype endLength = m_end.size();
    for (;;) {
        if (m_open < 0) {
            const qsizetype at = m_search.indexOf(m_start, m_from);
            if (at < 0) {
                // Only the last characters can still begin an X that the next chunk completes.
                discardBefore(std::max(m_from, m_search.size() - (startLength - 1)));
                return;
            }
            m_open = at;
            m_endFrom = at + startLength;
            if (m_onStart)
                m_onStart();
        }
        qsizetype end = -1;
        // The last Y found is still the first one after an X that opened before it, so it is
        // reused without searching again.
        if (m_knownEnd >= m_endFrom)
            end = m_knownEnd;
        else
            end = m_search.indexOf(m_end, m_endFrom);
        if (end < 0) {
            // The open X and everything after it must survive until its Y arrives.
            m_endFrom = std::max(m_endFrom, m_search.size() - (endLength - 1));
            discardBefore(m_open);
            return;
        }
        m_knownEnd = end;
        const qsizetype after = m_open + startLength;
        const qsizetype pieceStart = textPosition(after);
        const int page = pageAt(textPosition(m_open));
        found(m_text.mid(pieceStart, textPosition(end) - pieceStart), page);
        // With X "[" and Y "]", the text "[a[b]" gives "a[b" and then "b".
        m_from = after;
        m_open = -1;
    }
}

void BetweenSearch::discardBefore(qsizetype position) {
    // position is in searched form; the matching cut in m_text comes from textPosition.
    if (position <= 0)
        return;
    const qsizetype textCut = textPosition(position);
    // Form feeds in the text about to go are counted first.
    pageAt(textCut);
    m_counted -= textCut;
    m_text.remove(0, textCut);
    m_search.remove(0, position);
    if (m_folding == Folding::Accents) {
        m_origins.erase(m_origins.begin(), m_origins.begin() + position);
        for (qsizetype &origin : m_origins)
            origin -= textCut;
    }
    m_from = std::max<qsizetype>(0, m_from - position);
    m_endFrom = std::max<qsizetype>(0, m_endFrom - position);
    if (m_open >= 0)
        m_open -= position;
    // A known Y that is cut away is forgotten.
    m_knownEnd = m_knownEnd >= position ? m_knownEnd - position : -1;
}

QStringList piecesBetween(const QStringList &chunks, const QString &start, const QString &end,
                          MatchOptions options) {
    QStringList pieces;
    BetweenSearch search(start, end, options);
    for (const QString &chunk : chunks)
        search.feed(chunk, [&pieces](const QString &piece, int) { pieces << piece; });
    return pieces;
}
