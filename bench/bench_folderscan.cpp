// The folder scan against `find DIR -iname '*.pdf'` on a tree of 100,000 files in 5,000 folders.
// Prints both times (best of several warm runs) and their ratio; the target is a ratio of 3 or
// less. Usage: bench_folderscan [runs]
#include "filelist/folderscan.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <limits>

namespace {

// The tree is TopFolders folders, each holding SubFoldersEach subfolders, and every folder gets
// FilesEach files: 50 × (99 + 1) = 5,000 folders × 20 = 100,000 files.
constexpr int TopFolders = 50;
constexpr int SubFoldersEach = 99; // 50 + 50 * 99 = 5,000 folders
constexpr int FilesEach = 20;      // 100,000 files

// Half the files are PDFs, some with an upper-case extension.
QString fileName(int index) {
    // The kind follows index % 4. Kinds 0 and 1 match "*.pdf" in any case (index 5 gives
    // "SCAN-5.PDF"), while kinds 2 and 3 never match. A folder's 20 files therefore hold 10 PDFs,
    // and the tree holds 50,000.
    switch (index % 4) {
    case 0:
        return QStringLiteral("report-%1.pdf").arg(index);
    case 1:
        return QStringLiteral("SCAN-%1.PDF").arg(index);
    case 2:
        return QStringLiteral("notes-%1.txt").arg(index);
    default:
        return QStringLiteral("data-%1.csv").arg(index);
    }
}

// Each folder reuses names 0 to 19, so file names repeat from folder to folder but never within
// one.
void fill(const QString &folder) {
    QDir().mkpath(folder);
    for (int i = 0; i < FilesEach; ++i) {
        // Opening for writing creates an empty file, and nothing is written. The two timings
        // therefore measure walking folders and matching names, not reading contents.
        QFile file(folder + QLatin1Char('/') + fileName(i));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file.fileName()));
    }
}

qint64 findOnce(const QString &root, qsizetype &found) {
    QElapsedTimer timer;
    timer.start();
    QProcess find;
    // The timer starts before the process does, so find's start-up cost counts against it, just as
    // the scan's set-up counts against the scan.
    find.start(QStringLiteral("find"), {root, QStringLiteral("-iname"), QStringLiteral("*.pdf")});
    find.waitForFinished(-1);
    const qint64 elapsed = timer.nsecsElapsed();
    // find prints one path per line, so counting newlines counts its matches. None of the folder
    // names end in ".pdf".
    found = find.readAllStandardOutput().count('\n');
    return elapsed;
}

qint64 scanOnce(const QString &root, qsizetype &found) {
    ScanHooks hooks;
    QElapsedTimer timer;
    timer.start();
    // Building the pattern falls inside the timed span, as does the walk.
    const QStringList paths =
        FolderScan::scanFolder(root, FolderScan::patternForExtension(QStringLiteral("pdf")), hooks);
    const qint64 elapsed = timer.nsecsElapsed();
    found = paths.size();
    return elapsed;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // The first argument sets the run count. A non-number reads as 0 and max raises it to 1. With
    // no argument there are 5 runs.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;

    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary folder");
    // The tree sits inside the temporary folder and is removed with it when main returns.
    const QString root = dir.filePath(QStringLiteral("tree"));
    out << "Building " << TopFolders * (SubFoldersEach + 1) << " folders with "
        << TopFolders * (SubFoldersEach + 1) * FilesEach << " files in " << root << Qt::endl;
    for (int top = 0; top < TopFolders; ++top) {
        const QString topFolder = root + QStringLiteral("/folder-%1").arg(top);
        fill(topFolder);
        for (int sub = 0; sub < SubFoldersEach; ++sub)
            fill(topFolder + QStringLiteral("/sub-%1").arg(sub));
    }

    qsizetype findCount = 0;
    qsizetype scanCount = 0;
    // This first find is thrown away. It brings the tree's folder entries into the system's cache
    // so the timed runs all compare warm walks.
    findOnce(root, findCount); // warm the caches
    qint64 bestFind = std::numeric_limits<qint64>::max();
    qint64 bestScan = std::numeric_limits<qint64>::max();
    // Each round times find and the scan once each, and min keeps the best of each across all
    // rounds.
    for (int run = 0; run < runs; ++run) {
        bestFind = std::min(bestFind, findOnce(root, findCount));
        bestScan = std::min(bestScan, scanOnce(root, scanCount));
    }
    const double findMs = double(bestFind) / 1e6;
    const double scanMs = double(bestScan) / 1e6;
    out << "find -iname '*.pdf': " << QString::number(findMs, 'f', 1) << " ms, " << findCount
        << " files" << Qt::endl;
    out << "folder scan \"pdf\":   " << QString::number(scanMs, 'f', 1) << " ms, " << scanCount
        << " files" << Qt::endl;
    out << "ratio: " << QString::number(scanMs / findMs, 'f', 2) << " (target: 3 or less)"
        << Qt::endl;
    // The exit status is 1 when the last runs' counts differ, so a fast scan that finds a
    // different number of PDFs than find still fails.
    return findCount == scanCount ? 0 : 1;
}
