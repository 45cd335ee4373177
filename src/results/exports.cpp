/*
 * Turns a results table into three text forms. The spaced file and the clipboard text first
 * measure each column's width over every row, and over the titles for the file. They then build
 * each line cell by cell with appendPaddedCell, each cell padded and followed by a TAB. The comma
 * form skips widths and writes every row onto one line.
 */
#include "results/exports.h"

#include "results/resulttable.h"

#include <algorithm>

namespace Exports {

namespace {

// Visits rows by index from 0 to count()-1, which is the row order every output keeps.
template <typename Take> void forEachRow(const ResultTable &table, Take &&take) {
    for (int i = 0; i < table.count(); ++i)
        take(table.row(i));
}

// Each width starts at 0, so a column with no title and only empty cells keeps width 0. For
// example, a title "Name" (4) with cells "ab" and "abcdef" gives 6.
std::vector<int> columnWidths(const ResultTable &table, bool withTitles) {
    std::vector<int> widths(size_t(table.columnCount()), 0);
    if (withTitles) {
        for (size_t c = 0; c < widths.size(); ++c)
            widths[c] = int(table.column(int(c)).title.size());
    }
    forEachRow(table, [&](const ResultRow &row) {
        for (size_t c = 0; c < widths.size(); ++c)
            widths[c] = std::max(widths[c], int(table.cellText(row, int(c)).size()));
    });
    return widths;
}

// Every line ends with this CR LF, including the comma form's single line.
const QString lineEnd = QStringLiteral("\r\n");

} // namespace

std::vector<int> spacedColumnWidths(const ResultTable &table) {
    return columnWidths(table, true);
}

std::vector<int> clipboardColumnWidths(const ResultTable &table) {
    return columnWidths(table, false);
}

// With width 6, "ab" becomes "ab", four blanks and a TAB. A cell of 8 characters gets no blanks
// but still gets its TAB.
void appendPaddedCell(QString &line, const QString &cell, int width) {
    line += cell;
    const qsizetype blanks = width - cell.size();
    if (blanks > 0)
        line.append(QString(blanks, QLatin1Char(' ')));
    line += QLatin1Char('\t');
}

QString spacedTitleLine(const ResultTable &table, const std::vector<int> &widths) {
    QString line;
    // A width beyond the table's columns gets an empty title, padded like the rest.
    for (size_t c = 0; c < widths.size(); ++c)
        appendPaddedCell(line,
                         c < size_t(table.columnCount()) ? table.column(int(c)).title : QString(),
                         widths[c]);
    return line + lineEnd;
}

QString spacedRowLine(const ResultTable &table, const ResultRow &row,
                      const std::vector<int> &widths) {
    QString line;
    for (size_t c = 0; c < widths.size(); ++c)
        appendPaddedCell(line, table.cellText(row, int(c)), widths[c]);
    return line + lineEnd;
}

QString spacedText(const ResultTable &table) {
    const std::vector<int> widths = spacedColumnWidths(table);
    QString text = spacedTitleLine(table, widths);
    for (const ResultRow &row : table.rows())
        text += spacedRowLine(table, row, widths);
    return text;
}

QString commaDelimitedText(const ResultTable &table) {
    // The first cells, and the pages beside them where the table shows pages.
    std::vector<int> columns;
    for (int c = 0; c < table.columnCount(); ++c) {
        const ResultColumn::Cell cell = table.column(c).cell;
        if (cell == ResultColumn::Cell::First || cell == ResultColumn::Cell::Page)
            columns.push_back(c);
    }
    QString text;
    qsizetype length = lineEnd.size();
    // The reserve estimates the text: each row's first cell plus its comma, and 5 more per row
    // when more than one column is written. For rows "ab" and "cde" in one column this is 2+1+3+1
    // plus 2 for CR LF, which is 9, exactly what is written.
    for (const ResultRow &row : table.rows())
        length += row.first.size() + 1 + (columns.size() > 1 ? 5 : 0);
    text.reserve(length);
    forEachRow(table, [&](const ResultRow &row) {
        // With one column the first cell is read straight from the row, not through cellText. With
        // no such column, rows add nothing and the text is CR LF alone.
        if (columns.size() == 1) {
            text += row.first;
            text += QLatin1Char(',');
            return;
        }
        for (const int c : columns) {
            text += table.cellText(row, c);
            text += QLatin1Char(',');
        }
    });
    return text + lineEnd;
}

QString clipboardText(const ResultTable &table) {
    QString text;
    // An empty table gives empty text, not a lone CR LF.
    if (table.count() == 0)
        return text;
    const std::vector<int> widths = clipboardColumnWidths(table);
    forEachRow(table, [&](const ResultRow &row) {
        const qsizetype start = text.size();
        for (size_t c = 0; c < widths.size(); ++c)
            appendPaddedCell(text, table.cellText(row, int(c)), widths[c]);
        // The last TAB goes, then the blanks before it; trimming stops at this line's start.
        text.chop(1);
        // With widths 2 and 3 and cells "ab" and "c", the line is "ab\tc  \t" before and "ab\tc"
        // after. Blanks before an earlier TAB are kept.
        qsizetype end = text.size();
        while (end > start && text.at(end - 1) == QLatin1Char(' '))
            --end;
        text.truncate(end);
        text += lineEnd;
    });
    return text;
}

} // namespace Exports
