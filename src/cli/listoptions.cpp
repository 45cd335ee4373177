#include "cli/listoptions.h"

#include "cli/consoleprompts.h"
#include "cli/modeoptions.h"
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

const QCommandLineOption filesFromOption{
    QStringLiteral("files-from"),
    QStringLiteral("Read more PATHs from FILE (- for standard input), one a line. May be "
                   "repeated."),
    QStringLiteral("FILE")};
const QCommandLineOption nullOption{
    QStringList{QStringLiteral("0"), QStringLiteral("null")},
    QStringLiteral("The PATHs of --files-from end with a NUL byte, not a line end (as find "
                   "-print0 writes them), and so do those --list prints.")};
const QCommandLineOption scanOption{
    QStringLiteral("scan"),
    QStringLiteral("Add the files of DIR and all its sub-folders that have the extension given "
                   "by --extension. May be repeated."),
    QStringLiteral("DIR")};
const QCommandLineOption extensionOption{
    QStringLiteral("extension"),
    QStringLiteral("Extension of the files --scan takes; * for every file (default: pdf)."),
    QStringLiteral("EXT"), QStringLiteral("pdf")};
const QCommandLineOption removeContainingOption{
    QStringLiteral("remove-containing"),
    QStringLiteral("Remove the entries whose path contains TEXT, letter case ignored. May be "
                   "repeated."),
    QStringLiteral("TEXT")};
const QCommandLineOption removeNotContainingOption{
    QStringLiteral("remove-not-containing"),
    QStringLiteral("Remove the entries whose path does not contain TEXT, letter case ignored. "
                   "May be repeated."),
    QStringLiteral("TEXT")};
const QCommandLineOption listOption{
    QStringLiteral("list"), QStringLiteral("Print the finished list of files, one a line, and "
                                           "stop without extracting.")};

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

void addListOptions(QCommandLineParser &parser) {
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 QStringLiteral("PDF files to read; a folder adds every file in "
                                                "it and its sub-folders. Optional with --scan."),
                                 QStringLiteral("[PATH...]"));
    parser.addOptions({filesFromOption, nullOption, scanOption, extensionOption,
                       removeContainingOption, removeNotContainingOption, listOption});
}

bool buildSourceList(const QCommandLineParser &parser, SourceFileList &sources, QString &problem,
                     bool &incomplete, const std::function<bool()> &stopped) {
    incomplete = false;
    QStringList paths = parser.positionalArguments();
    const QStringList scans = parser.values(scanOption);
    const QStringList lists = parser.values(filesFromOption);
    if (paths.isEmpty() && scans.isEmpty() && lists.isEmpty()) {
        problem = QStringLiteral("no PATH given");
        return false;
    }
    if (parser.isSet(nullOption) && lists.isEmpty() && !parser.isSet(listOption)) {
        problem = QStringLiteral("--null goes with --files-from or --list");
        return false;
    }
    if (lists.count(QStringLiteral("-")) > 1) {
        problem = QStringLiteral("--files-from reads standard input once");
        return false;
    }
    const QString extension = parser.value(extensionOption);
    if (extension.isEmpty()) {
        problem = QStringLiteral("--extension needs a value");
        return false;
    }
    const MatchOptions matching = matchOptionsFor(parser);
    for (const QCommandLineOption &option : {removeContainingOption, removeNotContainingOption}) {
        const QStringList texts = parser.values(option);
        if (texts.contains(QString())) {
            problem = QStringLiteral("--%1 needs a text").arg(option.names().constFirst());
            return false;
        }
        for (const QString &text : texts) {
            const QString wrong = TextMatcher(text, matching).problem();
            if (!wrong.isEmpty()) {
                problem = QStringLiteral("--%1: ").arg(option.names().constFirst()) + wrong;
                return false;
            }
        }
    }
    for (const QString &folder : scans) {
        if (!FolderScan::isDirectory(folder)) {
            problem = QStringLiteral("no such folder: ") + folder;
            return false;
        }
    }
    for (const QString &path : paths) {
        if (path.endsWith(QLatin1Char('/')) && !FolderScan::isDirectory(path)) {
            problem = QStringLiteral("no such folder: ") + path;
            return false;
        }
    }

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
    const char separator = parser.isSet(nullOption) ? '\0' : '\n';
    for (const QString &list : lists) {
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
    const QString pattern = FolderScan::patternForExtension(extension);
    for (const QString &folder : scans)
        sources.append(FolderScan::scanFolder(folder, pattern, hooks));
    for (const QString &text : parser.values(removeContainingOption))
        removeEntriesContaining(sources, text, matching);
    for (const QString &text : parser.values(removeNotContainingOption))
        removeEntriesNotContaining(sources, text, matching);
    return true;
}

bool listRequested(const QCommandLineParser &parser) {
    return parser.isSet(listOption);
}

QChar listEntryEnd(const QCommandLineParser &parser) {
    return parser.isSet(nullOption) ? QChar(u'\0') : QChar(u'\n');
}
