/*
 * Extracts text line by line for the filter modes. Form feeds end pages, so a line's page comes
 * from the feeds counted before it, and the feeds are removed before the line is tested. A whole
 * text is read through forEachLine. A piece of bytes goes through scanLines, where a byte test may
 * settle a line without decoding it. Both paths skip empty lines.
 */
#include "engine/extractionmode.h"

#include "base/errorreport.h"
#include "base/legacynames.h"
#include "engine/linescan.h"
#include "engine/textfiles.h"

QString withoutFormFeeds(const QString &line) {
    // A line with no form feed is returned as it is, without a copy.
    if (!line.contains(QChar(12)))
        return line;
    QString stripped = line;
    stripped.remove(QChar(12));
    return stripped;
}

int PageCounter::pageOf(const QString &line) {
    if (!line.contains(QChar(12)))
        return m_feedsBefore + 1;
    int leading = 0;
    while (leading < line.size() && line.at(leading) == QChar(12))
        ++leading;
    // Example: after 2 feeds, a line of two leading feeds, text and one trailing feed gets page
    // 2+2+1=5, and the count becomes 5, so the next line is on page 6.
    const int page = m_feedsBefore + leading + 1;
    m_feedsBefore += leading + int(QStringView(line).mid(leading).count(QChar(12)));
    return page;
}

void ExtractionMode::extractLines(QByteArrayView piece, LinePosition &position,
                                  const Emit &emit) const {
    Q_UNUSED(piece);
    Q_UNUSED(position);
    Q_UNUSED(emit);
}

std::optional<ReadError> LineFilterMode::extract(const TextSource &text, const Emit &emit,
                                                 const StopFlag *stop) const {
    PageCounter pages;
    return forEachLine(
        text,
        [&](const QString &line) {
            const int page = pages.pageOf(line);
            const QString stored = withoutFormFeeds(line);
            if (!stored.isEmpty() && accepts(stored))
                emit(stored, page);
            return true;
        },
        stop);
}

void LineFilterMode::extractLines(QByteArrayView piece, LinePosition &position,
                                  const Emit &emit) const {
    const ByteTest test = byteTest();
    const LineSink tested = [&](const QString &line, int page) {
        const QString stored = withoutFormFeeds(line);
        if (!stored.isEmpty() && accepts(stored))
            emit(stored, page);
    };
    LineSink untested;
    // Lines the sieve rules out are taken without accepts() but still lose their form feeds and
    // are skipped when empty.
    if (test.ruledOutAccepted) {
        untested = [&](const QString &line, int page) {
            const QString stored = withoutFormFeeds(line);
            if (!stored.isEmpty())
                emit(stored, page);
        };
    }
    scanLines(piece, position, test.sieve ? *test.sieve : LineSieve(), tested, untested);
}

QString AllLinesMode::location() const {
    return ErrorReport::location(ObjectNames::MainForm,
                                 ErrorLocations::clickOf(ObjectNames::AllLinesButton));
}
