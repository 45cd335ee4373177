/*
 * Draws the progress line on standard error. fileBegun starts the clock and the redraw timer on
 * the first file, and addRows adds to the row count. Each timer tick redraws the line in place,
 * but only when its text changed. hide clears the line before other output, and finish stops the
 * timer and disables any further drawing.
 */
#include "cli/progressline.h"

namespace {
// Often enough to look alive, seldom enough to cost nothing.
constexpr int RedrawMilliseconds = 200;
// Erases from the cursor to the end of the line.
const QString EraseLine = QStringLiteral("\x1b[K");
} // namespace

ProgressLine::ProgressLine(QTextStream &err, bool enabled, QObject *parent)
    : QObject(parent), m_err(err), m_enabled(enabled) {
    m_timer.setInterval(RedrawMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &ProgressLine::draw);
}

QString ProgressLine::text(int done, int count, qint64 rows, qint64 milliseconds) {
    const qint64 seconds = milliseconds / 1000;
    // Hours appear only from one hour on: 3725 seconds read 1:02:05, while 125 seconds read 2:05.
    const QString elapsed =
        seconds >= 3600
            ? QStringLiteral("%1:%2:%3")
                  .arg(seconds / 3600)
                  .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                  .arg(seconds % 60, 2, 10, QLatin1Char('0'))
            : QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 of %2 files, %3 rows, %4")
        .arg(done)
        .arg(count)
        .arg(rows)
        .arg(elapsed);
}

void ProgressLine::fileBegun(int position, int count) {
    if (!m_enabled)
        return;
    m_done = position - 1;
    m_count = count;
    // Only the first call starts the clock and the timer; later calls just update the counts that
    // the next tick shows.
    if (!m_clock.isValid()) {
        m_clock.start();
        m_timer.start();
        draw();
    }
}

void ProgressLine::addRows(qint64 rows) {
    m_rows += rows;
}

void ProgressLine::draw() {
    if (!m_enabled)
        return;
    const QString line = text(m_done, m_count, m_rows, m_clock.elapsed());
    // An unchanged line is not rewritten, so ticks while nothing moves write nothing.
    if (m_shown && line == m_drawn)
        return;
    m_err << QLatin1Char('\r') << line << EraseLine;
    m_err.flush();
    m_drawn = line;
    m_shown = true;
}

void ProgressLine::hide() {
    if (!m_shown)
        return;
    m_err << QLatin1Char('\r') << EraseLine;
    m_err.flush();
    m_shown = false;
}

void ProgressLine::finish() {
    m_timer.stop();
    hide();
    // Disabled after clearing, so a later fileBegun or a tick already queued draws nothing.
    m_enabled = false;
}
