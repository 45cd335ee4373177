#include "results/replacingfile.h"

#include "base/errorreport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <linux/magic.h>
#include <optional>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

const QString cannotCreate = QStringLiteral("Cannot create the file ");
const QString cannotWrite = QStringLiteral("Cannot write the file ");

// Qt's words for these, which the saves have always shown.
QString folderReason() {
    return QStringLiteral("Filename refers to a directory");
}
QString notWritableReason(const QString &path) {
    return QStringLiteral("Existing file ") + path + QStringLiteral(" is not writable");
}

void closeDescriptor(int &fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A descriptor closed however the walk below ends.
class Descriptor final {
    Q_DISABLE_COPY_MOVE(Descriptor)

public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { closeDescriptor(m_fd); }
    int get() const { return m_fd; }
    void reset(int fd) {
        closeDescriptor(m_fd);
        m_fd = fd;
    }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Where the walk along the path ends: the target's folder and its name there.
struct Target {
    Descriptor folder;
    QByteArray name;
    bool exists = false;
    // Named by a link of /proc (/dev/stdout ends in one): it stands for an open file rather
    // than a path, so only the kernel can follow it, and what it leads to cannot be renamed.
    bool throughProc = false;
    struct stat status {};
};

void prependParts(std::deque<QByteArray> &parts, const QByteArray &path) {
    const QList<QByteArray> pieces = path.split('/');
    for (auto piece = pieces.crbegin(); piece != pieces.crend(); ++piece) {
        if (!piece->isEmpty() && *piece != ".")
            parts.push_front(*piece);
    }
}

bool isOnProc(int folder) {
    struct statfs system {};
    return ::fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

// The kernel's protected_symlinks rule, whether or not the system turns it on: in a folder that
// anyone may write in and only owners may delete from, only the links of the one who follows,
// of the folder's owner and of root are followed.
bool mayFollow(const struct stat &link, const struct stat &folder) {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid ||
           link.st_uid == 0;
}

std::optional<QByteArray> readLink(int folder, const QByteArray &name) {
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlinkat(folder, name.constData(), target.data(), target.size());
    if (length >= target.size())
        errno = ENAMETOOLONG;
    if (length < 0 || length >= target.size())
        return std::nullopt;
    target.truncate(length);
    return target;
}

// Walks the path one part at a time from descriptors, so that every link on it is checked, and
// what was checked is what is used.
void findTarget(const QString &path, Target &target) {
    const auto refuse = [&path](const QString &reason) {
        throw FileError(cannotCreate + path + QStringLiteral(": ") + reason);
    };
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.isEmpty())
        refuse(systemError(ENOENT));
    // A name ending in a slash can only be a folder's.
    if (encoded.endsWith('/'))
        refuse(folderReason());
    std::deque<QByteArray> parts;
    prependParts(parts, encoded);
    const auto startAt = [&](const char *start) {
        target.folder.reset(::open(start, O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (target.folder.get() < 0)
            refuse(systemError(errno));
    };
    const bool absolute = encoded.startsWith('/');
    startAt(absolute ? "/" : ".");
    // The folders walked so far, to name a link that is refused.
    QByteArray walked = absolute ? QByteArray() : QByteArray(".");
    bool followedALink = false;
    int links = 0;
    while (!parts.empty()) {
        const QByteArray part = parts.front();
        parts.pop_front();
        const bool last = parts.empty();
        const QByteArray here = walked + '/' + part;
        const int folder = target.folder.get();
        struct stat entry {};
        if (::fstatat(folder, part.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (last && errno == ENOENT) {
                target.name = part;
                return;
            }
            refuse(systemError(errno));
        }
        if (S_ISLNK(entry.st_mode) && isOnProc(folder)) {
            if (last) {
                if (::fstatat(folder, part.constData(), &target.status, 0) != 0)
                    refuse(systemError(errno));
                target.name = part;
                target.exists = true;
                target.throughProc = true;
                return;
            }
            target.folder.reset(
                ::openat(folder, part.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (target.folder.get() < 0)
                refuse(systemError(errno));
            walked = here;
            continue;
        }
        if (S_ISLNK(entry.st_mode)) {
            struct stat holder {};
            if (::fstat(folder, &holder) != 0)
                refuse(systemError(errno));
            if (!mayFollow(entry, holder)) {
                if (last && !followedALink)
                    refuse(QStringLiteral("it is a link that another user made in a shared "
                                          "folder. Remove it or choose another name."));
                refuse(QStringLiteral("its path goes through ") + QFile::decodeName(here) +
                       QStringLiteral(", a link that another user made in a shared folder. "
                                      "Remove the link or choose another name."));
            }
            if (++links > 40)
                refuse(systemError(ELOOP));
            const std::optional<QByteArray> leadsTo = readLink(folder, part);
            if (!leadsTo)
                refuse(systemError(errno));
            followedALink = true;
            prependParts(parts, *leadsTo);
            if (leadsTo->startsWith('/')) {
                startAt("/");
                walked.clear();
            }
            continue;
        }
        if (last) {
            target.name = part;
            target.exists = true;
            target.status = entry;
            return;
        }
        if (!S_ISDIR(entry.st_mode))
            refuse(systemError(ENOTDIR));
        // No link can have taken the folder's place since it was looked at: O_NOFOLLOW.
        target.folder.reset(
            ::openat(folder, part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (target.folder.get() < 0)
            refuse(systemError(errno));
        walked = here;
    }
    // The path ends at a folder: "/", "..", or a link to one.
    refuse(folderReason());
}

QByteArray randomSuffix() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(7, '.');
    for (qsizetype i = 1; i < suffix.size(); ++i)
        suffix[i] = letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return suffix;
}

// Writing to a pipe whose reader has gone raises SIGPIPE, which would end the program. While
// it is held back here the write fails with EPIPE instead, which is reported, and the signal
// is taken back unseen.
class BrokenPipeHeld final {
    Q_DISABLE_COPY_MOVE(BrokenPipeHeld)

public:
    BrokenPipeHeld() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
        sigset_t pending;
        sigemptyset(&pending);
        ::sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
    }
    ~BrokenPipeHeld() {
        if (!m_wasPending) {
            const timespec now{};
            while (::sigtimedwait(&m_pipe, nullptr, &now) > 0) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }

private:
    sigset_t m_pipe{};
    sigset_t m_old{};
    bool m_wasPending = false;
};

bool writeAll(int fd, const char *data, qsizetype size, off_t at = -1) {
    qsizetype done = 0;
    while (done < size) {
        const ssize_t written = at < 0 ? ::write(fd, data + done, size_t(size - done))
                                       : ::pwrite(fd, data + done, size_t(size - done), at + done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        done += qsizetype(written);
    }
    return true;
}

} // namespace

ReplacingFile::~ReplacingFile() {
    close();
}

void ReplacingFile::close() {
    closeDescriptor(m_out);
    closeDescriptor(m_target);
    if (!m_tempName.isEmpty())
        ::unlinkat(m_folder, m_tempName.constData(), 0);
    m_tempName.clear();
    closeDescriptor(m_folder);
    m_pending.clear();
}

void ReplacingFile::open() {
    Target target;
    findTarget(m_path, target);
    m_folder = target.folder.release();
    m_name = target.name;
    const auto refuse = [this](const QString &reason) {
        close();
        throw FileError(cannotCreate + m_path + QStringLiteral(": ") + reason);
    };
    if (!target.exists) {
        if (!createBeside(nullptr))
            refuse(systemError(errno));
        return;
    }
    const mode_t type = target.status.st_mode & S_IFMT;
    if (type == S_IFDIR)
        refuse(folderReason());
    if (type == S_IFIFO || type == S_IFCHR) {
        openDirect(target.throughProc, type);
        return;
    }
    if (type != S_IFREG)
        refuse(QStringLiteral("it is not an ordinary file, a pipe or a character device. Choose "
                              "another name."));
    if (target.throughProc) {
        openInPlace(true);
        return;
    }
    if (::faccessat(m_folder, m_name.constData(), W_OK, AT_EACCESS) != 0)
        refuse(errno == EACCES || errno == EPERM || errno == EROFS ? notWritableReason(m_path)
                                                                   : systemError(errno));
    if (createBeside(&target.status))
        return;
    if (errno != EACCES && errno != EPERM && errno != EROFS)
        refuse(systemError(errno));
    openInPlace(false);
}

bool ReplacingFile::createBeside(const struct stat *old) {
    // The user's own file keeps its permissions; any other is replaced by a file of the mode
    // a new one gets, so that a file planted by someone else does not lend its mode.
    const bool keepMode = old && old->st_uid == ::geteuid();
    const mode_t mode = keepMode ? (old->st_mode & 0777) : 0666;
    const QByteArray base = m_name.left(NAME_MAX - 7);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = base + randomSuffix();
        const int fd = ::openat(m_folder, name.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return false;
        m_out = fd;
        m_tempName = name;
        m_way = Way::Replace;
        // The umask may have taken bits the old file had.
        if (keepMode && ::fchmod(fd, mode) != 0)
            fail(systemError(errno));
        return true;
    }
    errno = EEXIST;
    return false;
}

void ReplacingFile::openDirect(bool throughProc, mode_t type) {
    // A pipe is opened without waiting, which tells at once whether anything reads it; the
    // writes then wait for the reader as usual.
    const int fd = ::openat(m_folder, m_name.constData(),
                            O_WRONLY | O_NONBLOCK | O_CLOEXEC | (throughProc ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        const int error = errno;
        close();
        if (error == ENXIO && type == S_IFIFO)
            throw FileError(cannotWrite + m_path +
                            QStringLiteral(": it is a pipe that nothing reads. Start the program "
                                           "that reads it, or choose another name."));
        throw FileError(cannotCreate + m_path + QStringLiteral(": ") + systemError(error));
    }
    m_out = fd;
    m_way = Way::Direct;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        fail(systemError(errno));
    if ((opened.st_mode & S_IFMT) != type) {
        close();
        throw FileError(cannotCreate + m_path +
                        QStringLiteral(": it changed while it was opened."));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        fail(systemError(errno));
}

void ReplacingFile::openInPlace(bool throughProc) {
    const auto refuse = [this](const QString &reason) {
        close();
        throw FileError(cannotCreate + m_path + QStringLiteral(": ") + reason);
    };
    // Opened now, so that a file the user may not write is refused before the text is made.
    m_target = ::openat(m_folder, m_name.constData(),
                        O_WRONLY | O_CLOEXEC | (throughProc ? 0 : O_NOFOLLOW));
    if (m_target < 0)
        refuse(errno == EACCES || errno == EPERM || errno == EROFS ? notWritableReason(m_path)
                                                                   : systemError(errno));
    struct stat opened {};
    if (::fstat(m_target, &opened) != 0)
        refuse(systemError(errno));
    if (!S_ISREG(opened.st_mode))
        refuse(QStringLiteral("it changed while it was opened."));
    m_copyFolder = QDir::tempPath();
    QByteArray pattern = QFile::encodeName(m_copyFolder) + "/tessaline-XXXXXX";
    m_out = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_out < 0)
        refuse(QStringLiteral("no temporary copy of it can be made in ") + m_copyFolder +
               QStringLiteral(": ") + systemError(errno));
    // Nobody needs its name: it goes when it is closed, whatever happens.
    ::unlink(pattern.constData());
    m_way = Way::InPlace;
}

void ReplacingFile::write(const QString &text) {
    if (m_out < 0)
        return;
    m_pending += text.toUtf8();
    if (m_pending.size() >= ChunkBytes)
        writePending();
}

bool ReplacingFile::commit() {
    if (m_out < 0)
        return false;
    writePending();
    switch (m_way) {
    case Way::Direct:
        if (::close(std::exchange(m_out, -1)) != 0 && errno != EINTR)
            fail(systemError(errno));
        break;
    case Way::Replace:
        // As on a full disk, some file systems report a failed write only when the file is
        // synced or closed.
        if (::fsync(m_out) != 0 && errno != EINVAL)
            fail(systemError(errno));
        if (::close(std::exchange(m_out, -1)) != 0 && errno != EINTR)
            fail(systemError(errno));
        if (::renameat(m_folder, m_tempName.constData(), m_folder, m_name.constData()) != 0)
            fail(systemError(errno));
        m_tempName.clear();
        break;
    case Way::InPlace:
        copyInPlace();
        break;
    }
    close();
    return true;
}

void ReplacingFile::writePending() {
    std::optional<BrokenPipeHeld> held;
    if (m_way == Way::Direct)
        held.emplace();
    if (writeAll(m_out, m_pending.constData(), m_pending.size())) {
        m_pending.clear();
        return;
    }
    // A full temporary folder is not a full disk where the file is.
    if (m_way == Way::InPlace)
        fail(systemError(errno) + QStringLiteral(" (its temporary copy in ") + m_copyFolder +
             QLatin1Char(')'));
    fail(systemError(errno));
}

void ReplacingFile::copyInPlace() {
    const off_t length = ::lseek(m_out, 0, SEEK_END);
    struct stat old {};
    if (length < 0 || ::fstat(m_target, &old) != 0)
        fail(systemError(errno));
    // The space is reserved before the old text is touched: a full disk fails here and leaves
    // the old file as it was (a reservation cut short may have lengthened it; that is undone).
    if (length > 0) {
        const int error = ::posix_fallocate(m_target, 0, length);
        if (error != 0) {
            struct stat now {};
            if (::fstat(m_target, &now) == 0 && now.st_size != old.st_size)
                (void)::ftruncate(m_target, old.st_size);
            fail(systemError(error));
        }
    }
    const auto lost = [this](int error) {
        fail(systemError(error) + QStringLiteral(". The file's old content could not be kept."));
    };
    QByteArray buffer(ChunkBytes, Qt::Uninitialized);
    for (off_t at = 0; at < length;) {
        const ssize_t got =
            ::pread(m_out, buffer.data(), size_t(std::min<off_t>(ChunkBytes, length - at)), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 && at == 0)
            fail(systemError(got == 0 ? EIO : errno));
        if (got <= 0)
            lost(got == 0 ? EIO : errno);
        if (!writeAll(m_target, buffer.constData(), got, at))
            lost(errno);
        at += got;
    }
    if (::ftruncate(m_target, length) != 0)
        lost(errno);
    if (::fsync(m_target) != 0 && errno != EINVAL)
        lost(errno);
    if (::close(std::exchange(m_target, -1)) != 0 && errno != EINTR)
        lost(errno);
}

void ReplacingFile::fail(const QString &reason) {
    close();
    throw FileError(cannotWrite + m_path + QStringLiteral(": ") + reason);
}
