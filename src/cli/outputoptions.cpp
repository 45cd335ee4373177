#include "cli/outputoptions.h"

#include "base/errorreport.h"
#include "base/filepaths.h"
#include "base/legacynames.h"

#include "cli/cliapp.h"
#include "cli/consoleprompts.h"
#include "cli/outputwatch.h"
#include "cli/terminaltext.h"
#include "results/exportfiles.h"
#include "results/exports.h"
#include "engine/previewjob.h"
#include "results/resulttable.h"

#include <QFileDevice>

namespace {

const QCommandLineOption &jsonOption() {
    static const QCommandLineOption option{
        QStringLiteral("json"),
        QStringLiteral("Print columns, rows, failures and the final message as one JSON object.")};
    return option;
}

const QCommandLineOption &jsonLinesOption() {
    static const QCommandLineOption option{
        QStringLiteral("jsonl"),
        QStringLiteral("Print one JSON object a line as the run goes: the columns, each row, each "
                       "failure, and last the final message.")};
    return option;
}

const QCommandLineOption &quietOption() {
    static const QCommandLineOption option{
        QStringLiteral("quiet"),
        QStringLiteral("Show no progress line, also when standard error is a terminal.")};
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

} // namespace

void addOutputOptions(QCommandLineParser &parser) {
    parser.addOptions({jsonOption(), jsonLinesOption(), saveSpacedOption(), saveCommaOption(),
                       clipboardTextOption(), previewOption(), quietOption()});
}

std::optional<int> checkOutputOptions(const QCommandLineParser &parser, QTextStream &err) {
    QStringList replacing;
    for (const QCommandLineOption *option :
         {&jsonOption(), &jsonLinesOption(), &clipboardTextOption()}) {
        if (parser.isSet(*option))
            replacing << QStringLiteral("--") + option->names().constFirst();
    }
    if (replacing.size() > 1) {
        err << QStringLiteral("tessaline-cli: %1 and %2 each replace the rows; choose one")
                   .arg(replacing[0], replacing[1])
            << Qt::endl;
        return ExitStatus::Usage;
    }
    return std::nullopt;
}

RowFormat rowFormatFor(const QCommandLineParser &parser) {
    if (parser.isSet(jsonOption()))
        return RowFormat::Json;
    if (parser.isSet(jsonLinesOption()))
        return RowFormat::JsonLines;
    if (parser.isSet(clipboardTextOption()))
        return RowFormat::Clipboard;
    return RowFormat::Tabs;
}

bool everyRowNeeded(const QCommandLineParser &parser) {
    return parser.isSet(clipboardTextOption()) || parser.isSet(saveSpacedOption()) ||
           parser.isSet(saveCommaOption());
}

bool quietRequested(const QCommandLineParser &parser) {
    return parser.isSet(quietOption());
}

QString previewRequested(const QCommandLineParser &parser) {
    return parser.isSet(previewOption()) ? parser.value(previewOption()) : QString();
}

bool outputWritten(QTextStream &out, QTextStream &err) {
    out.flush();
    const auto *device = qobject_cast<const QFileDevice *>(out.device());
    if (out.status() == QTextStream::Ok && (!device || device->error() == QFileDevice::NoError))
        return true;
    // The reader had what it wanted and went, as `| head` does: an ordinary end.
    if (readerGone(descriptorOf(out)))
        return true;
    err << QStringLiteral("tessaline-cli: the results could not all be written to standard output")
        << Qt::endl;
    return false;
}

int printPreview(const FilePreview &preview, QTextStream &out, QTextStream &err) {
    for (const QString &row : preview.rows)
        out << forReader(out, row) << QLatin1Char('\n');
    const bool written = outputWritten(out, err);
    err.flush();
    if (!written)
        return ExitStatus::OutputFailed;
    return preview.outcome == TextOutcome::TextReadable ? ExitStatus::AllRead
                                                        : ExitStatus::SomeNotRead;
}

WrittenResults writeResults(const QCommandLineParser &parser, RowPrinter &printer,
                            const ResultTable *results, const RunReport &report, QTextStream &out,
                            QTextStream &err) {
    WrittenResults written;
    printer.finish(report);
    written.rows = outputWritten(out, err);
    if (!results)
        return written;

    // Failures are reported on err as the window would show them, and make the status 1. The
    // results of a stopped run never take the place of a file that is there.
    const bool stopped = report.end == RunEnd::Stopped;
    const auto mayWrite = [&](const QString &path) {
        if (!stopped || !fileExists(path))
            return true;
        err << QStringLiteral("tessaline-cli: the run was stopped; ") << forReader(err, path)
            << QStringLiteral(" is left as it was") << Qt::endl;
        return false;
    };
    ConsolePrompts prompts(err);
    if (parser.isSet(saveSpacedOption()) && mayWrite(parser.value(saveSpacedOption())))
        written.files =
            saveSpacedTextFile(*results, parser.value(saveSpacedOption()), nullptr, prompts) &&
            written.files;
    if (parser.isSet(saveCommaOption()) && mayWrite(parser.value(saveCommaOption()))) {
        Procedure command(
            prompts, ErrorReport::location(ObjectNames::MainForm,
                                           ErrorLocations::clickOf(ObjectNames::SaveCommaButton)));
        written.files =
            writeCommaDelimitedFile(*results, parser.value(saveCommaOption()), command) &&
            written.files;
    }
    return written;
}
