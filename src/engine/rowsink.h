#pragma once

#include <QString>

#include <vector>

struct ResultRow {
    QString first;
    QString second; // empty for a row appended under the one-column layout
};

// Where a run puts its rows: the results table in the window, a table in the command line.
// The run judges duplicates against what the sink already holds.
class RowSink {
public:
    virtual ~RowSink() = default;

    // The columns of the run's rows: path and line, or the line alone. Rows already held stay.
    virtual void useTwoColumns(bool twoColumns) = 0;
    // True when some row's first cell equals text exactly (case-sensitive).
    virtual bool containsText(const QString &text) const = 0;
    // True when some row holds exactly this first and second cell.
    virtual bool containsPair(const QString &first, const QString &second) const = 0;
    virtual void appendRows(std::vector<ResultRow> rows) = 0;
};
