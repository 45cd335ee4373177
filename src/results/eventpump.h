#pragma once

#include <QElapsedTimer>

// Lets pending events through during a long loop over the results, so the window repaints and
// answers. Called once per row; it hands control to the event loop at most every few
// milliseconds, which keeps a million-row loop from spending its time in the event loop.
class EventPump final {
public:
    EventPump() { m_clock.start(); }

    void operator()();
    // Lets events through now, whatever the time since the last call.
    static void now();

private:
    static constexpr qint64 IntervalMilliseconds = 15;
    QElapsedTimer m_clock;
};
