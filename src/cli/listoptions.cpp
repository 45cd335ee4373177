#include "cli/listoptions.h"

#include "filelist/sourcefilelist.h"

void addListOptions(QCommandLineParser &parser) {
    parser.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("PDF files to read."),
                                 QStringLiteral("PATH..."));
}

bool buildSourceList(const QCommandLineParser &parser, SourceFileList &sources, QString &problem) {
    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty()) {
        problem = QStringLiteral("no PATH given");
        return false;
    }
    // Each path goes in unchanged, as a dropped file does.
    sources.append(paths);
    return true;
}

bool listRequested(const QCommandLineParser &) { return false; }
