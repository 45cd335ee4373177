#pragma once

#include "cli/rowprinter.h"
#include "engine/extractionjob.h"

#include <QString>
#include <QTextStream>

#include <optional>

class ResultTable;
struct FilePreview;

// What a run prints and writes.
struct OutputOptions {
    RowFormat format = RowFormat::Tabs; // --json, --jsonl or --clipboard-text, at most one
    std::optional<QString> saveSpaced;  // --save-spaced FILE
    std::optional<QString> saveComma;   // --save-comma FILE
    bool quiet = false;                 // --quiet: no progress line

    // True when an export or the clipboard text needs every row at the end, kept in a table.
    bool everyRowNeeded() const {
        return format == RowFormat::Clipboard || saveSpaced || saveComma;
    }
};

// Flushes out; false, said on err, when not everything reached it. A reader that went away (a
// pipe closed by `| head`) is an ordinary end, not a failure.
bool outputWritten(QTextStream &out, QTextStream &err);
// Prints a preview's rows; its exit status. With page markers, a marker line stands for each
// page break: form feeds are left out of the rows, and a row of form feeds alone is not printed.
int printPreview(const FilePreview &preview, bool pageMarkers, QTextStream &out, QTextStream &err);
struct WrittenResults {
    bool rows = true;  // everything printed reached standard output
    bool files = true; // every export file asked for was written
};
// Ends what the printer printed during the run (the JSON object's end, the message line, the
// clipboard text) and writes the export files options name from results, the table kept
// when they are asked for; a stopped run leaves files that are there alone.
WrittenResults writeResults(const OutputOptions &options, RowPrinter &printer,
                            const ResultTable *results, const RunReport &report, QTextStream &out,
                            QTextStream &err);
