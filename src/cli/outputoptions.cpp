/*
 * Brings a run's results to their destinations: rows and closing lines to standard output, and
 * export files to disk. Each step turns write trouble into a message on err and a status or flag.
 * outputWritten is the shared check after flushing, and printPreview and writeResults call it once
 * their text is out. A pipe whose reader left counts as success, while any other stream or file
 * error does not.
 */
#include "cli/outputoptions.h"

#include "base/errorreport.h"
#include "base/filepaths.h"
#include "base/legacynames.h"

#include "cli/cliapp.h"
#include "cli/consoleprompts.h"
#include "cli/outputwatch.h"
#include "cli/terminaltext.h"
#include "engine/extractionmode.h"
#include "engine/previewjob.h"
#include "results/exportfiles.h"
#include "results/exports.h"
#include "results/resulttable.h"

#include <QFileDevice>

bool outputWritten(QTextStream &out, QTextStream &err) {
    out.flush();
    // Only a stream on a file device has a device error to read; for any other device the stream's
    // own status decides.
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

int printPreview(const FilePreview &preview, bool pageMarkers, QTextStream &out, QTextStream &err) {
    for (const QString &row : preview.rows) {
        if (!pageMarkers) {
            out << forReader(out, row) << QLatin1Char('\n');
            continue;
        }
        // Example: a row of two form feeds becomes empty and is skipped, since the page marker
        // stands for it, while a row that was empty to begin with is still printed as an empty
        // line.
        const QString shown = withoutFormFeeds(row);
        if (shown.isEmpty() && !row.isEmpty())
            continue;
        out << forReader(out, shown) << QLatin1Char('\n');
    }
    const bool written = outputWritten(out, err);
    // Flushed so that a message written on err goes out before the status is returned.
    err.flush();
    if (!written)
        return ExitStatus::OutputFailed;
    return preview.outcome == TextOutcome::TextReadable ? ExitStatus::AllRead
                                                        : ExitStatus::SomeNotRead;
}

WrittenResults writeResults(const OutputOptions &options, RowPrinter &printer,
                            const ResultTable *results, const RunReport &report, QTextStream &out,
                            QTextStream &err) {
    WrittenResults written;
    printer.finish(report);
    // Decided before any file is written, so the rows' flag and the files' flag are set apart.
    written.rows = outputWritten(out, err);
    // With no table kept there are no rows to export, and only the printer's output counts.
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
    if (options.saveSpaced && mayWrite(*options.saveSpaced))
        written.files =
            saveSpacedTextFile(*results, *options.saveSpaced, nullptr, prompts) && written.files;
    if (options.saveComma && mayWrite(*options.saveComma)) {
        Procedure command(
            prompts, ErrorReport::location(ObjectNames::MainForm,
                                           ErrorLocations::clickOf(ObjectNames::SaveCommaButton)));
        written.files =
            writeCommaDelimitedFile(*results, *options.saveComma, command) && written.files;
    }
    return written;
}
