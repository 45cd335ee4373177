#include "cli/outputoptions.h"

#include "base/errorreport.h"
#include "base/filepaths.h"
#include "base/legacynames.h"

#include "cli/cliapp.h"
#include "cli/consoleprompts.h"
#include "results/exportfiles.h"
#include "results/exports.h"
#include "results/preview.h"
#include "results/resulttable.h"

#include <QFileDevice>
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

const QCommandLineOption &saveSpacedOption() {
    static const QCommandLineOption option{
        QStringLiteral("save-spaced"),
        QStringLiteral("Also write the results to FILE as column-aligned text (replacing FILE)."),
        QStringLiteral("FILE")};
    return option;
}

const QCommandLineOption &saveCommaOption() {
    static const QCommandLineOption option{
        QStringLiteral("save-comma"),
        QStringLiteral("Also write the results' first cells to FILE as one comma-delimited line "
                       "(replacing FILE)."),
        QStringLiteral("FILE")};
    return option;
}

const QCommandLineOption &clipboardTextOption() {
    static const QCommandLineOption option{
        QStringLiteral("clipboard-text"),
        QStringLiteral("Print the results as the clipboard copy holds them: TAB-separated, "
                       "aligned, CR LF line ends.")};
    return option;
}

const QCommandLineOption &previewOption() {
    static const QCommandLineOption option{
        QStringLiteral("preview"),
        QStringLiteral("Print the first 100 lines of PDF's text as the preview shows them, or "
                       "the message in their place, and exit without a run."),
        QStringLiteral("PDF")};
    return option;
}

void printRows(const ResultTable &results, QTextStream &out) {
    const int columns = results.columnCount();
    for (const ResultRow &row : results.rows()) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                out << QLatin1Char('\t');
            out << results.cellText(row, c);
        }
        out << QLatin1Char('\n');
    }
}

void printJson(const ResultTable &results, const RunReport &report, QTextStream &out) {
    QJsonArray columns;
    for (int c = 0; c < results.columnCount(); ++c)
        columns.append(results.column(c).title);
    QJsonArray rows;
    for (const ResultRow &row : results.rows()) {
        QJsonArray cells;
        for (int c = 0; c < results.columnCount(); ++c) {
            // The page is a number, or null for a row whose page is not known.
            if (results.column(c).cell == ResultColumn::Cell::Page)
                cells.append(row.page > 0 ? QJsonValue(row.page) : QJsonValue());
            else
                cells.append(results.cellText(row, c));
        }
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

void addOutputOptions(QCommandLineParser &parser) {
    parser.addOptions({jsonOption(), saveSpacedOption(), saveCommaOption(), clipboardTextOption(),
                       previewOption()});
}

std::optional<int> checkOutputOptions(const QCommandLineParser &parser, QTextStream &err) {
    if (parser.isSet(jsonOption()) && parser.isSet(clipboardTextOption())) {
        err << QStringLiteral("tessaline-cli: --json and --clipboard-text each replace the rows; "
                              "choose one")
            << Qt::endl;
        return ExitStatus::Usage;
    }
    return std::nullopt;
}

QString previewRequested(const QCommandLineParser &parser) {
    return parser.isSet(previewOption()) ? parser.value(previewOption()) : QString();
}

bool outputWritten(QTextStream &out, QTextStream &err) {
    out.flush();
    const auto *device = qobject_cast<const QFileDevice *>(out.device());
    if (out.status() == QTextStream::Ok && (!device || device->error() == QFileDevice::NoError))
        return true;
    err << QStringLiteral("tessaline-cli: the results could not all be written to standard output")
        << Qt::endl;
    return false;
}

int printPreview(const FilePreview &preview, QTextStream &out, QTextStream &err) {
    for (const QString &row : preview.rows)
        out << row << QLatin1Char('\n');
    const bool written = outputWritten(out, err);
    err.flush();
    if (!written)
        return ExitStatus::OutputFailed;
    return preview.outcome == TextOutcome::TextReadable ? ExitStatus::AllRead
                                                        : ExitStatus::SomeNotRead;
}

WrittenResults writeResults(const QCommandLineParser &parser, const ResultTable &results,
                            const RunReport &report, QTextStream &out, QTextStream &err) {
    WrittenResults written;
    if (parser.isSet(jsonOption()))
        printJson(results, report, out);
    else if (parser.isSet(clipboardTextOption()))
        out << Exports::clipboardText(results);
    else
        printRows(results, out);
    written.rows = outputWritten(out, err);

    // Failures are reported on err as the window would show them, and make the status 1. The
    // results of a stopped run never take the place of a file that is there.
    const bool stopped = report.end == RunEnd::Stopped;
    const auto mayWrite = [&](const QString &path) {
        if (!stopped || !fileExists(path))
            return true;
        err << QStringLiteral("tessaline-cli: the run was stopped; ") << path
            << QStringLiteral(" is left as it was") << Qt::endl;
        return false;
    };
    ConsolePrompts prompts(err);
    if (parser.isSet(saveSpacedOption()) && mayWrite(parser.value(saveSpacedOption())))
        written.files =
            saveSpacedTextFile(results, parser.value(saveSpacedOption()), nullptr, prompts) &&
            written.files;
    if (parser.isSet(saveCommaOption()) && mayWrite(parser.value(saveCommaOption()))) {
        Procedure command(
            prompts, ErrorReport::location(ObjectNames::MainForm,
                                           ErrorLocations::clickOf(ObjectNames::SaveCommaButton)));
        written.files =
            writeCommaDelimitedFile(results, parser.value(saveCommaOption()), command) &&
            written.files;
    }
    return written;
}
