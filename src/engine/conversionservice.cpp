/*
 * Keeps each finished conversion's exit code under its ticket until take claims it once. complete
 * records the code before emitting finished, so a waiter that calls take on the signal finds it.
 */
#include "engine/conversionservice.h"

#include <QThread>

int ConversionService::defaultParallelism() {
    // Never less than 1, whatever the thread count reports.
    return std::clamp(QThread::idealThreadCount(), 1, MaxParallelism);
}

std::optional<int> ConversionService::take(quint64 ticket) {
    const auto found = m_done.constFind(ticket);
    if (found == m_done.cend())
        return std::nullopt;
    const int exitCode = found.value();
    m_done.erase(found);
    return exitCode;
}

void ConversionService::complete(quint64 ticket, int exitCode) {
    m_done.insert(ticket, exitCode);
    Q_EMIT finished(ticket);
}

void ConversionService::forget(quint64 ticket) {
    m_done.remove(ticket);
}
