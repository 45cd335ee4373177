#include "conversion/textcache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <cerrno>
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

// The names this cache gives its texts and failures, and the half-written ones it may leave.
bool isCacheFileName(const QString &name) {
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{64}\\.(txt|fail)(\\.part-[0-9]+)?$"));
    return pattern.match(name).hasMatch();
}

struct DiskEntry {
    QString path;
    qint64 bytes = 0;  // on disk: its blocks
    qint64 usedAt = 0; // nanoseconds since the epoch
};

// What a file takes on disk: its blocks, or its size where the file system counts fewer.
qint64 diskUsage(const struct stat &status) {
    return std::max(qint64(status.st_blocks) * 512, qint64(status.st_size));
}

qint64 nanosecondsNow() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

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
        entries.push_back({path, diskUsage(status),
                           qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec});
    }
    return entries;
}

// Marks a text in the folder as used now. The file system's own clock may tick only every few
// milliseconds, so two uses in a row could look alike: the marks of this program always rise,
// whichever cache's thread makes them.
void markUsed(int fd) {
    static std::mutex mutex;
    static qint64 lastMark = 0;
    qint64 mark = 0;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        mark = std::max(nanosecondsNow(), lastMark + 1);
        lastMark = mark;
    }
    const struct timespec times[2] = {{time_t(mark / 1000000000), long(mark % 1000000000)},
                                      {time_t(mark / 1000000000), long(mark % 1000000000)}};
    ::futimens(fd, times);
}

// A checksum of a text fed in pieces of any size, at about the speed memory is read: four lanes
// take 64-bit words in turn, each word multiplied in and rotated, and the lanes, the last bytes
// and the length are mixed at the end. A byte changed, lost or moved changes it.
class TextChecksum {
public:
    void add(const char *data, qint64 size) {
        m_length += quint64(size);
        if (m_pendingSize > 0) {
            const qint64 taken = std::min<qint64>(size, StripeBytes - m_pendingSize);
            std::memcpy(m_pending + m_pendingSize, data, size_t(taken));
            m_pendingSize += int(taken);
            data += taken;
            size -= taken;
            if (m_pendingSize < StripeBytes)
                return;
            addStripe(m_pending);
            m_pendingSize = 0;
        }
        for (; size >= StripeBytes; data += StripeBytes, size -= StripeBytes)
            addStripe(data);
        std::memcpy(m_pending, data, size_t(size));
        m_pendingSize = int(size);
    }

    quint64 result() const {
        quint64 hash = rotate(m_lanes[0], 1) + rotate(m_lanes[1], 7) + rotate(m_lanes[2], 12) +
                       rotate(m_lanes[3], 18);
        for (const quint64 lane : m_lanes)
            hash = (hash ^ round(0, lane)) * Prime1 + Prime4;
        hash += m_length;
        int at = 0;
        for (; at + 8 <= m_pendingSize; at += 8)
            hash = rotate(hash ^ round(0, word(m_pending + at)), 27) * Prime1 + Prime4;
        for (; at < m_pendingSize; ++at)
            hash = rotate(hash ^ (quint64(quint8(m_pending[at])) * Prime5), 11) * Prime1;
        hash ^= hash >> 33;
        hash *= Prime2;
        hash ^= hash >> 29;
        hash *= Prime3;
        hash ^= hash >> 32;
        return hash;
    }

private:
    static constexpr int StripeBytes = 32;
    static constexpr quint64 Prime1 = 0x9E3779B185EBCA87ULL;
    static constexpr quint64 Prime2 = 0xC2B2AE3D27D4EB4FULL;
    static constexpr quint64 Prime3 = 0x165667B19E3779F9ULL;
    static constexpr quint64 Prime4 = 0x85EBCA77C2B2AE63ULL;
    static constexpr quint64 Prime5 = 0x27D4EB2F165667C5ULL;

    static quint64 rotate(quint64 value, int bits) {
        return (value << bits) | (value >> (64 - bits));
    }
    static quint64 round(quint64 lane, quint64 word) {
        return rotate(lane + word * Prime2, 31) * Prime1;
    }
    static quint64 word(const char *at) { return qFromLittleEndian<quint64>(at); }
    void addStripe(const char *stripe) {
        for (int lane = 0; lane < 4; ++lane)
            m_lanes[lane] = round(m_lanes[lane], word(stripe + 8 * lane));
    }

    quint64 m_lanes[4] = {Prime1 + Prime2, Prime2, 0, 0 - Prime1};
    char m_pending[StripeBytes] = {};
    int m_pendingSize = 0;
    quint64 m_length = 0;
};

// The header of a text on disk: a magic word with the format's version, the text's length and
// its checksum, little-endian. Texts of version 1 were named by the file alone, whichever
// converter made them: their names are not those of version 2, and one opened all the same goes
// as of another format.
constexpr char HeaderMagic[4] = {'T', 's', 'l', 'T'};
constexpr quint32 HeaderVersion = 2;
static_assert(TextCache::DiskHeaderBytes == 24);

QByteArray diskHeader(qint64 length, quint64 checksum) {
    QByteArray header(TextCache::DiskHeaderBytes, Qt::Uninitialized);
    std::memcpy(header.data(), HeaderMagic, sizeof HeaderMagic);
    qToLittleEndian<quint32>(HeaderVersion, header.data() + 4);
    qToLittleEndian<quint64>(quint64(length), header.data() + 8);
    qToLittleEndian<quint64>(checksum, header.data() + 16);
    return header;
}

// A failure on disk: a magic word with the format's version, the failure's number, the digest of
// the converter's name and a checksum of the bytes before it, little-endian. Failures are kept
// by numbers of their own: the enumeration's order may change, what is on disk may not.
constexpr char FailureMagic[4] = {'T', 's', 'l', 'F'};
constexpr quint32 FailureVersion = 1;
constexpr qint64 FailureChecked = 44; // the bytes the checksum covers
static_assert(TextCache::DiskFailureBytes == FailureChecked + 8);
constexpr std::pair<ConversionFailure, quint32> FailureNumbers[] = {
    {ConversionFailure::Protected, 1},
    {ConversionFailure::NotPdf, 2},
    {ConversionFailure::Damaged, 3},
    {ConversionFailure::NoPages, 4},
};

QByteArray converterDigest(const QByteArray &converter) {
    return QCryptographicHash::hash(converter, QCryptographicHash::Sha256);
}

quint64 checksumOf(const char *data, qint64 size) {
    TextChecksum checksum;
    checksum.add(data, size);
    return checksum.result();
}

QByteArray failureEntry(quint32 number, const QByteArray &digest) {
    QByteArray entry(TextCache::DiskFailureBytes, Qt::Uninitialized);
    std::memcpy(entry.data(), FailureMagic, sizeof FailureMagic);
    qToLittleEndian<quint32>(FailureVersion, entry.data() + 4);
    qToLittleEndian<quint32>(number, entry.data() + 8);
    std::memcpy(entry.data() + 12, digest.constData(), 32);
    qToLittleEndian<quint64>(checksumOf(entry.constData(), FailureChecked),
                             entry.data() + FailureChecked);
    return entry;
}

// The failure an entry holds for the converter of digest; std::nullopt when it is damaged, of
// another format or another converter's.
std::optional<ConversionFailure> readFailureEntry(const char *entry, const QByteArray &digest) {
    if (std::memcmp(entry, FailureMagic, sizeof FailureMagic) != 0 ||
        qFromLittleEndian<quint32>(entry + 4) != FailureVersion ||
        qFromLittleEndian<quint64>(entry + FailureChecked) != checksumOf(entry, FailureChecked) ||
        std::memcmp(entry + 12, digest.constData(), 32) != 0)
        return std::nullopt;
    const quint32 number = qFromLittleEndian<quint32>(entry + 8);
    for (const auto &[failure, kept] : FailureNumbers) {
        if (kept == number)
            return failure;
    }
    return std::nullopt;
}

// Opens a fresh file beside target for this user alone, never through a link: -1 when it cannot.
int openTemporary(const QByteArray &target, QByteArray &temporary) {
    temporary = target + ".part-" + QByteArray::number(::getpid());
    return ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0600);
}

constexpr qint64 BlockBytes = 1 << 20;

// Reads size bytes at offset of fd into buffer, however many reads it takes; false when the
// file ends before them or cannot be read.
bool readAt(int fd, char *buffer, qint64 size, qint64 offset) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, buffer, size_t(size), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer += got;
        size -= got;
        offset += got;
    }
    return true;
}

bool writeAll(int fd, const char *data, qint64 size) {
    while (size > 0) {
        const ssize_t wrote = ::write(fd, data, size_t(size));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        data += wrote;
        size -= wrote;
    }
    return true;
}

// True when the file of fileSize bytes holds a header of this format and the whole text it
// describes: read a block at a time, its checksum is the header's.
bool isWholeEntry(int fd, qint64 fileSize) {
    char header[TextCache::DiskHeaderBytes];
    if (fileSize < TextCache::DiskHeaderBytes || !readAt(fd, header, sizeof header, 0) ||
        std::memcmp(header, HeaderMagic, sizeof HeaderMagic) != 0 ||
        qFromLittleEndian<quint32>(header + 4) != HeaderVersion ||
        qFromLittleEndian<quint64>(header + 8) != quint64(fileSize - TextCache::DiskHeaderBytes))
        return false;
    const qint64 length = fileSize - TextCache::DiskHeaderBytes;
    TextChecksum checksum;
    QByteArray block(qsizetype(std::min(BlockBytes, length)), Qt::Uninitialized);
    for (qint64 at = 0; at < length;) {
        const qint64 size = std::min(BlockBytes, length - at);
        if (!readAt(fd, block.data(), size, TextCache::DiskHeaderBytes + at))
            return false;
        checksum.add(block.constData(), size);
        at += size;
    }
    return checksum.result() == qFromLittleEndian<quint64>(header + 16);
}

} // namespace

// Runs tasks one after another, in the order given, on a thread of its own (made with the first
// task): the thread that gives them goes on. Tasks given once the thread cannot be made run at
// once where they are given.
class TextCache::TaskQueue {
    Q_DISABLE_COPY_MOVE(TaskQueue)

public:
    TaskQueue() = default;
    // After the tasks waiting.
    ~TaskQueue() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Queues task; while more than bound tasks wait (0: no bound), waits for the queue to
    // shorten first.
    void add(std::function<void()> task, size_t bound = 0) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (bound > 0)
            m_changed.wait(lock, [this, bound] { return m_waiting.size() < bound; });
        m_waiting.push_back(std::move(task));
        if (!m_thread.joinable() && !m_threadFailed) {
            try {
                m_thread = std::thread([this] { run(); });
            } catch (const std::system_error &) {
                m_threadFailed = true;
            }
        }
        if (m_threadFailed) {
            std::deque<std::function<void()>> tasks;
            tasks.swap(m_waiting);
            lock.unlock();
            for (const std::function<void()> &waiting : tasks)
                waiting();
            return;
        }
        lock.unlock();
        m_changed.notify_all();
    }

    // Waits until every task given has run.
    void wait() const {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_waiting.empty() && !m_busy; });
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_waiting.empty() || m_stopping; });
            if (m_waiting.empty())
                return;
            const std::function<void()> task = std::move(m_waiting.front());
            m_waiting.pop_front();
            m_busy = true;
            lock.unlock();
            m_changed.notify_all();
            task();
            lock.lock();
            m_busy = false;
            m_changed.notify_all();
        }
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<std::function<void()>> m_waiting;
    bool m_busy = false;
    bool m_stopping = false;
    bool m_threadFailed = false;
    std::thread m_thread;
};

namespace {

// Texts written and waiting to be flushed and named; past it, a slow disk holds the writing back
// rather than piling up open files. The same for texts waiting to be copied.
constexpr size_t MaxWaiting = 64;

// Flushes fd, open on temporary and written whole, and names it target; removes it when it
// cannot. On the disk before it is named: after a crash, a text is there whole or not at all.
void flushAndName(int fd, const QByteArray &temporary, const QByteArray &target) {
    const bool flushed = ::fdatasync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!flushed || !closed || ::rename(temporary.constData(), target.constData()) != 0)
        ::unlink(temporary.constData());
}

} // namespace

TextCache::TextCache(qint64 budgetBytes)
    : m_budget(budgetBytes), m_answers(std::make_unique<QObject>()),
      m_sync(std::make_unique<TaskQueue>()), m_work(std::make_unique<TaskQueue>()) {}

TextCache::~TextCache() {
    // Its tasks use the rest.
    m_work.reset();
}

void TextCache::settle() const {
    m_work->wait();
}

void TextCache::waitForDisk() const {
    settle();
    m_sync->wait();
}

QString TextCache::defaultDiskFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("Tessaline"));
}

void TextCache::stopUsingDisk() {
    waitForDisk();
    m_diskFolder.clear();
    m_diskBytes = -1;
    m_diskEntries = -1;
}

void TextCache::setDiskBudget(qint64 bytes) {
    settle();
    m_diskBudget = std::max<qint64>(0, bytes);
    if (usesDisk())
        trimDisk();
}

qint64 TextCache::diskEntryLimit() const {
    return std::min(MaxDiskEntries, m_diskBudget / 4096);
}

qint64 TextCache::diskBytes() const {
    if (!usesDisk())
        return 0;
    waitForDisk();
    qint64 total = 0;
    for (const DiskEntry &entry : diskEntries(m_diskFolder))
        total += entry.bytes;
    return total;
}

void TextCache::trimDisk(const QString &keep) {
    // The texts still on their way to their names are counted once they have them: a name that
    // changes while the folder is counted would be counted wrong, and its removal would fail.
    // (No other text is being written: the folder is this thread's.)
    m_sync->wait();
    std::vector<DiskEntry> entries = diskEntries(m_diskFolder);
    qint64 total = 0;
    for (const DiskEntry &entry : entries)
        total += entry.bytes;
    qint64 count = qint64(entries.size());
    // Down to nine tenths, so that the folder is not counted again at every text stored.
    const qint64 goal = m_diskBudget - m_diskBudget / 10;
    const qint64 countGoal = diskEntryLimit() - diskEntryLimit() / 10;
    if (total > m_diskBudget || count > diskEntryLimit()) {
        // A use dated later than now (by a clock that ran ahead) would keep its text for ever:
        // such a text counts as the oldest. A minute's grace covers the marks of markUsed,
        // which may run a little ahead of a coarse clock.
        const qint64 latest = nanosecondsNow() + 60LL * 1000000000;
        const auto age = [latest](const DiskEntry &entry) {
            return entry.usedAt > latest ? std::make_tuple(0, qint64(0))
                                         : std::make_tuple(1, entry.usedAt);
        };
        std::sort(entries.begin(), entries.end(),
                  [&age](const DiskEntry &a, const DiskEntry &b) { return age(a) < age(b); });
        for (const DiskEntry &entry : entries) {
            if (total <= goal && count <= countGoal)
                break;
            if ((keep.isEmpty() || !entry.path.startsWith(keep)) && QFile::remove(entry.path)) {
                total -= entry.bytes;
                --count;
            }
        }
    }
    m_diskBytes = total;
    m_diskEntries = count;
}

qint64 TextCache::clearDisk() {
    clear();
    if (!usesDisk())
        return 0;
    // A text being copied stops where it is: it would go with the rest.
    ++m_diskGeneration;
    waitForDisk();
    qint64 freed = 0;
    for (const DiskEntry &entry : diskEntries(m_diskFolder)) {
        if (QFile::remove(entry.path))
            freed += entry.bytes;
    }
    m_diskBytes = 0;
    m_diskEntries = 0;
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
    hash.addData(request.pages.key());
    // A text read with OCR is another text than the one without, and than one in another
    // language; the keys of texts without OCR stay as they were.
    if (!request.ocrLanguage.isEmpty())
        hash.addData(QByteArray("\0ocr:", 5) + request.ocrLanguage.toUtf8());
    // So is a text in the page's layout; the failures the cache remembers are keyed by this key
    // too, so they stay apart as well.
    if (request.layout)
        hash.addData(QByteArrayView("\0layout", 7));
    // The password only as a digest, and never for the disk (see store()).
    hash.addData(QCryptographicHash::hash(request.password.toUtf8(), QCryptographicHash::Sha256));
    return hash.result();
}

QByteArray TextCache::textKey(const QByteArray &key, const QByteArray &converter) {
    if (key.isEmpty())
        return {};
    // Apart from the names of failures (the file's key and the converter's digest hashed with
    // nothing between), so that a text never stands for a failure nor the reverse.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("text\0", 5));
    hash.addData(key);
    hash.addData(converterDigest(converter));
    return hash.result();
}

bool TextCache::setDiskFolder(const QString &folder) {
    waitForDisk();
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
    m_diskEntries = -1;
    return true;
}

QString TextCache::diskPathFor(const QByteArray &key) const {
    return QDir(m_diskFolder).filePath(QString::fromLatin1(key.toHex()) + QStringLiteral(".txt"));
}

QString TextCache::failurePathFor(const QByteArray &key, const QByteArray &converter) const {
    // Each converter's word on a file apart: one that could not read it says nothing of another.
    QCryptographicHash name(QCryptographicHash::Sha256);
    name.addData(key);
    name.addData(converterDigest(converter));
    return QDir(m_diskFolder)
        .filePath(QString::fromLatin1(name.result().toHex()) + QStringLiteral(".fail"));
}

void TextCache::removeDamaged(const QByteArray &path, int fd) {
    // Only the file opened goes, not one stored since.
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
        ::unlink(path.constData()) == 0 && m_diskBytes >= 0) {
        m_diskBytes -= diskUsage(opened);
        --m_diskEntries;
    }
}

std::optional<TextSource> TextCache::openFromDisk(const QByteArray &key) {
    // No link is followed and nothing but a regular file of this user's is read: a pipe would
    // hold the run, a link could point anywhere.
    const QByteArray path = QFile::encodeName(diskPathFor(key));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(fd);
        return std::nullopt;
    }
    // A text cut short, damaged or of another format would pass for the whole one: it goes,
    // and the file is converted again. Only the file opened goes, not one stored since.
    if (status.st_size > DiskHeaderBytes + MaxDiskEntry || !isWholeEntry(fd, status.st_size)) {
        removeDamaged(path, fd);
        ::close(fd);
        return std::nullopt;
    }
    // Read now: the last to go when the folder is trimmed.
    markUsed(fd);
    // Held open, it reads whole even when the folder is trimmed or the text stored again.
    return TextSource::inOpenFile(std::make_shared<const OpenTextFile>(
        fd, DiskHeaderBytes, qint64(status.st_size) - DiskHeaderBytes));
}

void TextCache::writeToDisk(const QByteArray &key, qint64 size,
                            const std::function<qint64(char *, qint64)> &read) {
    if (size > MaxDiskEntry || DiskHeaderBytes + size > m_diskBudget || diskEntryLimit() < 1)
        return;
    // Written whole under a fresh name, for this user alone, then renamed into place: a link
    // planted under the final name is replaced, never followed.
    const QString targetPath = diskPathFor(key);
    QByteArray temporary;
    const int fd = openTemporary(QFile::encodeName(targetPath), temporary);
    if (fd < 0)
        return;
    // The header last, once the length and checksum are known: the text is copied a block at
    // a time, never held whole.
    bool failed = !writeAll(fd, QByteArray(DiskHeaderBytes, '\0').constData(), DiskHeaderBytes);
    TextChecksum checksum;
    qint64 length = 0;
    QByteArray block(qsizetype(std::clamp<qint64>(size, 1, BlockBytes)), Qt::Uninitialized);
    while (!failed) {
        const qint64 got = read(block.data(), block.size());
        if (got == 0)
            break;
        if (got < 0 || length + got > MaxDiskEntry) {
            failed = true;
            break;
        }
        checksum.add(block.constData(), got);
        length += got;
        failed = !writeAll(fd, block.constData(), got);
    }
    if (!failed) {
        const QByteArray header = diskHeader(length, checksum.result());
        failed = ::pwrite(fd, header.constData(), size_t(header.size()), 0) != header.size();
    }
    struct stat written {};
    if (!failed)
        failed = ::fstat(fd, &written) != 0 || diskUsage(written) > m_diskBudget;
    if (failed) {
        ::close(fd);
        ::unlink(temporary.constData());
        return;
    }
    placeOnDisk(fd, temporary, targetPath, diskUsage(written));
}

void TextCache::placeOnDisk(int fd, const QByteArray &temporary, const QString &targetPath,
                            qint64 usage) {
    markUsed(fd);
    m_sync->add([fd, temporary,
                 target = QFile::encodeName(targetPath)] { flushAndName(fd, temporary, target); },
                MaxWaiting);
    if (m_diskBytes < 0) {
        trimDisk(targetPath); // counts the folder
    } else {
        m_diskBytes += usage;
        ++m_diskEntries;
    }
    if (m_diskBytes > m_diskBudget || m_diskEntries > diskEntryLimit())
        trimDisk(targetPath);
}

bool TextCache::isLastingFailure(ConversionFailure failure) {
    return std::any_of(std::begin(FailureNumbers), std::end(FailureNumbers),
                       [failure](const auto &kept) { return kept.first == failure; });
}

void TextCache::storeFailure(const QByteArray &key, const QByteArray &converter,
                             ConversionFailure failure) {
    if (m_diskFolder.isEmpty() || key.isEmpty() || converter.isEmpty() ||
        !isLastingFailure(failure))
        return;
    m_work->add([this, key, converter, failure, generation = m_diskGeneration.load()] {
        storeFailureHere(key, converter, failure, generation);
    });
}

void TextCache::storeFailureHere(const QByteArray &key, const QByteArray &converter,
                                 ConversionFailure failure, quint64 diskGeneration) {
    const auto kept =
        std::find_if(std::begin(FailureNumbers), std::end(FailureNumbers),
                     [failure](const auto &number) { return number.first == failure; });
    if (m_diskFolder.isEmpty() || kept == std::end(FailureNumbers) ||
        DiskFailureBytes > m_diskBudget || diskEntryLimit() < 1 ||
        m_diskGeneration.load() != diskGeneration)
        return;
    const QString targetPath = failurePathFor(key, converter);
    QByteArray temporary;
    const int fd = openTemporary(QFile::encodeName(targetPath), temporary);
    if (fd < 0)
        return;
    const QByteArray entry = failureEntry(kept->second, converterDigest(converter));
    struct stat written {};
    if (!writeAll(fd, entry.constData(), entry.size()) || ::fstat(fd, &written) != 0 ||
        diskUsage(written) > m_diskBudget) {
        ::close(fd);
        ::unlink(temporary.constData());
        return;
    }
    placeOnDisk(fd, temporary, targetPath, diskUsage(written));
}

std::optional<ConversionFailure> TextCache::findFailure(const QByteArray &key,
                                                        const QByteArray &converter) {
    settle();
    return findFailureHere(key, converter);
}

std::optional<ConversionFailure> TextCache::findFailureHere(const QByteArray &key,
                                                            const QByteArray &converter) {
    if (m_diskFolder.isEmpty() || key.isEmpty() || converter.isEmpty())
        return std::nullopt;
    // As for texts: no link followed, nothing but a regular file of this user's read.
    const QByteArray path = QFile::encodeName(failurePathFor(key, converter));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(fd);
        return std::nullopt;
    }
    char entry[DiskFailureBytes];
    std::optional<ConversionFailure> failure;
    if (status.st_size == DiskFailureBytes && readAt(fd, entry, DiskFailureBytes, 0))
        failure = readFailureEntry(entry, converterDigest(converter));
    // A damaged entry would stand for a word the converter never said: it goes, and the file is
    // converted again.
    if (failure)
        markUsed(fd);
    else
        removeDamaged(path, fd);
    ::close(fd);
    return failure;
}

std::optional<TextSource> TextCache::findInMemory(const QByteArray &key) {
    const std::lock_guard<std::mutex> lock(m_memoryMutex);
    const auto found = m_index.constFind(key);
    if (found == m_index.cend())
        return std::nullopt;
    m_entries.splice(m_entries.begin(), m_entries, found.value());
    return TextSource::inMemory(m_entries.front().text);
}

std::optional<TextSource> TextCache::findHere(const QByteArray &key, bool keptOnDisk) {
    if (key.isEmpty())
        return std::nullopt;
    if (std::optional<TextSource> text = findInMemory(key))
        return text;
    if (m_diskFolder.isEmpty() || !keptOnDisk)
        return std::nullopt;
    return openFromDisk(key);
}

std::optional<TextSource> TextCache::find(const QByteArray &key, bool keptOnDisk) {
    settle();
    return findHere(key, keptOnDisk);
}

std::optional<TextCache::Found> TextCache::lookUp(const QByteArray &key, bool keptOnDisk,
                                                  const QByteArray &converter, QObject *context,
                                                  std::function<void(const Found &)> found) {
    if (key.isEmpty())
        return Found{};
    // The text may be being stored: the answer comes after it. Asked first: a text stored by
    // then is held by now.
    const QByteArray made = textKey(key, converter);
    std::unique_lock<std::mutex> lock(m_memoryMutex);
    const bool storing = m_storing.contains(made);
    lock.unlock();
    if (std::optional<TextSource> text = findInMemory(made))
        return Found{std::move(text), std::nullopt};
    if ((m_diskFolder.isEmpty() || !keptOnDisk) && !storing)
        return Found{};
    m_work->add([this, key, made, keptOnDisk, converter, context = QPointer<QObject>(context),
                 found = std::move(found)]() mutable {
        Found answer;
        answer.text = findHere(made, keptOnDisk);
        if (!answer.text && keptOnDisk)
            answer.failure = findFailureHere(key, converter);
        // The text found is held open by the answer until it is read or dropped.
        QMetaObject::invokeMethod(
            m_answers.get(),
            [context = std::move(context), found = std::move(found), answer = std::move(answer)] {
                if (context)
                    found(answer);
            },
            Qt::QueuedConnection);
    });
    return std::nullopt;
}

std::optional<QByteArray> TextCache::find(const ConversionRequest &request,
                                          const QByteArray &converter) {
    const std::optional<TextSource> found =
        find(textKey(keyFor(request), converter), request.password.isEmpty());
    if (!found)
        return std::nullopt;
    if (!found->openFile())
        return found->bytes();
    const OpenTextFile &file = *found->openFile();
    QByteArray text(qsizetype(file.length()), Qt::Uninitialized);
    if (!readAt(file.fd(), text.data(), file.length(), file.offset()))
        return std::nullopt;
    return text;
}

void TextCache::store(const ConversionRequest &request, const QByteArray &text,
                      const QByteArray &converter) {
    store(textKey(keyFor(request), converter), text, request.password.isEmpty());
}

void TextCache::store(const QByteArray &key, const QByteArray &text, bool keptOnDisk) {
    if (key.isEmpty())
        return;
    settle();
    if (!m_diskFolder.isEmpty() && keptOnDisk) {
        qint64 at = 0;
        writeToDisk(key, text.size(), [&](char *block, qint64 room) {
            const qint64 size = std::min(room, text.size() - at);
            std::memcpy(block, text.constData() + at, size_t(size));
            at += size;
            return size;
        });
    }
    std::unique_lock<std::mutex> lock(m_memoryMutex);
    const quint64 generation = m_memoryGeneration;
    lock.unlock();
    keepInMemory(key, text, generation);
}

void TextCache::storeFile(const QByteArray &fileKey, const QByteArray &converter,
                          const QString &textPath, bool keptOnDisk) {
    const bool toDisk = !m_diskFolder.isEmpty() && keptOnDisk;
    const QByteArray key = textKey(fileKey, converter);
    if (key.isEmpty() || (!toDisk && m_budget <= 0))
        return;
    // Open before this returns: the file is read whole however soon it is removed.
    const int fd = ::open(QFile::encodeName(textPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::unique_lock<std::mutex> lock(m_memoryMutex);
    const quint64 memoryGeneration = m_memoryGeneration;
    ++m_storing[key];
    lock.unlock();
    m_work->add(
        [this, fd, key, toDisk, memoryGeneration, diskGeneration = m_diskGeneration.load()] {
            copyFile(fd, key, toDisk, memoryGeneration, diskGeneration);
            ::close(fd);
            const std::lock_guard<std::mutex> stored(m_memoryMutex);
            if (--m_storing[key] == 0)
                m_storing.remove(key);
        },
        MaxWaiting);
}

void TextCache::copyFile(int fd, const QByteArray &key, bool toDisk, quint64 memoryGeneration,
                         quint64 diskGeneration) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return;
    const qint64 size = status.st_size;
    // Read once when it is to be held in memory, and written to the folder from there.
    std::optional<QByteArray> text;
    if (m_budget > 0 && size <= m_budget) {
        text = QByteArray(qsizetype(size), Qt::Uninitialized);
        if (!readAt(fd, text->data(), size, 0))
            text.reset();
    }
    if (toDisk) {
        qint64 at = 0;
        writeToDisk(key, size, [&](char *block, qint64 room) -> qint64 {
            // Cleared meanwhile: it would go with the rest.
            if (m_diskGeneration.load() != diskGeneration)
                return -1;
            qint64 got = std::min(room, size - at);
            if (text) {
                std::memcpy(block, text->constData() + at, size_t(got));
            } else {
                do
                    got = ::pread(fd, block, size_t(room), off_t(at));
                while (got < 0 && errno == EINTR);
            }
            at += std::max<qint64>(got, 0);
            return got;
        });
    }
    if (text)
        keepInMemory(key, *text, memoryGeneration);
}

void TextCache::keepInMemory(const QByteArray &key, const QByteArray &text, quint64 generation) {
    if (m_budget <= 0 || text.size() > m_budget)
        return;
    const std::lock_guard<std::mutex> lock(m_memoryMutex);
    if (generation != m_memoryGeneration)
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
    // What is being read to be held goes too.
    const std::lock_guard<std::mutex> lock(m_memoryMutex);
    ++m_memoryGeneration;
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

qint64 TextCache::bytesHeld() const {
    settle();
    const std::lock_guard<std::mutex> lock(m_memoryMutex);
    return m_bytes;
}
