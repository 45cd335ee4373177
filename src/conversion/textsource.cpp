/*
 * Reads a converted text in whichever of its three forms it takes: bytes in memory are handed on
 * as views with no copy, a held-open file is read with pread at its own offset, and a file named
 * by path is opened and read from the start. Each form hands the bytes from `from` up to `to` in
 * blocks, in order, until the callback returns false. `textLength` gives the size of each form the
 * same way, without reading any bytes.
 */
#include "conversion/textsource.h"

#include "base/errorreport.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 BlockBytes = 1 << 20;
} // namespace

OpenTextFile::~OpenTextFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// The whole text, from byte 0 to its end, in blocks of 1 MiB.
void readTextBytes(const TextSource &text, const std::function<bool(QByteArrayView)> &block) {
    readTextBytes(text, 0, -1, BlockBytes, block);
}

void readTextBytes(const TextSource &text, qint64 from, qint64 to, qint64 blockBytes,
                   const std::function<bool(QByteArrayView)> &block) {
    // A block size of 0 or less would never advance the loops below; it is raised to 1.
    blockBytes = std::max<qint64>(1, blockBytes);
    if (text.isInMemory()) {
        const QByteArray &bytes = text.bytes();
        // A negative `to` means the end, and a `to` past the end is cut back to it: for 10 bytes,
        // from 4 and to 100 in blocks of 4, the views are bytes 4 to 7, then 8 and 9.
        const qint64 end = to < 0 ? bytes.size() : std::min<qint64>(to, bytes.size());
        for (qint64 at = from; at < end; at += blockBytes) {
            if (!block(QByteArrayView(bytes.constData() + at, std::min(blockBytes, end - at))))
                return;
        }
        return;
    }
    if (const std::shared_ptr<const OpenTextFile> &file = text.openFile()) {
        const qint64 end = to < 0 ? file->length() : std::min(to, file->length());
        // One buffer, the size of the first block, is reused for every block; `from` past `end`
        // gives a size of 0 rather than a negative one.
        QByteArray bytes(qsizetype(std::max<qint64>(0, std::min(blockBytes, end - from))),
                         Qt::Uninitialized);
        for (qint64 at = from; at < end;) {
            // pread leaves the descriptor's file position alone, so holders sharing the same
            // OpenTextFile do not disturb each other's reads.
            const ssize_t got =
                ::pread(file->fd(), bytes.data(), size_t(std::min(blockBytes, end - at)),
                        off_t(file->offset() + at));
            // A read interrupted by a signal is simply tried again at the same place.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw StepError(QString::fromLocal8Bit(std::strerror(errno)));
            // Cut short by someone else: the rows after the cut are missing.
            if (got == 0)
                throw StepError(QStringLiteral("The text kept in the cache ends early."));
            at += got;
            if (!block(QByteArrayView(bytes.constData(), got)))
                return;
        }
        return;
    }
    QFile file(text.path());
    if (!file.open(QIODevice::ReadOnly))
        throw StepError(file.errorString());
    if (from > 0 && !file.seek(from))
        throw StepError(file.errorString());
    // With `to` negative, reading goes on until the file returns nothing, which is its end.
    for (qint64 at = from; to < 0 || at < to;) {
        const qint64 want = to < 0 ? blockBytes : std::min(blockBytes, to - at);
        const QByteArray bytes = file.read(want);
        if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
            throw StepError(file.errorString());
        if (bytes.isEmpty())
            break;
        at += bytes.size();
        if (!block(bytes))
            return;
    }
}

std::optional<qint64> textLength(const TextSource &text) {
    if (text.isInMemory())
        return text.bytes().size();
    if (const std::shared_ptr<const OpenTextFile> &file = text.openFile())
        return file->length();
    // A path that cannot be looked at, or that is not a regular file, has no length.
    struct stat status {};
    if (::stat(QFile::encodeName(text.path()).constData(), &status) != 0 ||
        !S_ISREG(status.st_mode))
        return std::nullopt;
    return qint64(status.st_size);
}
