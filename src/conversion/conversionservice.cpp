/*
 * Holds the bookkeeping every conversion service shares. Subclasses number tickets with newTicket
 * and record each end with complete, which stores it and emits finished; the holder then collects
 * it once with take or drops it with forget. It also fingerprints a program file and limits each
 * converter process before it runs.
 */
#include "conversion/conversionservice.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

quint64 ConversionService::startPagePicture(const PagePictureRequest &request,
                                            const QString &imagePath, const QString &wordsPath) {
    // It ends at once as NotStarted. finished is emitted inside this call, before the caller has
    // the ticket, and the end waits in m_done for take().
    Q_UNUSED(request)
    Q_UNUSED(imagePath)
    Q_UNUSED(wordsPath)
    const quint64 ticket = newTicket();
    complete(ticket, ConversionFailure::NotStarted);
    return ticket;
}

QByteArray programIdentity(const QString &path) {
    // A name with a slash is used as given, and a bare one is looked up on the PATH.
    // canonicalFilePath resolves links and gives empty when nothing is there.
    const QString found =
        path.contains(QLatin1Char('/')) ? path : QStandardPaths::findExecutable(path);
    const QString resolved = found.isEmpty() ? QString() : QFileInfo(found).canonicalFilePath();
    if (resolved.isEmpty())
        return {};
    const QByteArray name = QFile::encodeName(resolved);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    // Each stat field is appended after a NUL byte, so a changed size or time gives a different
    // identity for the same path.
    QByteArray identity = name;
    for (const qint64 field : {qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size),
                               qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec),
                               qint64(info.st_ctim.tv_sec), qint64(info.st_ctim.tv_nsec)})
        identity += '\0' + QByteArray::number(field);
    return identity;
}

int ConversionService::defaultParallelism() {
    // 128 cores still give 64 workers, and a count below 1 gives 1.
    return std::clamp(QThread::idealThreadCount(), 1, MaxParallelism);
}

std::optional<ConversionFailure> ConversionService::take(quint64 ticket) {
    const auto found = m_done.constFind(ticket);
    if (found == m_done.cend())
        return std::nullopt;
    const ConversionFailure end = found.value();
    // A second take of the same ticket returns nullopt, just as for one still running.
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
    // The cast comes before multiplying, so large megabyte counts do not overflow int: 1024 MB
    // gives 1073741824 bytes.
    const rlim_t bytes = rlim_t(m_memoryLimitMegabytes) * 1024 * 1024;
#endif
    process.setChildProcessModifier([bytes] {
        // Only async-signal-safe calls here: the child has just forked.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (bytes > 0) {
            // Soft and hard limits are equal, so the converter cannot raise its own limit.
            const struct rlimit limit = {bytes, bytes};
            ::setrlimit(RLIMIT_AS, &limit);
        }
    });
}
