#include "cli/cliapp.h"

#include "base/terminationsignals.h"
#include "cli/clioptions.h"
#include "cli/consoleprompts.h"
#include "cli/mergeinput.h"
#include "cli/outputwatch.h"
#include "cli/pageimagecommand.h"
#include "cli/progressline.h"
#include "cli/rowprinter.h"
#include "cli/shardrun.h"
#include "cli/terminaltext.h"
#include "conversion/conversionsettings.h"
#include "conversion/converterchoice.h"
#include "conversion/converterpaths.h"
#include "conversion/textcache.h"
#include "conversion/workerpool.h"
#include "engine/extractionjob.h"
#include "engine/previewjob.h"
#include "engine/progressmodel.h"
#include "filelist/sourcefilelist.h"
#include "results/resulttable.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>

#include <unistd.h>

namespace {

// The status of a command line that SIGINT, SIGTERM or SIGHUP asked to stop: 128 + the
// signal's number; 0 when none came.
int stoppedStatus() {
    const int signal = TerminationSignals::caughtSignal();
    return signal ? ExitStatus::StoppedBySignal + signal : 0;
}

// The console's prompts, with the password file's line for every password prompt.
void answerPasswords(ConsolePrompts &prompts, const CliOptions &options) {
    if (options.password)
        prompts.setPassword(*options.password);
}

// Prints the finished list in place of a run.
int printList(const ListOptions &options, const QStringList &paths, bool incomplete,
              QTextStream &out, QTextStream &err) {
    // A name may hold a line end, which only NUL-ended entries carry; a person at a terminal
    // sees its control characters shown.
    const QChar end = options.entryEnd();
    const bool forTerminal = writesToTerminal(out);
    for (const QString &path : paths)
        out << (forTerminal ? withControlsShown(path) : path) << end;
    if (!outputWritten(out, err))
        return ExitStatus::OutputFailed;
    return incomplete ? ExitStatus::SomeNotRead : ExitStatus::AllRead;
}

// The workers the command line must convert with (named, or for OCR), found unable to run when
// the first file needed a converter: what is under way stops at once, nothing more is printed,
// and the program says why. A run whose every text and failure is kept needs no converter, and
// checks none.
struct WorkersRefused {
    std::optional<WorkerPool::Check> check;
    std::function<void()> stop; // ends the run under way, from the event loop
};

// Says why the workers cannot be used: the exit status.
int reportRefusal(const WorkerPool::Check &found, QTextStream &err) {
    // A worker of another protocol runs, but would read this program's requests wrong.
    if (found.runs && found.protocol > 0 && !found.fits)
        err << QStringLiteral("tessaline-cli: the converter worker tessaline-convert speaks "
                              "protocol %1; this program speaks protocol %2")
                   .arg(found.protocol)
                   .arg(WorkerPool::protocol())
            << Qt::endl;
    else
        err << QStringLiteral("tessaline-cli: the converter worker tessaline-convert was not "
                              "found or does not run here")
            << Qt::endl;
    return ExitStatus::SomeNotRead;
}

// Finds the converter the options name and makes what the preview or the run converts with:
// std::nullopt when it is ready, else the exit status, said on err. The workers are checked
// when the first file needs them; refused tells of workers that must be used and cannot.
std::optional<int> setUpConverter(const CliOptions &options, ConverterPaths &paths,
                                  TextCache &cache, ConverterSetup &converter,
                                  WorkersRefused &refused, QTextStream &err) {
    ConversionSettings settings = options.conversion;
    if (settings.converterProgram) {
        if (!paths.useProgram(*settings.converterProgram)) {
            err << QStringLiteral("tessaline-cli: ") << paths.problem() << Qt::endl;
            return ExitStatus::SomeNotRead;
        }
    } else if (!paths.locate() &&
               (!paths.hasFolder() ||
                settings.converter == ConversionSettings::Converter::Pdftotext)) {
        err << QStringLiteral("tessaline-cli: ") << paths.problem() << Qt::endl;
        return ExitStatus::SomeNotRead;
    }
    // Workers when they can start; pdftotext processes otherwise, unless workers were named.
    settings.workersOnly =
        settings.usesWorkers() && (options.converterNamed || !settings.ocrLanguage.isEmpty());
    converter = makeConverterSetup(settings, paths, settings.keepText ? &cache : nullptr);
    onWorkersRefused(*converter.service, [&refused](const WorkerPool::Check &found) {
        refused.check = found;
        if (refused.stop)
            refused.stop();
    });
    if (!useCacheFolderAsSet(cache, settings))
        err << QStringLiteral("tessaline-cli: the cache folder ") << settings.cacheFolder
            << QStringLiteral(" is not used: ") << cache.diskProblem() << Qt::endl;
    return std::nullopt;
}

// Prints the preview of one PDF in place of a run.
int printPreviewOf(const CliOptions &options, const ConverterSetup &converter,
                   const WorkersRefused &refused, const TerminationSignals &termination,
                   QTextStream &out, QTextStream &err) {
    ConsolePrompts prompts(err);
    answerPasswords(prompts, options);
    PreviewJob preview(options.previewPath, options.password.has_value(), converter, nullptr);
    showPromptsOf(preview, prompts);
    preview.setPageMarkers(options.pageColumn);
    int status = ExitStatus::SomeNotRead;
    QObject::connect(&preview, &PreviewJob::finished, [&](const FilePreview &shown) {
        // The workers that had to read it cannot: that is said in place of the preview.
        if (!refused.check)
            status = printPreview(shown, options.pageColumn, out, err);
        QCoreApplication::exit(0);
    });
    QObject::connect(&termination, &TerminationSignals::received, &preview, &PreviewJob::cancel);
    preview.start();
    if (stoppedStatus())
        preview.cancel();
    if (!preview.isFinished())
        QCoreApplication::exec();
    if (refused.check)
        return reportRefusal(*refused.check, err);
    if (const int stopped = stoppedStatus())
        return stopped;
    return status;
}

// Runs the extraction over files and prints its rows as they come; shard, when the files are
// one.
int extract(const CliOptions &options, const QStringList &files, bool incomplete,
            const ConverterSetup &converter, WorkersRefused &refused,
            const TerminationSignals &termination, const ShardPlan *shard, QTextStream &out,
            QTextStream &err) {
    ConsolePrompts prompts(err);
    answerPasswords(prompts, options);
    // Rows are printed as each file is read; a table is kept only when something needs them all.
    std::unique_ptr<ResultTable> table;
    if (options.output.everyRowNeeded())
        table = std::make_unique<ResultTable>();
    RowPrinter printer(options.output.format, out, options.keepDuplicates, table.get());
    printer.setForTerminal(writesToTerminal(out));
    ProgressLine progressLine(err, !options.output.quiet && ::isatty(descriptorOf(err)) == 1);
    const auto clearHooks = qScopeGuard([&] { prompts.setBeforeWrite({}); });
    if (progressLine.isEnabled()) {
        prompts.setBeforeWrite([&] { progressLine.hide(); });
        // Rows bound for the same terminal take the line's place; it is drawn again below them.
        if (::isatty(descriptorOf(out)) == 1)
            printer.beforeWrite = [&] { progressLine.hide(); };
        printer.afterRows = [&](qint64 rows) { progressLine.addRows(rows); };
    }

    ProgressModel progress;
    RunSettings settings{files, options.password.has_value(), options.sourceColumn,
                         options.keepDuplicates, options.pageColumn};
    ExtractionJob run(makeMode(options.mode, options.matching), std::move(settings), converter,
                      printer, progress);
    showPromptsOf(run, prompts);
    if (shard)
        followShard(*shard, run, printer, out);
    QObject::connect(&run, &ExtractionJob::fileBegun, &progressLine, &ProgressLine::fileBegun);
    QObject::connect(&run, &ExtractionJob::fileFailed,
                     [&printer](const RunFailure &failure) { printer.printFailure(failure); });
    QObject::connect(&run, &ExtractionJob::finished, [&progressLine] {
        progressLine.finish();
        QCoreApplication::exit(0);
    });
    QObject::connect(&termination, &TerminationSignals::received, &run, &ExtractionJob::cancel);

    // A reader that goes away (`| head` has its lines) ends the run at once, quietly: nothing
    // more is printed, the conversions end, and the status is 0.
    bool readerLeft = false;
    const auto endForReader = [&] {
        if (readerLeft)
            return;
        readerLeft = true;
        printer.stop();
        run.abandon();
    };
    printer.onWriteFailed = [&] {
        if (readerGone(descriptorOf(out)))
            endForReader();
    };
    const OutputWatch watch(descriptorOf(out), &run, endForReader);
    // Workers that must read the files cannot: nothing more is printed, and the run ends.
    refused.stop = [&printer, &run] {
        printer.stop();
        QTimer::singleShot(0, &run, [&run] { run.abandon(); });
    };
    const auto forgetRun = qScopeGuard([&refused] { refused.stop = {}; });

    run.start();
    if (stoppedStatus())
        run.cancel();
    if (!run.isFinished())
        QCoreApplication::exec();
    progressLine.finish();
    if (refused.check)
        return reportRefusal(*refused.check, err);
    const RunReport &report = run.report();

    // A run that did not start was refused by a mode's input check or had nothing to read.
    if (!report.started)
        return ExitStatus::Usage;
    WrittenResults written = writeResults(options.output, printer, table.get(), report, out, err);
    if (shard && report.end == RunEnd::Done && written.rows)
        written.rows = writeShardEnd(*shard, printer, report, out, err);
    err.flush();
    if (report.end == RunEnd::Stopped) {
        const int stopped = stoppedStatus();
        if (readerLeft && !stopped)
            return written.files ? ExitStatus::AllRead : ExitStatus::SomeNotRead;
        return stopped ? stopped : ExitStatus::StoppedBySignal + SIGINT;
    }
    if (!written.rows)
        return ExitStatus::OutputFailed;
    return report.failures.empty() && written.files && !incomplete ? ExitStatus::AllRead
                                                                   : ExitStatus::SomeNotRead;
}

} // namespace

int runCommandLine(const QStringList &arguments, QTextStream &out, QTextStream &err) {
    CliOptions options;
    if (const std::optional<int> status = readCommandLine(arguments, options, out, err))
        return *status;
    if (options.shard.merge)
        return mergeShardOutputs(options, out, err);

    if (options.pageImage)
        return writePageImage(*options.pageImage, options, out, err);

    // Ctrl-C, SIGTERM, SIGHUP: stop the run or preview, end the conversions under way, keep
    // the rows. A list being read stops too: its read is interrupted, and it looks for the
    // signal.
    const TerminationSignals termination(TerminationSignals::BlockingCalls::Interrupt);

    // The list comes before the converter: a list read from a pipe may take long, and a signal
    // while it is read leaves no private folder behind.
    SourceFileList sources;
    bool incomplete = false;
    if (options.previewPath.isEmpty()) {
        QString problem;
        if (!buildSourceList(options.list, options.matching, sources, problem, incomplete,
                             [] { return TerminationSignals::caughtSignal() != 0; }))
            return usageError(problem, err);
    }
    // Stopped while the list was built: nothing was read.
    if (const int stopped = stoppedStatus())
        return stopped;
    // A shard reads its part of the finished list.
    std::optional<ShardPlan> shard;
    if (options.previewPath.isEmpty() && options.shard.isShard())
        shard.emplace(options, sources.paths(), !incomplete);
    const QStringList &files = shard ? shard->files() : sources.paths();
    if (options.previewPath.isEmpty() && options.list.printList)
        return printList(options.list, files, incomplete, out, err);
    if (shard && files.isEmpty() && shard->wholeCount() > 0)
        return printEmptyShard(options, *shard, !incomplete, out, err);

    ConverterPaths paths;
    // Nothing in memory: a run reads each file once, so only the folder on disk serves again.
    TextCache cache(0);
    WorkersRefused refused;
    ConverterSetup converter;
    if (const std::optional<int> status =
            setUpConverter(options, paths, cache, converter, refused, err))
        return *status;
    if (!options.previewPath.isEmpty())
        return printPreviewOf(options, converter, refused, termination, out, err);
    return extract(options, files, incomplete, converter, refused, termination,
                   shard ? &*shard : nullptr, out, err);
}
