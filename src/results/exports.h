#pragma once

#include <QString>

#include <vector>

class ResultTable;
struct ResultRow;

// The text forms of the results table: the spaced text file, the comma-delimited file and the
// clipboard text. Widths count characters (UTF-16 units, as QString does); columns are the
// table's current columns, so a row's second cell is left out under the one-column layout and
// is empty under the two-column layout for a row added by a one-column run.
namespace Exports {

// The widest title or cell of each column (spaced text file).
std::vector<int> spacedColumnWidths(const ResultTable &table);
// The widest cell of each column, titles left out (clipboard text).
std::vector<int> clipboardColumnWidths(const ResultTable &table);

// Appends the cell, blanks up to the width (none when the cell is wider) and one TAB.
void appendPaddedCell(QString &line, const QString &cell, int width);
// One line of the spaced text file, CR LF included, over the columns that widths measured.
QString spacedTitleLine(const ResultTable &table, const std::vector<int> &widths);
QString spacedRowLine(const ResultTable &table, const ResultRow &row,
                      const std::vector<int> &widths);

// The whole spaced text file: the title line, then one line per row.
QString spacedText(const ResultTable &table);
// Every row's first cell followed by a comma, on one line ended by CR LF; with a page column,
// each row's page and first cell, in the order the columns show them. Nothing is quoted.
QString commaDelimitedText(const ResultTable &table);
// One line per row: the cells padded and TAB-separated, the last cell without padding or TAB
// and without trailing blanks, each line ended by CR LF. Empty for an empty table.
QString clipboardText(const ResultTable &table);

} // namespace Exports
