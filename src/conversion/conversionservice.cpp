#include "conversion/conversionservice.h"

#include <QThread>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <csignal>

int ConversionService::defaultParallelism() {
    return std::clamp(QThread::idealThreadCount(), 1, MaxParallelism);
}

std::optional<ConversionFailure> ConversionService::take(quint64 ticket) {
    const auto found = m_done.constFind(ticket);
    if (found == m_done.cend())
        return std::nullopt;
    const ConversionFailure end = found.value();
    m_done.erase(found);
    return end;
}

void ConversionService::complete(quint64 ticket, ConversionFailure end) {
    m_done.insert(ticket, end);
    Q_EMIT finished(ticket);
}

void ConversionService::forget(quint64 ticket) {
    m_done.remove(ticket);
}

void ConversionService::limitChild(QProcess &process) const {
#ifdef TESSALINE_ADDRESS_SANITIZER
    const rlim_t bytes = 0;
#else
    const rlim_t bytes = rlim_t(m_memoryLimitMegabytes) * 1024 * 1024;
#endif
    process.setChildProcessModifier([bytes] {
        // Only async-signal-safe calls here: the child has just forked.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (bytes > 0) {
            const struct rlimit limit = {bytes, bytes};
            ::setrlimit(RLIMIT_AS, &limit);
        }
    });
}
