#pragma once

#include <QSet>
#include <QString>

#include <utility>
#include <vector>

struct ResultRow {
    QString first;
    QString second;  // empty for a row appended under the one-column layout
    int page = 0;    // the page of its PDF on which the row's text begins; 0 when not known
    int source = -1; // the PDF it came from, as the sink numbers them; -1 when not known
};

// The columns a run's rows fill besides their text.
struct RowColumns {
    bool source = false; // the PDF's path, first
    bool page = false;   // the page number
};

// Which cells two rows must share to be duplicates: the cells the run's columns show.
enum class RowMatch { First, FirstAndSecond, FirstAndPage, FirstSecondAndPage };

inline RowMatch rowMatchFor(RowColumns columns) {
    if (columns.source)
        return columns.page ? RowMatch::FirstSecondAndPage : RowMatch::FirstAndSecond;
    return columns.page ? RowMatch::FirstAndPage : RowMatch::First;
}

// Where a run puts its rows: the results table in the window, a table in the command line.
// The run judges duplicates against what the sink already holds.
class RowSink {
public:
    virtual ~RowSink() = default;

    // The columns of the run's rows. Rows already held stay.
    virtual void useColumns(RowColumns columns) = 0;
    // True when some row has the same cells as row, compared as match says (case-sensitive).
    virtual bool containsRow(const ResultRow &row, RowMatch match) const = 0;
    // Appends rows of one PDF.
    virtual void appendRowsFrom(const QString &source, std::vector<ResultRow> rows) = 0;
    // Appends those rows of one PDF whose cells, compared as match says, are in no row held and
    // in no row before them in rows.
    virtual void appendNewRowsFrom(const QString &source, std::vector<ResultRow> rows,
                                   RowMatch match) {
        const bool second =
            match == RowMatch::FirstAndSecond || match == RowMatch::FirstSecondAndPage;
        const bool page = match == RowMatch::FirstAndPage || match == RowMatch::FirstSecondAndPage;
        QSet<std::pair<std::pair<QString, QString>, int>> taken;
        std::vector<ResultRow> fresh;
        fresh.reserve(rows.size());
        for (ResultRow &row : rows) {
            const std::pair<std::pair<QString, QString>, int> key{
                {row.first, second ? row.second : QString()}, page ? row.page : 0};
            if (taken.contains(key) || containsRow(row, match))
                continue;
            taken.insert(key);
            fresh.push_back(std::move(row));
        }
        appendRowsFrom(source, std::move(fresh));
    }
};
