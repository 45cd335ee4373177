/*
 * Reads results files into a ResultTable, line by line. readResultsLine parses one line: a
 * hand-written reader takes the common row shape, and QJsonDocument parses anything that reader
 * declines. columnsOfTitles and rowOfCells then check a parsed line against the table's columns.
 * appendResultsFile runs the loop. It gathers rows in batches of one source each, hands them to
 * the table, and collects failures and the message. Reading stops at the first line that does not
 * fit, and the rows already handed over stay in the table.
 */
#include "results/resultsfile.h"

#include "results/resulttable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

// Rows are handed to the table this many at a time, so a large file never sits whole in memory
// twice.
constexpr size_t BatchRows = 4096;

// Returns -1 when the object has no "at", so a missing position can be told from a given one. It
// returns std::nullopt when "at" is present but is not a whole number from 0, which makes the
// whole line unreadable. For example, 3.5 fails because 3.5 != double(qint64(3.5)) = 3, and the
// string "2" fails isDouble.
std::optional<qint64> positionIn(const QJsonObject &object) {
    const QJsonValue at = object.value(QLatin1String("at"));
    if (at.isUndefined())
        return qint64(-1);
    // A position is a whole number from 0; JSON numbers are doubles, exact to 2^53.
    const double value = at.toDouble(-1);
    if (!at.isDouble() || value < 0 || value != double(qint64(value)))
        return std::nullopt;
    return qint64(value);
}

// Reads the JSON string that starts at line[at], past its closing quote; false when it is none
// this reader takes (it then goes to the JSON parser).
bool readString(QByteArrayView line, qsizetype &at, QString &text) {
    if (at >= line.size() || line[at] != '"')
        return false;
    ++at;
    text.clear();
    qsizetype plain = at; // the start of the bytes not yet taken
    while (at < line.size()) {
        const char c = line[at];
        if (c == '"') {
            // Bytes between escapes are copied as one run and decoded as UTF-8 together, so
            // multi-byte characters pass through whole.
            text += QString::fromUtf8(line.sliced(plain, at - plain));
            ++at;
            return true;
        }
        // A raw control byte cannot stand inside a JSON string, so this reader declines the line.
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
        if (c != '\\') {
            ++at;
            continue;
        }
        text += QString::fromUtf8(line.sliced(plain, at - plain));
        // A backslash as the last byte has nothing to escape.
        if (at + 1 >= line.size())
            return false;
        const char escaped = line[at + 1];
        at += 2;
        switch (escaped) {
        case '"':
        case '\\':
        case '/':
            text += QLatin1Char(escaped);
            break;
        case 'n':
            text += QLatin1Char('\n');
            break;
        case 'r':
            text += QLatin1Char('\r');
            break;
        case 't':
            text += QLatin1Char('\t');
            break;
        case 'b':
            text += QLatin1Char('\b');
            break;
        case 'f':
            text += QLatin1Char('\f');
            break;
        case 'u': {
            if (at + 4 > line.size())
                return false;
            bool ok = false;
            const uint unit = line.sliced(at, 4).toByteArray().toUInt(&ok, 16);
            // A surrogate goes to the parser, which pairs them.
            if (!ok || (unit >= 0xD800 && unit <= 0xDFFF))
                return false;
            text += QChar(char16_t(unit));
            at += 4;
            break;
        }
        default:
            return false;
        }
        // The next plain run starts after the escape: in "a\nb" the runs are "a" and "b", with a
        // newline between them.
        plain = at;
    }
    // Reaching the end without a closing quote means the string is unterminated.
    return false;
}

// A row line as the command line writes it: {"row":[cells]} or {"row":[cells],"at":p}, its
// cells texts, whole numbers or null. std::nullopt for anything else, which the JSON parser
// then reads.
std::optional<ResultsLine> readRowLine(QByteArrayView line) {
    // Line ends are stripped so that the closing-brace test sees the object's own last byte.
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    constexpr QByteArrayView Start("{\"row\":[");
    if (!line.startsWith(Start))
        return std::nullopt;
    ResultsLine read;
    read.kind = ResultsLine::Kind::Row;
    qsizetype at = Start.size();
    // Reads at most 15 digits, which a double holds exactly. A 16th digit stops the read, and the
    // line then fails at the next expected byte, so it goes to the JSON parser. "0" passes; "07"
    // does not.
    const auto wholeNumber = [&](qint64 &value) {
        const qsizetype begin = at;
        value = 0;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - begin < 15)
            value = value * 10 + (line[at++] - '0');
        // No leading zeros but 0 itself, as a JSON writer writes numbers.
        return at > begin && (at - begin == 1 || line[begin] != '0');
    };
    // "[]" skips the loop and gives a row of no cells.
    if (at < line.size() && line[at] != ']') {
        for (;;) {
            ResultsCell &cell = read.cells.emplace_back();
            if (at < line.size() && line[at] == '"') {
                cell.kind = ResultsCell::Kind::Text;
                if (!readString(line, at, cell.text))
                    return std::nullopt;
            } else if (line.sliced(at).startsWith("null")) {
                at += 4;
            } else {
                qint64 number = 0;
                if (!wholeNumber(number))
                    return std::nullopt;
                cell.kind = ResultsCell::Kind::Number;
                cell.number = double(number);
            }
            // A comma leads to another cell; anything else ends the list, and that byte must be
            // ']'.
            if (at < line.size() && line[at] == ',') {
                ++at;
                continue;
            }
            break;
        }
    }
    if (at >= line.size() || line[at] != ']')
        return std::nullopt;
    ++at;
    constexpr QByteArrayView Position(",\"at\":");
    // "at" is taken only right after the array. Other member orders fail the final test and are
    // left to the parser.
    if (line.sliced(at).startsWith(Position)) {
        at += Position.size();
        if (!wholeNumber(read.at))
            return std::nullopt;
    }
    // The brace must be the very last byte, so trailing spaces also send the line to the parser.
    if (at + 1 != line.size() || line[at] != '}')
        return std::nullopt;
    return read;
}

} // namespace

// Lines the fast reader declines are parsed in full. These include lines with spaces, other member
// orders, surrogate escapes or numbers that are not whole.
std::optional<ResultsLine> readResultsLine(QByteArrayView line) {
    // Rows are nearly every line of a large file: they are read by hand when they are written
    // as the command line writes them.
    if (std::optional<ResultsLine> row = readRowLine(line))
        return row;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const std::optional<qint64> at = positionIn(object);
    if (!at)
        return std::nullopt;
    ResultsLine read;
    read.at = *at;
    // Every line is an object with one member, "at" besides it on rows and failures.
    const qsizetype members = object.size() - (*at >= 0 ? 1 : 0);
    if (members != 1)
        return std::nullopt;
    // When the first member is "at", the line's one other member is the next one.
    const QString key = object.constBegin().key() == QLatin1String("at")
                            ? (object.constBegin() + 1).key()
                            : object.constBegin().key();
    const QJsonValue value = object.value(key);
    if (key == QLatin1String("row") && value.isArray()) {
        read.kind = ResultsLine::Kind::Row;
        // Numbers stay doubles here; rowOfCells decides whether they are usable pages.
        for (const QJsonValue cell : value.toArray()) {
            ResultsCell &taken = read.cells.emplace_back();
            if (cell.isString()) {
                taken.kind = ResultsCell::Kind::Text;
                taken.text = cell.toString();
            } else if (cell.isDouble()) {
                taken.kind = ResultsCell::Kind::Number;
                taken.number = cell.toDouble();
            } else if (!cell.isNull()) {
                return std::nullopt;
            }
        }
    } else if (key == QLatin1String("failure") && value.isObject()) {
        const QJsonObject failure = value.toObject();
        const QJsonValue path = failure.value(QLatin1String("path"));
        const QJsonValue reason = failure.value(QLatin1String("reason"));
        if (!path.isString() || !reason.isString())
            return std::nullopt;
        read.kind = ResultsLine::Kind::Failure;
        read.failure = {path.toString(), reason.toString()};
    } else if (*at >= 0) {
        return std::nullopt; // only rows and failures are of a file
    } else if (key == QLatin1String("columns") && value.isArray()) {
        read.kind = ResultsLine::Kind::Columns;
        for (const QJsonValue title : value.toArray()) {
            if (!title.isString())
                return std::nullopt;
            read.titles << title.toString();
        }
    } else if (key == QLatin1String("message") && value.isString()) {
        read.kind = ResultsLine::Kind::Message;
        read.message = value.toString();
    } else if (key == QLatin1String("shard") && value.isObject()) {
        read.kind = ResultsLine::Kind::ShardHead;
        read.shard = value.toObject();
    } else if (key == QLatin1String("end") && value.isObject()) {
        read.kind = ResultsLine::Kind::ShardEnd;
        read.shard = value.toObject();
    } else {
        return std::nullopt;
    }
    return read;
}

// Tries each of the four column sets on a scratch table and compares its titles, in order, with
// the line's titles. For example, ["Source Filename","Page","Extraction Results"] gives source and
// page. Titles in another order, or with one extra, match none of the four.
std::optional<RowColumns> columnsOfTitles(const QStringList &titles) {
    ResultTable table;
    for (const bool source : {false, true}) {
        for (const bool page : {false, true}) {
            table.useColumns({source, page});
            QStringList shown;
            for (int c = 0; c < table.columnCount(); ++c)
                shown << table.column(c).title;
            if (shown == titles)
                return RowColumns{source, page};
        }
    }
    return std::nullopt;
}

std::optional<ResultRow> rowOfCells(const std::vector<ResultsCell> &cells,
                                    const ResultTable &table) {
    // There must be exactly one cell per column, read in the columns' order.
    if (qsizetype(cells.size()) != table.columnCount())
        return std::nullopt;
    ResultRow row;
    for (int c = 0; c < table.columnCount(); ++c) {
        const ResultsCell &cell = cells[size_t(c)];
        switch (table.column(c).cell) {
        case ResultColumn::Cell::Page: {
            // A page not known is null.
            if (cell.kind == ResultsCell::Kind::Null)
                break;
            const double page = cell.number;
            // A page must be a whole number from 1 to 1e9, which also keeps the int cast in range.
            // For example, 3 gives page 3, while 0, 2.5 or a text cell refuse the row.
            if (cell.kind != ResultsCell::Kind::Number || page < 1 || page > 1e9 ||
                page != double(int(page)))
                return std::nullopt;
            row.page = int(page);
            break;
        }
        case ResultColumn::Cell::First:
            // Text columns take neither null nor a number.
            if (cell.kind != ResultsCell::Kind::Text)
                return std::nullopt;
            row.first = cell.text;
            break;
        case ResultColumn::Cell::Second:
            if (cell.kind != ResultsCell::Kind::Text)
                return std::nullopt;
            row.second = cell.text;
            break;
        }
    }
    return row;
}

// Reads to the end or to the first line that does not fit. The rows gathered before that line are
// still appended.
OpenedResults appendResultsFile(QIODevice &file, ResultTable &table, bool keepDuplicates) {
    OpenedResults opened;
    const int before = table.count();
    bool columnsTaken = false;
    RowMatch match = RowMatch::First;
    QString source;
    std::vector<ResultRow> batch;
    // Hands the gathered rows, all of one source, to the table. Unless keepDuplicates is set, they
    // are tested for duplicates with the current columns' match.
    const auto hand = [&] {
        if (batch.empty())
            return;
        if (keepDuplicates)
            table.appendRowsFrom(source, std::move(batch));
        else
            table.appendNewRowsFrom(source, std::move(batch), match);
        batch.clear();
    };
    qint64 number = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        // The count includes blank lines, so problem names the line as it sits in the file.
        ++number;
        if (line.trimmed().isEmpty())
            continue;
        const std::optional<ResultsLine> read = readResultsLine(line);
        std::optional<ResultRow> row;
        // A row before any columns line has no columns to fit, so it leaves row empty and stops
        // the reading.
        if (read && read->kind == ResultsLine::Kind::Row && columnsTaken)
            row = rowOfCells(read->cells, table);
        std::optional<RowColumns> columns;
        if (read && read->kind == ResultsLine::Kind::Columns)
            columns = columnsOfTitles(read->titles);
        const bool fits = read && (read->kind != ResultsLine::Kind::Row || row) &&
                          (read->kind != ResultsLine::Kind::Columns || columns);
        if (!fits) {
            opened.problem = QStringLiteral("line %1 is not a line of results").arg(number);
            break;
        }
        switch (read->kind) {
        case ResultsLine::Kind::Columns:
            // The shards' outputs put together in one file repeat the columns: the same ones.
            hand();
            // The rows read under the old columns were handed over first with the old match. From
            // here on, rows are fitted and compared under the new columns.
            table.useColumns(*columns);
            match = rowMatchFor(*columns);
            columnsTaken = true;
            break;
        case ResultsLine::Kind::Row: {
            // The source column names the PDF; without it, the rows' PDF is not known.
            const QString rowSource =
                match == RowMatch::FirstAndSecond || match == RowMatch::FirstSecondAndPage
                    ? row->first
                    : QString();
            // A new source or a full batch hands the batch over, so each batch holds one source.
            // For example, rows of a.pdf, a.pdf, b.pdf go as two batches.
            if (rowSource != source || batch.size() >= BatchRows) {
                hand();
                source = rowSource;
            }
            batch.push_back(std::move(*row));
            break;
        }
        case ResultsLine::Kind::Failure:
            opened.failures.push_back(read->failure);
            break;
        case ResultsLine::Kind::Message:
            // A later message replaces an earlier one, so the last one is kept.
            opened.message = read->message;
            break;
        case ResultsLine::Kind::ShardHead:
        // Shard head and end lines hold nothing the table takes.
        case ResultsLine::Kind::ShardEnd:
            break;
        }
    }
    // Hands over the last batch, including the rows gathered before a failing line.
    hand();
    // Applies only when no line failed, so a line problem found earlier stands.
    if (opened.problem.isEmpty() && !columnsTaken)
        opened.problem = QStringLiteral("it holds no columns line");
    // Counted from the table, so rows left out as duplicates are not counted.
    opened.rows = table.count() - before;
    return opened;
}

OpenedResults appendResultsFile(const QString &path, ResultTable &table, bool keepDuplicates) {
    QFile file(path);
    // A file that cannot be opened gives QFile's reason and no rows.
    if (!file.open(QIODevice::ReadOnly)) {
        OpenedResults opened;
        opened.problem = file.errorString();
        return opened;
    }
    return appendResultsFile(file, table, keepDuplicates);
}
