#pragma once

#include "engine/extractionjob.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <optional>

class ResultTable;
struct FilePreview;

// Options that shape what a run prints and writes, and those that replace the run.
void addOutputOptions(QCommandLineParser &parser);
// A usage error of these options: its exit status, or std::nullopt when they are fine.
std::optional<int> checkOutputOptions(const QCommandLineParser &parser, QTextStream &err);
// The PDF whose preview replaces the run, or empty.
QString previewRequested(const QCommandLineParser &parser);
// Flushes out; false, said on err, when not everything reached it.
bool outputWritten(QTextStream &out, QTextStream &err);
// Prints a preview's rows; its exit status.
int printPreview(const FilePreview &preview, QTextStream &out, QTextStream &err);
struct WrittenResults {
    bool rows = true;  // everything printed reached standard output
    bool files = true; // every export file asked for was written
};
// Prints the run's results on out as the options ask (rows by default) and writes the files
// they name; a stopped run leaves files that are there alone.
WrittenResults writeResults(const QCommandLineParser &parser, const ResultTable &results,
                            const RunReport &report, QTextStream &out, QTextStream &err);
