#include "results/resultsfile.h"

#include "results/resulttable.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

// Rows are handed to the table this many at a time, so a large file never sits whole in memory
// twice.
constexpr size_t BatchRows = 4096;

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

} // namespace

std::optional<ResultsLine> readResultsLine(QByteArrayView line) {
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
    const QString key = object.constBegin().key() == QLatin1String("at")
                            ? (object.constBegin() + 1).key()
                            : object.constBegin().key();
    const QJsonValue value = object.value(key);
    if (key == QLatin1String("row") && value.isArray()) {
        read.kind = ResultsLine::Kind::Row;
        read.cells = value.toArray();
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

std::optional<ResultRow> rowOfCells(const QJsonArray &cells, const ResultTable &table) {
    if (cells.size() != table.columnCount())
        return std::nullopt;
    ResultRow row;
    for (int c = 0; c < table.columnCount(); ++c) {
        const QJsonValue cell = cells.at(c);
        switch (table.column(c).cell) {
        case ResultColumn::Cell::Page: {
            // A page not known is null.
            if (cell.isNull())
                break;
            const double page = cell.toDouble(-1);
            if (!cell.isDouble() || page < 1 || page > 1e9 || page != double(int(page)))
                return std::nullopt;
            row.page = int(page);
            break;
        }
        case ResultColumn::Cell::First:
            if (!cell.isString())
                return std::nullopt;
            row.first = cell.toString();
            break;
        case ResultColumn::Cell::Second:
            if (!cell.isString())
                return std::nullopt;
            row.second = cell.toString();
            break;
        }
    }
    return row;
}

OpenedResults appendResultsFile(QIODevice &file, ResultTable &table, bool keepDuplicates) {
    OpenedResults opened;
    const int before = table.count();
    bool columnsTaken = false;
    RowMatch match = RowMatch::First;
    QString source;
    std::vector<ResultRow> batch;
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
        ++number;
        if (line.trimmed().isEmpty())
            continue;
        const std::optional<ResultsLine> read = readResultsLine(line);
        std::optional<ResultRow> row;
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
            opened.message = read->message;
            break;
        case ResultsLine::Kind::ShardHead:
        case ResultsLine::Kind::ShardEnd:
            break;
        }
    }
    hand();
    if (opened.problem.isEmpty() && !columnsTaken)
        opened.problem = QStringLiteral("it holds no columns line");
    opened.rows = table.count() - before;
    return opened;
}

OpenedResults appendResultsFile(const QString &path, ResultTable &table, bool keepDuplicates) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        OpenedResults opened;
        opened.problem = file.errorString();
        return opened;
    }
    return appendResultsFile(file, table, keepDuplicates);
}
