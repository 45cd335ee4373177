#pragma once

#include "cli/rowprinter.h"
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
// How the rows are printed.
RowFormat rowFormatFor(const QCommandLineParser &parser);
// True when an export or the clipboard text needs every row at the end, kept in a table.
bool everyRowNeeded(const QCommandLineParser &parser);
// True when no progress line is to be shown.
bool quietRequested(const QCommandLineParser &parser);
// The PDF whose preview replaces the run, or empty.
QString previewRequested(const QCommandLineParser &parser);
// Flushes out; false, said on err, when not everything reached it. A reader that went away (a
// pipe closed by `| head`) is an ordinary end, not a failure.
bool outputWritten(QTextStream &out, QTextStream &err);
// Prints a preview's rows; its exit status.
int printPreview(const FilePreview &preview, QTextStream &out, QTextStream &err);
struct WrittenResults {
    bool rows = true;  // everything printed reached standard output
    bool files = true; // every export file asked for was written
};
// Ends what the printer printed during the run (the JSON object's end, the message line, the
// clipboard text) and writes the export files the options name from results, the table kept
// when they are asked for; a stopped run leaves files that are there alone.
WrittenResults writeResults(const QCommandLineParser &parser, RowPrinter &printer,
                            const ResultTable *results, const RunReport &report, QTextStream &out,
                            QTextStream &err);
