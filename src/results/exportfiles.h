#pragma once

#include <QString>

class ProgressModel;
class Procedure;
class Prompts;
class ResultTable;

// Writes the results as the column-aligned text file, row by row, with the progress on bar
// when one is given. The file is replaced only once it has been written completely, so a
// failed save leaves the old one as it was; the failure is reported once through prompts.
// A pipe or a character device is written to, never replaced (see ReplacingFile).
// True when the file was saved: for a pipe or a device, when it took every byte.
// With fileError, a failure of the file itself (see FileError) is not reported but put there,
// for the caller to tell and to let the user choose another name.
bool saveSpacedTextFile(const ResultTable &table, const QString &path, ProgressModel *bar,
                        Prompts &prompts, QString *fileError = nullptr);

// Writes the comma-delimited file, reporting failures through the command that asked for it, under
// the same rule: the old file stays until the new one is complete. True when it was saved.
// fileError as for saveSpacedTextFile.
bool writeCommaDelimitedFile(const ResultTable &table, const QString &path, Procedure &command,
                             QString *fileError = nullptr);

// The progress caption while a file is written.
QString writingFileCaption(const QString &path);
