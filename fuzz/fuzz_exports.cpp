// The export texts over a results table made from the input: the spaced text file has one line
// for the titles and one per row, every column padded to the same width on every line; the
// comma-delimited text is every first cell followed by a comma on one line; the clipboard text
// has one line per row, its last cell without trailing blanks. The duplicate index finds every
// row that was appended.
//
// Input: the first character chooses the layout ('0' start-up, '1' one column, '2' two
// columns); each following line is a row, its first TAB ending the first cell.
#include "fuzzcheck.h"

#include "results/exports.h"
#include "results/resulttable.h"

#include <QStringList>

#include <vector>

namespace {

const QString LineEnd = QStringLiteral("\r\n");

// Reads the texts of an export one expected piece at a time.
class Reader {
public:
    explicit Reader(const QString &text) : m_text(text) {}
    void expect(const QString &piece) {
        FUZZ_CHECK(QStringView(m_text).mid(m_at, piece.size()) == piece);
        m_at += piece.size();
    }
    void expectBlanks(qsizetype count) {
        for (qsizetype i = 0; i < count; ++i)
            expect(QStringLiteral(" "));
    }
    bool atEnd() const { return m_at == m_text.size(); }

private:
    const QString &m_text;
    qsizetype m_at = 0;
};

QString trimmedRight(const QString &cell) {
    qsizetype end = cell.size();
    while (end > 0 && cell.at(end - 1) == QLatin1Char(' '))
        --end;
    return cell.left(end);
}

ResultTable::Layout layoutOf(QChar choice) {
    switch (choice.unicode() % 3) {
    case 0:
        return ResultTable::Layout::StartUp;
    case 1:
        return ResultTable::Layout::OneColumn;
    default:
        return ResultTable::Layout::TwoColumns;
    }
}

void checkSpaced(const ResultTable &table) {
    const QString text = Exports::spacedText(table);
    const int columns = table.columnCount();
    std::vector<qsizetype> widths(size_t(columns), 0);
    for (int c = 0; c < columns; ++c) {
        widths[size_t(c)] = table.column(c).title.size();
        for (const ResultRow &row : table.rows())
            widths[size_t(c)] = std::max(widths[size_t(c)], table.cellText(row, c).size());
    }
    Reader reader(text);
    const auto line = [&](const std::vector<QString> &cells) {
        for (int c = 0; c < columns; ++c) {
            reader.expect(cells[size_t(c)]);
            reader.expectBlanks(widths[size_t(c)] - cells[size_t(c)].size());
            reader.expect(QStringLiteral("\t"));
        }
        reader.expect(LineEnd);
    };
    std::vector<QString> titles;
    for (int c = 0; c < columns; ++c)
        titles.push_back(table.column(c).title);
    line(titles);
    for (const ResultRow &row : table.rows())
        line({row.first, row.second});
    FUZZ_CHECK(reader.atEnd());
}

void checkComma(const ResultTable &table) {
    const QString text = Exports::commaDelimitedText(table);
    Reader reader(text);
    for (const ResultRow &row : table.rows()) {
        reader.expect(row.first);
        reader.expect(QStringLiteral(","));
    }
    reader.expect(LineEnd);
    FUZZ_CHECK(reader.atEnd());
}

void checkClipboard(const ResultTable &table) {
    const QString text = Exports::clipboardText(table);
    if (table.count() == 0) {
        FUZZ_CHECK(text.isEmpty());
        return;
    }
    qsizetype firstWidth = 0;
    for (const ResultRow &row : table.rows())
        firstWidth = std::max(firstWidth, row.first.size());
    Reader reader(text);
    for (const ResultRow &row : table.rows()) {
        if (table.columnCount() == 1) {
            reader.expect(trimmedRight(row.first));
        } else {
            reader.expect(row.first);
            reader.expectBlanks(firstWidth - row.first.size());
            reader.expect(QStringLiteral("\t"));
            reader.expect(trimmedRight(row.second));
        }
        reader.expect(LineEnd);
    }
    FUZZ_CHECK(reader.atEnd());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString input = Fuzz::text(data, size);
    ResultTable table;
    if (!input.isEmpty())
        table.setLayout(layoutOf(input.at(0)));
    std::vector<ResultRow> rows;
    const QString body = input.mid(1);
    const QStringList lines = body.isEmpty() ? QStringList() : body.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0 || table.layout() != ResultTable::Layout::TwoColumns)
            rows.push_back({line, QString()});
        else
            rows.push_back({line.left(tab), line.mid(tab + 1)});
    }
    // Half the rows one by one, the rest at once, as runs append them.
    const size_t half = rows.size() / 2;
    for (size_t i = 0; i < half; ++i)
        table.appendRow(rows[i].first, rows[i].second);
    table.appendRows(std::vector<ResultRow>(rows.begin() + qsizetype(half), rows.end()));
    FUZZ_CHECK(table.count() == int(rows.size()));
    for (const ResultRow &row : rows) {
        FUZZ_CHECK(table.containsText(row.first));
        FUZZ_CHECK(table.containsPair(row.first, row.second));
    }

    checkSpaced(table);
    checkComma(table);
    checkClipboard(table);

    // Without line breaks in the cells, each export has as many lines as the rules say.
    if (!input.contains(QLatin1Char('\r'))) {
        FUZZ_CHECK(Exports::spacedText(table).count(LineEnd) == table.count() + 1);
        FUZZ_CHECK(Exports::commaDelimitedText(table).count(LineEnd) == 1);
        FUZZ_CHECK(Exports::clipboardText(table).count(LineEnd) == table.count());
    }

    // After a removal the index still tells the rows apart from what is gone.
    if (table.count() > 0) {
        const ResultRow removed = table.row(0);
        table.removeRowAt(0);
        bool stillThere = false;
        for (const ResultRow &row : table.rows())
            stillThere = stillThere || row.first == removed.first;
        FUZZ_CHECK(table.containsText(removed.first) == stillThere);
    }
    return 0;
}
