#pragma once

#include "engine/extractionjob.h"
#include "engine/rowsink.h"

#include <QSet>
#include <QString>
#include <QTextStream>

#include <functional>
#include <memory>

class ResultTable;

// How the rows reach standard output.
enum class RowFormat {
    Tabs,      // one line per row, cells joined by TAB; TAB, CR, LF and backslash escaped
    Json,      // one object {"columns","rows","failures","message"}, its rows written as they come
    JsonLines, // one object a line: the columns, each row and failure as it comes, the message
    Clipboard, // the clipboard text, which needs every row: printed at the end
};

// A cell as a tab-separated line carries it: backslash, TAB, LF and CR become \\, \t, \n, \r.
QString escapedCell(const QString &cell);
// The text as a JSON string, quotes included.
QString jsonString(const QString &text);

// The command line's rows: each batch the run hands over is printed and flushed at once, so rows
// reach a pipe file by file, in list order, while the run goes on. What the duplicate tests need
// is kept: the compared cells of the rows printed (nothing with --keep-duplicates), or, when a
// table is given because an export or the clipboard text needs every row, the table itself.
class RowPrinter final : public RowSink {
public:
    RowPrinter(RowFormat format, QTextStream &out, bool keepDuplicates, ResultTable *table);
    ~RowPrinter() override;

    void useColumns(RowColumns columns) override;
    bool containsRow(const ResultRow &row, RowMatch match) const override;
    void appendRowsFrom(const QString &source, std::vector<ResultRow> rows) override;
    void appendNewRowsFrom(const QString &source, std::vector<ResultRow> rows,
                           RowMatch match) override;

    // A file that could not be read: a line of its own with --jsonl, in the object's failures
    // with --json (from the report), on standard error otherwise (in the final message).
    void printFailure(const RunFailure &failure);
    // What follows the last row: the end of the JSON object, the message line, the clipboard text.
    void finish(const RunReport &report);
    // Nothing more is written: the reader is gone.
    void stop() { m_stopped = true; }
    // Rows go to a terminal, where a person reads them: control characters are shown as \xNN.
    void setForTerminal(bool forTerminal) { m_forTerminal = forTerminal; }
    // A shard's --jsonl lines of rows and failures carry "at", the position in the whole list of
    // the file they come from, from here on.
    void setPosition(qint64 at) { m_at = at; }
    // The rows printed so far.
    qint64 printedRows() const { return m_printedRows; }

    // Called before anything is written, e.g. to clear a progress line on the same terminal.
    std::function<void()> beforeWrite;
    // Called after a batch of rows was written, with how many.
    std::function<void(qint64 rows)> afterRows;
    // Called once when standard output refuses a write.
    std::function<void()> onWriteFailed;

private:
    // A 128-bit digest of the cells a duplicate test compares, in place of the cells: a row
    // printed costs 16 bytes however long it is. Two hashes under keys drawn for this run, so
    // no text can be made to collide with another on purpose; by chance, two of a billion
    // distinct rows share a digest with a likelihood of about 1 in 10^21.
    struct Digest {
        quint64 low = 0;
        quint64 high = 0;
        bool operator==(const Digest &other) const {
            return low == other.low && high == other.high;
        }
        friend size_t qHash(const Digest &digest, size_t seed = 0) {
            return size_t(digest.low) ^ seed;
        }
    };
    Digest digestOf(const ResultRow &row, RowMatch match) const;

    // Prints rows already judged, and hands them to the table when there is one.
    void print(const QString &source, std::vector<ResultRow> rows);
    void writeHead();
    void write(const QString &text);
    void flush();
    QString jsonRow(const ResultRow &row) const;
    QString positionMember() const;

    RowFormat m_format;
    QTextStream &m_out;
    bool m_keepDuplicates;
    ResultTable *m_table;                    // every row, when something needs them all
    std::unique_ptr<ResultTable> m_ownTable; // otherwise only the columns
    ResultTable *m_columns = nullptr;
    RowMatch m_match = RowMatch::First;
    QSet<Digest> m_seen;
    quint64 m_keys[2] = {};
    bool m_headWritten = false;
    bool m_firstJsonRow = true;
    bool m_stopped = false;
    bool m_failed = false;
    bool m_forTerminal = false;
    qint64 m_at = -1; // -1: the lines carry no position
    qint64 m_printedRows = 0;
};
