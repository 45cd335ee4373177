/*
 * Sends pending events to the event loop at most once per interval, or at once through now().
 */
#include "results/eventpump.h"

#include <QCoreApplication>

void EventPump::operator()() {
    // The clock restarts after events are processed, so time spent handling events does not
    // shorten the next interval.
    if (m_clock.elapsed() < IntervalMilliseconds)
        return;
    now();
    m_clock.restart();
}

void EventPump::now() {
    // Without an application instance, nothing happens.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}
