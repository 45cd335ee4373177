#pragma once

#include "engine/extractionjob.h"
#include "engine/rowsink.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QIODevice;
class ResultTable;

// A results file is what tessaline-cli prints with --jsonl, one JSON object a line: the columns,
// each row and failure in list order, and the final message. A shard's output (--shard K/N) has
// a head line before them and an end line after, and each row and failure carries "at", its
// file's position in the whole list, from 0.
// A cell of a row line: a text, a number (a page) or null (a page not known).
struct ResultsCell {
    enum class Kind { Text, Number, Null };

    Kind kind = Kind::Null;
    QString text;
    double number = 0;
};

struct ResultsLine {
    enum class Kind { Columns, Row, Failure, Message, ShardHead, ShardEnd };

    Kind kind = Kind::Columns;
    QStringList titles;             // Columns
    std::vector<ResultsCell> cells; // Row: its cells, in the columns' order
    RunFailure failure;             // Failure
    QString message;                // Message
    qint64 at = -1;                 // Row, Failure: the file's position, when the line gives it
    QJsonObject shard;              // ShardHead, ShardEnd: what the line holds
};

// Reads one line of a results file, its line end or not; std::nullopt for anything else.
std::optional<ResultsLine> readResultsLine(QByteArrayView line);

// The columns a run writes under these titles; std::nullopt for titles no run writes.
std::optional<RowColumns> columnsOfTitles(const QStringList &titles);

// A row from its cells as written under the columns table shows; std::nullopt when they do not
// fit those columns.
std::optional<ResultRow> rowOfCells(const std::vector<ResultsCell> &cells,
                                    const ResultTable &table);

// What reading a results file found besides its rows.
struct OpenedResults {
    qint64 rows = 0; // the rows appended
    std::vector<RunFailure> failures;
    QString message; // the final message the file ends with; empty when it has none
    QString problem; // why the file could not be read to its end; empty when it could
};

// Appends the rows of a results file to table as a run appends them: the table takes the file's
// columns (the rows it holds stay), and a row whose cells the table holds already is left out,
// unless keepDuplicates. A row with a source column comes from the PDF it names. The rows before
// a line that cannot be read stay, and problem names the line.
OpenedResults appendResultsFile(QIODevice &file, ResultTable &table, bool keepDuplicates);
OpenedResults appendResultsFile(const QString &path, ResultTable &table, bool keepDuplicates);
