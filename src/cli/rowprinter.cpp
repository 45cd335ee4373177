/*
 * Prints extraction rows to standard output as they arrive, as tab-separated text, JSON or JSON
 * Lines, or keeps them for the clipboard text, and decides which rows are new. Given a table, rows
 * and duplicate checks go to that table. Without one, the printer keeps only two-half digests of
 * the compared cells in m_seen, under random keys. print writes the head once, then the rows, then
 * flushes, and finish writes the closing text from the run report. Once m_failed or m_stopped is
 * set nothing more is written, but rows are still counted and stored.
 */
#include "cli/rowprinter.h"

#include "cli/terminaltext.h"
#include "results/exports.h"
#include "results/resulttable.h"

#include <QFileDevice>
#include <QRandomGenerator>

#include <algorithm>

// The backslash is escaped as well so that escapes stay distinct: a cell holding a tab gives \t,
// and a cell holding a backslash then t gives \\t.
QString escapedCell(const QString &cell) {
    const auto special = [](QChar c) {
        return c == QLatin1Char('\\') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
               c == QLatin1Char('\r');
    };
    // A cell with nothing to escape is returned as it is, without building a copy.
    if (std::none_of(cell.cbegin(), cell.cend(), special))
        return cell;
    QString escaped;
    escaped.reserve(cell.size() + 8);
    for (const QChar c : cell) {
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString jsonString(const QString &text) {
    QString json;
    json.reserve(text.size() + 2);
    json += QLatin1Char('"');
    // DEL and the C1 controls are escaped too: the same string, and none reaches a terminal raw.
    const auto control = [](QChar c) {
        return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
    };
    const auto plain = [&control](QChar c) {
        return !control(c) && c != QLatin1Char('"') && c != QLatin1Char('\\');
    };
    // With nothing to escape, the text is only quoted.
    if (std::all_of(text.cbegin(), text.cend(), plain))
        return json + text + QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            json += QStringLiteral("\\\"");
            break;
        case '\\':
            json += QStringLiteral("\\\\");
            break;
        case '\n':
            json += QStringLiteral("\\n");
            break;
        case '\r':
            json += QStringLiteral("\\r");
            break;
        case '\t':
            json += QStringLiteral("\\t");
            break;
        case '\b':
            json += QStringLiteral("\\b");
            break;
        case '\f':
            json += QStringLiteral("\\f");
            break;
        default:
            if (control(c))
                json += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                json += c;
        }
    }
    json += QLatin1Char('"');
    return json;
}

RowPrinter::RowPrinter(RowFormat format, QTextStream &out, bool keepDuplicates, ResultTable *table)
    : m_format(format), m_out(out), m_keepDuplicates(keepDuplicates), m_table(table) {
    // Without a caller's table, an empty table of the printer's own serves only as the column set
    // and never receives rows.
    if (!m_table)
        m_ownTable = std::make_unique<ResultTable>();
    m_columns = m_table ? m_table : m_ownTable.get();
    // Random keys seed both halves of every digest, so digests compare only within one printer.
    QRandomGenerator::system()->fillRange(m_keys);
}

RowPrinter::~RowPrinter() = default;

void RowPrinter::useColumns(RowColumns columns) {
    m_columns->useColumns(columns);
    m_match = rowMatchFor(columns);
}

RowPrinter::Digest RowPrinter::digestOf(const ResultRow &row, RowMatch match) const {
    // The first cell always takes part; the second and the page take part only when the match
    // names them.
    const bool second = match == RowMatch::FirstAndSecond || match == RowMatch::FirstSecondAndPage;
    const bool page = match == RowMatch::FirstAndPage || match == RowMatch::FirstSecondAndPage;
    // Example: first "ab" with second "c" and first "a" with second "bc" give the same bytes in
    // order, but different sizes, so their seeds differ.
    const auto add = [](size_t hash, const void *bytes, size_t size) {
        // The size goes into the seed, so that no cell runs on into the next.
        return qHashBits(bytes, size, hash ^ (size_t(size) * 0x9E3779B97F4A7C15ULL + 1));
    };
    Digest digest;
    // Two passes with different keys give the low and high halves, so a false duplicate needs both
    // halves to collide.
    for (int half = 0; half < 2; ++half) {
        size_t hash = size_t(m_keys[half]);
        hash = add(hash, row.first.constData(), size_t(row.first.size()) * sizeof(QChar));
        if (second)
            hash = add(hash, row.second.constData(), size_t(row.second.size()) * sizeof(QChar));
        if (page)
            hash = add(hash, &row.page, sizeof row.page);
        (half == 0 ? digest.low : digest.high) = quint64(hash);
    }
    return digest;
}

bool RowPrinter::containsRow(const ResultRow &row, RowMatch match) const {
    if (m_table)
        return m_table->containsRow(row, match);
    // The digests are of the cells the run's columns compare, which is what the run asks.
    Q_ASSERT(match == m_match || m_keepDuplicates);
    // With duplicates kept every row counts as new, and no digest is looked up.
    return !m_keepDuplicates && m_seen.contains(digestOf(row, match));
}

void RowPrinter::appendRowsFrom(const QString &source, std::vector<ResultRow> rows) {
    if (rows.empty())
        return;
    // Digests are recorded even for rows added without a check, so a later appendNewRowsFrom
    // treats them as already seen.
    if (!m_table && !m_keepDuplicates) {
        for (const ResultRow &row : rows)
            m_seen.insert(digestOf(row, m_match));
    }
    print(source, std::move(rows));
}

void RowPrinter::appendNewRowsFrom(const QString &source, std::vector<ResultRow> rows,
                                   RowMatch match) {
    // These cases are left to RowSink's own appendNewRowsFrom; only the digest path with the run's
    // match is handled here.
    if (m_table || m_keepDuplicates || match != m_match) {
        RowSink::appendNewRowsFrom(source, std::move(rows), match);
        return;
    }
    // One digest per row answers both whether it is new and what is kept of it.
    std::vector<ResultRow> fresh;
    fresh.reserve(rows.size());
    for (ResultRow &row : rows) {
        const qsizetype before = m_seen.size();
        // The set grows only for a new digest, so a repeat within the same batch is dropped too:
        // rows A, B, A print A and B.
        m_seen.insert(digestOf(row, match));
        if (m_seen.size() != before)
            fresh.push_back(std::move(row));
    }
    print(source, std::move(fresh));
}

void RowPrinter::print(const QString &source, std::vector<ResultRow> rows) {
    if (rows.empty())
        return;
    const auto count = qint64(rows.size());
    // Counted before the output checks, so rows still count in clipboard form or after a failed
    // write.
    m_printedRows += count;
    // Clipboard form prints nothing here, because its whole text comes from the table in finish.
    if (m_format != RowFormat::Clipboard && !m_stopped && !m_failed) {
        // The hook runs once before each burst of output, not once per row.
        if (beforeWrite)
            beforeWrite();
        writeHead();
        const int columns = m_columns->columnCount();
        QString text;
        for (const ResultRow &row : rows) {
            text.clear();
            switch (m_format) {
            case RowFormat::Tabs:
                for (int c = 0; c < columns; ++c) {
                    if (c > 0)
                        text += QLatin1Char('\t');
                    text += escapedCell(m_columns->cellText(row, c));
                }
                text += QLatin1Char('\n');
                break;
            case RowFormat::Json:
                // JSON rows share one array, so every row but the first is preceded by a comma.
                if (!m_firstJsonRow)
                    text += QLatin1Char(',');
                m_firstJsonRow = false;
                text += jsonRow(row);
                break;
            case RowFormat::JsonLines:
                text += QStringLiteral("{\"row\":") + jsonRow(row) + positionMember() +
                        QStringLiteral("}\n");
                break;
            case RowFormat::Clipboard:
                break;
            }
            write(text);
        }
        flush();
    }
    // Rows reach the table even when nothing was printed, so the exports and the clipboard text
    // still have them.
    if (m_table)
        m_table->appendRowsFrom(source, std::move(rows));
    if (afterRows)
        afterRows(count);
}

QString RowPrinter::jsonRow(const ResultRow &row) const {
    QString text = QStringLiteral("[");
    for (int c = 0; c < m_columns->columnCount(); ++c) {
        if (c > 0)
            text += QLatin1Char(',');
        // The page is a number, or null for a row whose page is not known.
        if (m_columns->column(c).cell == ResultColumn::Cell::Page)
            text += row.page > 0 ? QString::number(row.page) : QStringLiteral("null");
        else
            text += jsonString(m_columns->cellText(row, c));
    }
    return text + QLatin1Char(']');
}

QString RowPrinter::positionMember() const {
    // With m_at below zero the member is left out, and the line carries no "at".
    return m_at < 0 ? QString() : QStringLiteral(",\"at\":") + QString::number(m_at);
}

void RowPrinter::writeHead() {
    if (m_headWritten)
        return;
    m_headWritten = true;
    // Tab form has no head; the flag is still set, so this check runs only once.
    if (m_format != RowFormat::Json && m_format != RowFormat::JsonLines)
        return;
    QString columns = QStringLiteral("[");
    for (int c = 0; c < m_columns->columnCount(); ++c) {
        if (c > 0)
            columns += QLatin1Char(',');
        columns += jsonString(m_columns->column(c).title);
    }
    columns += QLatin1Char(']');
    // JSON opens an object whose rows array finish closes, while JSON Lines puts the columns on a
    // line of their own.
    if (m_format == RowFormat::Json)
        write(QStringLiteral("{\"columns\":") + columns + QStringLiteral(",\"rows\":["));
    else
        write(QStringLiteral("{\"columns\":") + columns + QStringLiteral("}\n"));
}

void RowPrinter::printFailure(const RunFailure &failure) {
    // Only JSON Lines prints failures as they come; JSON lists them from the report in finish.
    if (m_format != RowFormat::JsonLines || m_stopped || m_failed)
        return;
    if (beforeWrite)
        beforeWrite();
    writeHead();
    write(QStringLiteral("{\"failure\":{\"path\":") + jsonString(failure.path) +
          QStringLiteral(",\"reason\":") + jsonString(failure.reason) + QLatin1Char('}') +
          positionMember() + QStringLiteral("}\n"));
    flush();
}

void RowPrinter::finish(const RunReport &report) {
    if (m_stopped || m_failed)
        return;
    if (beforeWrite)
        beforeWrite();
    switch (m_format) {
    case RowFormat::Tabs:
        break;
    case RowFormat::Json: {
        // Called here too, so a run with no rows still opens the object that the tail closes.
        writeHead();
        QString tail = QStringLiteral("],\"failures\":[");
        for (size_t i = 0; i < report.failures.size(); ++i) {
            if (i > 0)
                tail += QLatin1Char(',');
            tail += QStringLiteral("{\"path\":") + jsonString(report.failures[i].path) +
                    QStringLiteral(",\"reason\":") + jsonString(report.failures[i].reason) +
                    QLatin1Char('}');
        }
        tail +=
            QStringLiteral("],\"message\":") + jsonString(report.message) + QStringLiteral("}\n");
        write(tail);
        break;
    }
    case RowFormat::JsonLines:
        writeHead();
        write(QStringLiteral("{\"message\":") + jsonString(report.message) + QStringLiteral("}\n"));
        break;
    case RowFormat::Clipboard:
        // The clipboard text needs the rows, and only a caller's table holds them.
        if (m_table)
            write(Exports::clipboardText(*m_table));
        break;
    }
    flush();
}

void RowPrinter::write(const QString &text) {
    // Text bound for a terminal goes through withControlsShown; otherwise it is written unchanged.
    m_out << (m_forTerminal ? withControlsShown(text) : text);
}

void RowPrinter::flush() {
    m_out.flush();
    const auto *device = qobject_cast<const QFileDevice *>(m_out.device());
    // The failure is reported once, and after it print, printFailure and finish write nothing
    // more.
    if (m_failed ||
        (m_out.status() == QTextStream::Ok && (!device || device->error() == QFileDevice::NoError)))
        return;
    m_failed = true;
    if (onWriteFailed)
        onWriteFailed();
}
