#include "engine/textcache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bytes of a few stat fields, in a fixed order.
void addNumber(QCryptographicHash &hash, qint64 number) {
    hash.addData(QByteArray::number(number));
    hash.addData(QByteArrayView("\0", 1));
}

// The names this cache gives its texts, and the half-written ones it may leave.
bool isCacheFileName(const QString &name) {
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{64}\\.txt(\\.part-[0-9]+)?$"));
    return pattern.match(name).hasMatch();
}

struct DiskEntry {
    QString path;
    qint64 bytes = 0;
    qint64 usedAt = 0; // nanoseconds since the epoch
};

// The texts in a cache folder: regular files of this user's with the cache's names.
std::vector<DiskEntry> diskEntries(const QString &folder) {
    std::vector<DiskEntry> entries;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!isCacheFileName(name))
            continue;
        const QString path = dir.filePath(name);
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0 ||
            !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
            continue;
        entries.push_back({path, qint64(status.st_size),
                           qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec});
    }
    return entries;
}

// Marks a text in the folder as used now. The file system's own clock may tick only every few
// milliseconds, so two uses in a row could look alike: the marks of this program always rise.
void markUsed(int fd) {
    static qint64 lastMark = 0;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 mark = std::max(qint64(now.tv_sec) * 1000000000 + now.tv_nsec, lastMark + 1);
    lastMark = mark;
    const struct timespec times[2] = {{time_t(mark / 1000000000), long(mark % 1000000000)},
                                      {time_t(mark / 1000000000), long(mark % 1000000000)}};
    ::futimens(fd, times);
}

} // namespace

QString TextCache::defaultDiskFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("Tessaline"));
}

void TextCache::stopUsingDisk() {
    m_diskFolder.clear();
    m_diskBytes = -1;
}

void TextCache::setDiskBudget(qint64 bytes) {
    m_diskBudget = std::max<qint64>(0, bytes);
    if (usesDisk() && diskBytes() > m_diskBudget)
        trimDisk();
}

qint64 TextCache::diskBytes() const {
    if (!usesDisk())
        return 0;
    qint64 total = 0;
    for (const DiskEntry &entry : diskEntries(m_diskFolder))
        total += entry.bytes;
    return total;
}

void TextCache::trimDisk() {
    std::vector<DiskEntry> entries = diskEntries(m_diskFolder);
    qint64 total = 0;
    for (const DiskEntry &entry : entries)
        total += entry.bytes;
    // Down to nine tenths, so that the folder is not counted again at every text stored.
    const qint64 goal = m_diskBudget - m_diskBudget / 10;
    if (total > m_diskBudget) {
        std::sort(entries.begin(), entries.end(),
                  [](const DiskEntry &a, const DiskEntry &b) { return a.usedAt < b.usedAt; });
        for (const DiskEntry &entry : entries) {
            if (total <= goal)
                break;
            if (QFile::remove(entry.path))
                total -= entry.bytes;
        }
    }
    m_diskBytes = total;
}

qint64 TextCache::clearDisk() {
    clear();
    if (!usesDisk())
        return 0;
    qint64 freed = 0;
    for (const DiskEntry &entry : diskEntries(m_diskFolder)) {
        if (QFile::remove(entry.path))
            freed += entry.bytes;
    }
    m_diskBytes = 0;
    return freed;
}

QByteArray TextCache::keyFor(const ConversionRequest &request) {
    const QByteArray path = QFile::encodeName(QFileInfo(request.pdfPath).absoluteFilePath());
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(path);
    hash.addData(QByteArrayView("\0", 1));
    // A file replaced by a copy with the same size and time (cp -p, rsync -t) is another inode
    // or has another change time.
    addNumber(hash, qint64(info.st_dev));
    addNumber(hash, qint64(info.st_ino));
    addNumber(hash, qint64(info.st_size));
    addNumber(hash, qint64(info.st_mtim.tv_sec));
    addNumber(hash, qint64(info.st_mtim.tv_nsec));
    addNumber(hash, qint64(info.st_ctim.tv_sec));
    addNumber(hash, qint64(info.st_ctim.tv_nsec));
    hash.addData(request.firstHundredPages ? QByteArrayView("p100") : QByteArrayView("all"));
    // A text read with OCR is another text than the one without, and than one in another
    // language; the keys of texts without OCR stay as they were.
    if (!request.ocrLanguage.isEmpty())
        hash.addData(QByteArray("\0ocr:", 5) + request.ocrLanguage.toUtf8());
    // The password only as a digest, and never for the disk (see store()).
    hash.addData(QCryptographicHash::hash(request.password.toUtf8(), QCryptographicHash::Sha256));
    return hash.result();
}

bool TextCache::setDiskFolder(const QString &folder) {
    m_diskFolder.clear();
    m_diskProblem.clear();
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    const QFileInfo info(folder);
    if (!info.absoluteDir().exists())
        QDir().mkpath(info.absolutePath());
    // Made here, it is this user's alone; made before, it must be.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        m_diskProblem =
            QStringLiteral("it cannot be made: ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        m_diskProblem = QStringLiteral("it is not a folder");
        return false;
    }
    if (status.st_uid != ::geteuid()) {
        m_diskProblem = QStringLiteral("another user owns it");
        return false;
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        m_diskProblem = QStringLiteral("other users may write in it");
        return false;
    }
    m_diskFolder = QFile::decodeName(path);
    m_diskBytes = -1;
    return true;
}

QString TextCache::diskPathFor(const QByteArray &key) const {
    return QDir(m_diskFolder).filePath(QString::fromLatin1(key.toHex()) + QStringLiteral(".txt"));
}

std::optional<QByteArray> TextCache::readFromDisk(const QByteArray &key) const {
    // No link is followed and nothing but a regular file of this user's is read: a pipe would
    // hold the run, a link could point anywhere.
    const int fd = ::open(QFile::encodeName(diskPathFor(key)).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
        status.st_size > MaxDiskEntry) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray text(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd, text.data() + done, size_t(text.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    // Read now: the last to go when the folder is trimmed.
    if (done == text.size())
        markUsed(fd);
    ::close(fd);
    if (done != text.size())
        return std::nullopt;
    return text;
}

void TextCache::writeToDisk(const QByteArray &key, const QByteArray &text) {
    if (text.size() > MaxDiskEntry || text.size() > m_diskBudget)
        return;
    // Written whole under a fresh name, for this user alone, then renamed into place: a link
    // planted under the final name is replaced, never followed.
    const QByteArray target = QFile::encodeName(diskPathFor(key));
    const QByteArray temporary = target + ".part-" + QByteArray::number(::getpid());
    const int fd =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    qsizetype done = 0;
    bool failed = false;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            failed = true;
            break;
        }
        done += wrote;
    }
    if (!failed)
        markUsed(fd);
    failed = ::close(fd) != 0 || failed;
    if (failed || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return;
    }
    if (m_diskBytes < 0)
        trimDisk(); // counts the folder
    else
        m_diskBytes += text.size();
    if (m_diskBytes > m_diskBudget)
        trimDisk();
}

std::optional<QByteArray> TextCache::find(const QByteArray &key, bool keptOnDisk) {
    if (key.isEmpty())
        return std::nullopt;
    const auto found = m_index.constFind(key);
    if (found != m_index.cend()) {
        m_entries.splice(m_entries.begin(), m_entries, found.value());
        return m_entries.front().text;
    }
    if (m_diskFolder.isEmpty() || !keptOnDisk)
        return std::nullopt;
    return readFromDisk(key);
}

std::optional<QByteArray> TextCache::find(const ConversionRequest &request) {
    return find(keyFor(request), request.password.isEmpty());
}

void TextCache::store(const ConversionRequest &request, const QByteArray &text) {
    store(keyFor(request), text, request.password.isEmpty());
}

void TextCache::store(const QByteArray &key, const QByteArray &text, bool keptOnDisk) {
    if (key.isEmpty())
        return;
    if (!m_diskFolder.isEmpty() && keptOnDisk)
        writeToDisk(key, text);
    if (text.size() > m_budget)
        return;
    if (const auto found = m_index.constFind(key); found != m_index.cend()) {
        m_bytes -= found.value()->text.size();
        m_entries.erase(found.value());
        m_index.erase(found);
    }
    m_entries.push_front({key, text});
    m_index.insert(key, m_entries.begin());
    m_bytes += text.size();
    while (m_bytes > m_budget && !m_entries.empty()) {
        m_bytes -= m_entries.back().text.size();
        m_index.remove(m_entries.back().key);
        m_entries.pop_back();
    }
}

void TextCache::clear() {
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}
