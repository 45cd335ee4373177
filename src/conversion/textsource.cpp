#include "conversion/textsource.h"

#include "base/errorreport.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {
constexpr qint64 BlockBytes = 1 << 20;
} // namespace

OpenTextFile::~OpenTextFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void readTextBytes(const TextSource &text, const std::function<bool(QByteArrayView)> &block) {
    if (text.isInMemory()) {
        const QByteArray &bytes = text.bytes();
        for (qsizetype at = 0; at < bytes.size(); at += BlockBytes) {
            if (!block(QByteArrayView(bytes.constData() + at,
                                      std::min<qsizetype>(BlockBytes, bytes.size() - at))))
                return;
        }
        return;
    }
    if (const std::shared_ptr<const OpenTextFile> &file = text.openFile()) {
        QByteArray bytes(qsizetype(std::min(BlockBytes, file->length())), Qt::Uninitialized);
        for (qint64 at = 0; at < file->length();) {
            const ssize_t got =
                ::pread(file->fd(), bytes.data(), size_t(std::min(BlockBytes, file->length() - at)),
                        off_t(file->offset() + at));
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
    while (!file.atEnd()) {
        const QByteArray bytes = file.read(BlockBytes);
        if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
            throw StepError(file.errorString());
        if (bytes.isEmpty())
            break;
        if (!block(bytes))
            return;
    }
}
