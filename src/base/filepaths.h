#pragma once

#include <QString>

// The path cut before the last "." of its file name; the whole path when the name has none.
QString pathWithoutExtension(const QString &path);
// Where the converter's text for a PDF is said to be: the path without extension + ".txt".
QString textPathFor(const QString &pdfPath);
// The part of a path after the last "/"; the whole string when there is none.
QString fileNameOfPath(const QString &path);
// True when the path's modification time can be read (also for a folder); never fails.
bool fileExists(const QString &path);
// Deletes a file, also a read-only one; never fails.
void deleteFileQuietly(const QString &path);
