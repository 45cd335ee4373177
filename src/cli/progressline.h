#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTextStream>
#include <QTimer>

// How a run goes, on one line of a terminal's standard error: files done of all, rows so far and
// the time taken, redrawn in place after a carriage return and cleared when the run ends. Shows
// nothing when not enabled (standard error is no terminal, or --quiet).
class ProgressLine final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressLine)

public:
    ProgressLine(QTextStream &err, bool enabled, QObject *parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    // Reading file position (from 1) of count begins: the files before it are done.
    void fileBegun(int position, int count);
    void addRows(qint64 rows);
    // Clears the line until its next redraw, before something else is written to the terminal.
    void hide();
    // Clears the line for good.
    void finish();

    // The line as it reads, without its carriage return and erasing.
    static QString text(int done, int count, qint64 rows, qint64 milliseconds);

private:
    void draw();

    QTextStream &m_err;
    bool m_enabled;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_done = 0;
    int m_count = 0;
    qint64 m_rows = 0;
    bool m_shown = false;
    QString m_drawn;
};
