#include "base/filepaths.h"

#include <QFile>

#include <sys/stat.h>

QString pathWithoutExtension(const QString &path) {
    // Only a dot in the file name starts an extension: "/a.b/report" has none.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return dot <= slash ? path : path.left(dot);
}

QString textPathFor(const QString &pdfPath) {
    return pathWithoutExtension(pdfPath) + QStringLiteral(".txt");
}

QString fileNameOfPath(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

bool fileExists(const QString &path) {
    if (path.isEmpty())
        return false;
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

void deleteFileQuietly(const QString &path) {
    if (QFile::remove(path))
        return;
    // A read-only file: make it writable and try once more.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    QFile::remove(path);
}
