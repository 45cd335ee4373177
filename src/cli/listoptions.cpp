#include "cli/listoptions.h"

#include "cli/consoleprompts.h"
#include "cli/modeoptions.h"
#include "filelist/filenamefilters.h"
#include "filelist/folderscan.h"
#include "filelist/sourcefilelist.h"

#include <QFileInfo>

#include <cstdio>

namespace {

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

} // namespace

void addListOptions(QCommandLineParser &parser) {
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 QStringLiteral("PDF files to read; a folder adds every file in "
                                                "it and its sub-folders. Optional with --scan."),
                                 QStringLiteral("[PATH...]"));
    parser.addOptions({scanOption, extensionOption, removeContainingOption,
                       removeNotContainingOption, listOption});
}

bool buildSourceList(const QCommandLineParser &parser, SourceFileList &sources, QString &problem,
                     bool &incomplete) {
    incomplete = false;
    const QStringList paths = parser.positionalArguments();
    const QStringList scans = parser.values(scanOption);
    if (paths.isEmpty() && scans.isEmpty()) {
        problem = QStringLiteral("no PATH given");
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
    // What a scan cannot list is named, and the list is then incomplete.
    hooks.onLeftOut = [&](const QString &path, const QString &why) {
        err << QStringLiteral("tessaline-cli: left out ") << path << QStringLiteral(": ") << why
            << Qt::endl;
        incomplete = true;
    };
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
