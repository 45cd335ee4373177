#include "cli/listoptions.h"

#include "cli/consoleprompts.h"
#include "cli/terminaltext.h"
#include "filelist/filenamefilters.h"
#include "filelist/folderscan.h"
#include "filelist/sourcefilelist.h"

#include <QFile>
#include <QFileInfo>

#include <QScopeGuard>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The longest path the system takes, in bytes (its final NUL aside).
constexpr qsizetype MaxPathBytes = PATH_MAX - 1;

bool isFolderArgument(const QString &path) {
    return QFileInfo(path).isDir() || path.endsWith(QLatin1Char('/'));
}

// A name the file system's encoding cannot carry, shown with its odd bytes as \xNN.
QString shownName(const QByteArray &name) {
    QString shown;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && byte >= 0x20)
            shown += QLatin1Char(char(byte));
        else
            shown += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return shown;
}

// Reads a --files-from FILE as a stream, a block at a time, and hands each entry on in order;
// empty entries are skipped. An entry longer than any path can be is never held whole: it is
// named and skipped to its end. A read interrupted by a signal asks stopped() whether to go on, so
// an endless list (a pipe, /dev/zero) ends on SIGINT or SIGTERM.
bool readEntries(int fd, char separator, const std::function<bool()> &stopped,
                 const std::function<void(const QByteArray &)> &entry,
                 const std::function<void(const QByteArray &)> &tooLong, QString &error) {
    char block[64 * 1024];
    QByteArray pending;
    bool skipping = false; // inside an entry already named as too long
    for (;;) {
        if (stopped())
            return true;
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (got == 0)
            break;
        const char *at = block;
        const char *const end = block + got;
        while (at < end) {
            const auto *stop =
                static_cast<const char *>(std::memchr(at, separator, size_t(end - at)));
            const char *const pieceEnd = stop ? stop : end;
            if (!skipping) {
                pending.append(at, pieceEnd - at);
                if (pending.size() > MaxPathBytes) {
                    tooLong(pending.left(64));
                    pending.clear();
                    skipping = true;
                }
            }
            if (stop) {
                if (!skipping && !pending.isEmpty())
                    entry(pending);
                pending.clear();
                skipping = false;
            }
            at = stop ? stop + 1 : end;
        }
    }
    if (!skipping && !pending.isEmpty())
        entry(pending);
    return true;
}

// The paths a --files-from FILE names, in its order. A name the file system's encoding cannot
// carry back, or longer than a path can be, is left out and named.
bool readPathList(const QString &name, char separator, const std::function<bool()> &stopped,
                  QStringList &paths, QString &problem,
                  const std::function<void(const QString &, const QString &)> &onLeftOut) {
    const bool standardInput = name == QStringLiteral("-");
    const int fd = standardInput
                       ? STDIN_FILENO
                       : ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
    QString error = fd < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QString();
    const auto closeFile = qScopeGuard([&] {
        if (fd >= 0 && !standardInput)
            ::close(fd);
    });
    const auto add = [&](const QByteArray &entry) {
        const QString path = QFile::decodeName(entry);
        if (QFile::encodeName(path) != entry)
            onLeftOut(shownName(entry),
                      QStringLiteral("its name is not valid in the file system's encoding"));
        else
            paths << path;
    };
    const auto tooLong = [&](const QByteArray &start) {
        onLeftOut(
            shownName(start) + QStringLiteral("..."),
            QStringLiteral("the name is longer than a path can be (%1 bytes)").arg(MaxPathBytes));
    };
    if (fd < 0 || !readEntries(fd, separator, stopped, add, tooLong, error)) {
        problem = QStringLiteral("cannot read the list of files %1: %2").arg(name, error);
        return false;
    }
    return true;
}

} // namespace

bool buildSourceList(const ListOptions &options, const MatchOptions &matching,
                     SourceFileList &sources, QString &problem, bool &incomplete,
                     const std::function<bool()> &stopped) {
    incomplete = false;
    QStringList paths = options.paths;
    // Walk failures other than unreadable folders are reported and the scan goes on.
    QTextStream err(stderr);
    ConsolePrompts prompts(err);
    ScanHooks hooks;
    hooks.prompts = &prompts;
    // What a scan or a list cannot carry is named, and the list is then incomplete.
    hooks.onLeftOut = [&](const QString &path, const QString &why) {
        err << QStringLiteral("tessaline-cli: left out ") << forReader(err, path)
            << QStringLiteral(": ") << why << Qt::endl;
        incomplete = true;
    };
    // Listed paths come after those on the command line, and are taken as they are.
    const char separator = options.nullEnded ? '\0' : '\n';
    for (const QString &list : options.filesFrom) {
        if (!readPathList(list, separator, stopped, paths, problem, hooks.onLeftOut))
            return false;
        if (stopped())
            return true;
    }
    for (const QString &path : paths) {
        // A file goes in unchanged, as a dropped file does; a folder as a dropped folder does.
        if (isFolderArgument(path))
            sources.append(FolderScan::scanFolder(path, FolderScan::EveryFile, hooks));
        else
            sources.append(path);
    }
    const QString pattern = FolderScan::patternForExtension(options.extension);
    for (const QString &folder : options.scans)
        sources.append(FolderScan::scanFolder(folder, pattern, hooks));
    for (const QString &text : options.removeContaining)
        removeEntriesContaining(sources, text, matching);
    for (const QString &text : options.removeNotContaining)
        removeEntriesNotContaining(sources, text, matching);
    return true;
}
