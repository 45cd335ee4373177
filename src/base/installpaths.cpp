/*
 * Finds the converter worker and the sample folder, trying the program's own folder before a place
 * relative to it that the build may set by macro, and formats the version line.
 */
#include "base/installpaths.h"

#include <QDir>
#include <QFileInfo>

// The installed places relative to the programs' folder, as the build configured them.
#ifndef TESSALINE_WORKER_FROM_BIN
#define TESSALINE_WORKER_FROM_BIN "../libexec/tessaline"
#endif
#ifndef TESSALINE_SAMPLES_FROM_BIN
#define TESSALINE_SAMPLES_FROM_BIN "../share/tessaline/Samples"
#endif

namespace {

// cleanPath folds the "../" parts, so "/p/bin" with "../share/a" gives "/p/share/a".
QString installed(const QString &programFolder, const char *relative) {
    return QDir::cleanPath(programFolder + QLatin1Char('/') + QLatin1String(relative));
}

} // namespace

namespace InstallPaths {

QString workerProgram(const QString &programFolder) {
    const QString name = QStringLiteral("/tessaline-convert");
    for (const QString &path :
         {programFolder + name, installed(programFolder, TESSALINE_WORKER_FROM_BIN) + name}) {
        // A folder or a non-executable file of that name is skipped, and the next place is tried.
        if (const QFileInfo info(path); info.isFile() && info.isExecutable())
            return path;
    }
    return QString();
}

QString samplesFolder(const QString &programFolder) {
    const QString beside = programFolder + QStringLiteral("/Samples");
    if (QFileInfo(beside).isDir())
        return beside;
    const QString shared = installed(programFolder, TESSALINE_SAMPLES_FROM_BIN);
    // When neither folder exists the beside path is still given, so the result is never empty.
    return QFileInfo(shared).isDir() ? shared : beside;
}

QString versionLine(const QString &programName) {
    return programName + QLatin1Char(' ') + QStringLiteral(TESSALINE_VERSION);
}

} // namespace InstallPaths
