#include "results/replacingfile.h"

#include "base/errorreport.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

ReplacingFile::~ReplacingFile() {
    if (m_open)
        m_file.cancelWriting();
}

namespace {

// A link that another user made in a folder that anyone may write in and only owners may delete
// from (such as /tmp): the kernel itself refuses to follow such links, and so do the saves.
bool isForeignLinkInSharedFolder(const QString &path) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat link {};
    if (::lstat(encoded.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
        return false;
    struct stat folder {};
    const QByteArray parent = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::stat(parent.constData(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return shared && link.st_uid != ::geteuid();
}

} // namespace

void ReplacingFile::open() {
    if (isForeignLinkInSharedFolder(m_file.fileName()))
        throw StepError(QStringLiteral("Cannot create the file ") + m_file.fileName() +
                        QStringLiteral(": it is a link that another user made in a shared "
                                       "folder. Remove it or choose another name."));
    if (!m_file.open(QIODevice::WriteOnly))
        throw StepError(QStringLiteral("Cannot create the file ") + m_file.fileName() +
                        QStringLiteral(": ") + m_file.errorString());
    m_open = true;
}

void ReplacingFile::write(const QString &text) {
    if (!m_open)
        return;
    m_pending += text.toUtf8();
    if (m_pending.size() >= ChunkBytes)
        writePending();
}

bool ReplacingFile::commit() {
    if (!m_open)
        return false;
    writePending();
    m_open = false;
    if (!m_file.commit())
        throw StepError(QStringLiteral("Cannot write the file ") + m_file.fileName() +
                        QStringLiteral(": ") + m_file.errorString());
    return true;
}

void ReplacingFile::writePending() {
    // A full disk may first show as a short write without an error; writing the rest then
    // fails with the reason.
    qsizetype done = 0;
    while (done < m_pending.size()) {
        const qint64 written = m_file.write(m_pending.constData() + done, m_pending.size() - done);
        if (written <= 0)
            fail(m_file.errorString());
        done += qsizetype(written);
    }
    m_pending.clear();
    if (!m_file.flush())
        fail(m_file.errorString());
}

void ReplacingFile::fail(const QString &reason) {
    m_pending.clear();
    m_file.cancelWriting();
    m_file.commit(); // discards the unfinished copy
    m_open = false;
    throw StepError(QStringLiteral("Cannot write the file ") + m_file.fileName() +
                    QStringLiteral(": ") + reason);
}
