#include "cli/outputoptions.h"

#include "results/resulttable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QCommandLineOption &jsonOption() {
    static const QCommandLineOption option{
        QStringLiteral("json"),
        QStringLiteral("Print columns, rows, failures and the final message as one JSON object.")};
    return option;
}

void printRows(const ResultTable &results, QTextStream &out) {
    const bool twoColumns = results.columnCount() == 2;
    for (const ResultRow &row : results.rows()) {
        out << row.first;
        if (twoColumns)
            out << QLatin1Char('\t') << row.second;
        out << QLatin1Char('\n');
    }
}

void printJson(const ResultTable &results, const RunReport &report, QTextStream &out) {
    QJsonArray columns;
    for (int c = 0; c < results.columnCount(); ++c)
        columns.append(results.column(c).title);
    const bool twoColumns = results.columnCount() == 2;
    QJsonArray rows;
    for (const ResultRow &row : results.rows()) {
        QJsonArray cells{row.first};
        if (twoColumns)
            cells.append(row.second);
        rows.append(cells);
    }
    QJsonArray failures;
    for (const RunFailure &failure : report.failures)
        failures.append(QJsonObject{{QStringLiteral("path"), failure.path},
                                    {QStringLiteral("reason"), failure.reason}});
    const QJsonObject object{{QStringLiteral("columns"), columns},
                             {QStringLiteral("rows"), rows},
                             {QStringLiteral("failures"), failures},
                             {QStringLiteral("message"), report.message}};
    out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) << '\n';
}

} // namespace

void addOutputOptions(QCommandLineParser &parser) { parser.addOption(jsonOption()); }

std::optional<int> runInsteadOfExtraction(const QCommandLineParser &, ConversionJob &,
                                          ConsolePrompts &, bool, QTextStream &, QTextStream &) {
    return std::nullopt;
}

bool writeResults(const QCommandLineParser &parser, const ResultTable &results,
                  const RunReport &report, QTextStream &out, QTextStream &) {
    if (parser.isSet(jsonOption()))
        printJson(results, report, out);
    else
        printRows(results, out);
    return true;
}
