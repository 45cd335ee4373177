#include "cli/cliapp.h"

#include "base/installpaths.h"
#include "cli/consoleprompts.h"
#include "cli/listoptions.h"
#include "cli/modeoptions.h"
#include "cli/outputoptions.h"
#include "cli/outputwatch.h"
#include "cli/progressline.h"
#include "cli/rowprinter.h"
#include "cli/terminaltext.h"
#include "conversion/conversionservice.h"
#include "conversion/converterchoice.h"
#include "conversion/converterpaths.h"
#include "engine/extractionjob.h"
#include "conversion/ocrlanguages.h"
#include "engine/progressmodel.h"
#include "conversion/textcache.h"
#include "conversion/workerpool.h"
#include "filelist/sourcefilelist.h"
#include "engine/previewjob.h"
#include "results/resulttable.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSocketNotifier>

#include <csignal>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QCommandLineOption versionOption{QStringLiteral("version"),
                                       QStringLiteral("Print the version and exit.")};
const QCommandLineOption sourceColumnOption{
    QStringLiteral("source-column"), QStringLiteral("Put each PDF's path beside its lines.")};
const QCommandLineOption pageColumnOption{
    QStringLiteral("page-column"),
    QStringLiteral("Put the page on which each row begins beside it (and page markers in "
                   "--preview).")};
const QCommandLineOption keepDuplicatesOption{
    QStringLiteral("keep-duplicates"),
    QStringLiteral("Keep lines that are already in the results.")};
const QCommandLineOption passwordFileOption{
    QStringLiteral("password-file"),
    QStringLiteral("Answer every password prompt with the first line of FILE."),
    QStringLiteral("FILE")};

const QCommandLineOption jobsOption{
    QStringLiteral("jobs"),
    QStringLiteral("Convert N files at once (default: the number of cores)."), QStringLiteral("N")};
const QCommandLineOption converterOption{
    QStringLiteral("converter"),
    QStringLiteral("workers (poppler in long-lived worker processes, the default) or pdftotext "
                   "(one pdftotext process per file). Workers that cannot run are replaced by "
                   "pdftotext processes, unless workers are named here."),
    QStringLiteral("NAME"), QStringLiteral("workers")};
const QCommandLineOption converterProgramOption{
    QStringLiteral("converter-program"),
    QStringLiteral("With --converter pdftotext: run PROGRAM, which takes pdftotext's arguments, "
                   "in place of the built-in pdftotext."),
    QStringLiteral("PROGRAM")};
const QCommandLineOption cacheOption{
    QStringLiteral("cache"),
    QStringLiteral("Keep converted texts between runs in the user's cache folder (%1), as the "
                   "window does (never those of files that needed a password).")
        .arg(TextCache::defaultDiskFolder())};
const QCommandLineOption cacheLimitOption{
    QStringLiteral("cache-limit"),
    QStringLiteral("With --cache or --cache-dir: the folder holds at most MEGABYTES (default "
                   "%1); the texts used longest ago go first.")
        .arg(TextCache::DefaultDiskBudget / (1024 * 1024)),
    QStringLiteral("MEGABYTES"), QString::number(TextCache::DefaultDiskBudget / (1024 * 1024))};
const QCommandLineOption cacheDirOption{
    QStringLiteral("cache-dir"),
    QStringLiteral("Keep converted texts in DIR between runs (never those of files that needed "
                   "a password)."),
    QStringLiteral("DIR")};
const QCommandLineOption memoryLimitOption{
    QStringLiteral("memory-limit"),
    QStringLiteral("Give each converter process at most MEGABYTES of address space (default %1; "
                   "0: no limit). A file that needs more is named and skipped.")
        .arg(ConversionService::DefaultMemoryLimitMegabytes),
    QStringLiteral("MEGABYTES"), QString::number(ConversionService::DefaultMemoryLimitMegabytes)};
const QCommandLineOption timeoutOption{
    QStringLiteral("timeout"),
    QStringLiteral("End a conversion that runs longer than SECONDS (default %1; 0: no limit).")
        .arg(ConversionService::DefaultTimeLimitSeconds),
    QStringLiteral("SECONDS"), QString::number(ConversionService::DefaultTimeLimitSeconds)};
const QCommandLineOption ocrOption{
    QStringLiteral("ocr"),
    QStringLiteral("Read scanned pages (those without text of their own) with Tesseract OCR, in "
                   "the built-in workers.")};
const QCommandLineOption ocrLanguageOption{
    QStringLiteral("ocr-lang"),
    QStringLiteral("Read scanned pages in LANG, Tesseract's name of an installed language such "
                   "as eng or deu (several joined by +); implies --ocr. Default: the user's "
                   "language where installed, else English."),
    QStringLiteral("LANG")};

// SIGINT, SIGTERM and SIGHUP ask the run to stop; the rows it has are still printed, and the
// exit status is 128 + the signal's number.
volatile std::sig_atomic_t interruptedBy = 0;
int interruptPipe[2] = {-1, -1};
constexpr int stoppingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onInterrupt(int signal) {
    interruptedBy = signal;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(interruptPipe[1], &byte, 1);
}

bool readWholeNumber(const QString &text, int minimum, int maximum, int &value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= minimum && value <= maximum;
}

int usageError(QCommandLineParser &parser, const QString &reason, QTextStream &err) {
    err << QStringLiteral("tessaline-cli: ") << reason << Qt::endl << parser.helpText();
    err.flush();
    return ExitStatus::Usage;
}

bool readPassword(const QString &path, QString &password, QString &problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem =
            QStringLiteral("cannot read the password file %1: %2").arg(path, file.errorString());
        return false;
    }
    // One line, read no further than a password can be long: a device or an endless pipe given
    // by mistake ends here too.
    constexpr qint64 MostBytes = 4096;
    QByteArray line = file.readLine(MostBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        problem =
            QStringLiteral("cannot read the password file %1: %2").arg(path, file.errorString());
        return false;
    }
    if (line.size() >= MostBytes && !line.endsWith('\n')) {
        problem = QStringLiteral("the first line of the password file %1 is longer than %2 bytes")
                      .arg(path)
                      .arg(MostBytes);
        return false;
    }
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    password = QString::fromUtf8(line);
    return true;
}

} // namespace

int runCommandLine(const QStringList &arguments, QTextStream &out, QTextStream &err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Extracts text lines from PDF files, as Tessaline does."));
    const QCommandLineOption help = parser.addHelpOption();
    parser.addOption(versionOption);
    parser.addOptions({sourceColumnOption, pageColumnOption, keepDuplicatesOption,
                       passwordFileOption, jobsOption, converterOption, converterProgramOption,
                       cacheOption, cacheDirOption, cacheLimitOption, timeoutOption,
                       memoryLimitOption, ocrOption, ocrLanguageOption});
    addListOptions(parser);
    addModeOptions(parser);
    addOutputOptions(parser);

    if (!parser.parse(arguments))
        return usageError(parser, parser.errorText(), err);
    if (parser.isSet(help)) {
        out << parser.helpText();
        return ExitStatus::AllRead;
    }
    if (parser.isSet(versionOption)) {
        out << InstallPaths::versionLine(QStringLiteral("tessaline-cli")) << QLatin1Char('\n');
        return outputWritten(out, err) ? ExitStatus::AllRead : ExitStatus::OutputFailed;
    }

    QString problem;
    if (!checkModeOptions(parser, problem))
        return usageError(parser, problem, err);
    int jobs = ConversionService::defaultParallelism();
    if (parser.isSet(jobsOption) &&
        !readWholeNumber(parser.value(jobsOption), 1, ConversionService::MaxParallelism, jobs))
        return usageError(parser,
                          QStringLiteral("--jobs takes a whole number from 1 to %1")
                              .arg(ConversionService::MaxParallelism),
                          err);
    int timeLimit = 0;
    if (!readWholeNumber(parser.value(timeoutOption), 0, ConversionService::MaxTimeLimitSeconds,
                         timeLimit))
        return usageError(parser,
                          QStringLiteral("--timeout takes a whole number of seconds from 0 to %1")
                              .arg(ConversionService::MaxTimeLimitSeconds),
                          err);
    int memoryLimit = 0;
    if (!readWholeNumber(parser.value(memoryLimitOption), 0,
                         ConversionService::MaxMemoryLimitMegabytes, memoryLimit) ||
        (memoryLimit > 0 && memoryLimit < ConversionService::MinMemoryLimitMegabytes))
        return usageError(parser,
                          QStringLiteral("--memory-limit takes 0 or a whole number of megabytes "
                                         "from %1 to %2")
                              .arg(ConversionService::MinMemoryLimitMegabytes)
                              .arg(ConversionService::MaxMemoryLimitMegabytes),
                          err);
    int cacheLimit = 0;
    if (!readWholeNumber(parser.value(cacheLimitOption), 0, 1024 * 1024, cacheLimit))
        return usageError(parser,
                          QStringLiteral("--cache-limit takes a whole number of megabytes from 0 "
                                         "to %1")
                              .arg(1024 * 1024),
                          err);
    const QString converterName = parser.value(converterOption);
    if (converterName != QStringLiteral("workers") && converterName != QStringLiteral("pdftotext"))
        return usageError(parser, QStringLiteral("--converter is workers or pdftotext"), err);
    // OCR is the workers': it needs them, Tesseract and the language.
    QString ocrLanguage;
    if (parser.isSet(ocrOption) || parser.isSet(ocrLanguageOption)) {
        if (converterName != QStringLiteral("workers") || parser.isSet(converterProgramOption))
            return usageError(parser,
                              QStringLiteral("--ocr needs the built-in workers (--converter "
                                             "workers, no --converter-program)"),
                              err);
        const OcrLanguages languages = findOcrLanguages(WorkerPool::installedWorker());
        if (!languages.available()) {
            err << QStringLiteral("tessaline-cli: --ocr cannot be used: ") << languages.problem
                << Qt::endl;
            return ExitStatus::Usage;
        }
        ocrLanguage = parser.isSet(ocrLanguageOption) ? parser.value(ocrLanguageOption)
                                                      : languages.defaultLanguage();
        if (!languages.offers(ocrLanguage)) {
            err << QStringLiteral("tessaline-cli: the OCR language \"") << ocrLanguage
                << QStringLiteral("\" is not installed; installed: ")
                << languages.installed.join(QStringLiteral(", ")) << Qt::endl;
            return ExitStatus::Usage;
        }
    }

    ConsolePrompts prompts(err);
    bool promptForPassword = false;
    if (parser.isSet(passwordFileOption)) {
        QString password;
        if (!readPassword(parser.value(passwordFileOption), password, problem))
            return usageError(parser, problem, err);
        prompts.setPassword(password);
        promptForPassword = true;
    }

    if (const std::optional<int> status = checkOutputOptions(parser, err))
        return *status;

    // Ctrl-C, SIGTERM, SIGHUP: stop the run or preview, end the conversions under way, keep
    // the rows.
    interruptedBy = 0;
    std::unique_ptr<QSocketNotifier> interruptNotifier;
    std::function<void()> onInterrupted = [] {};
    struct sigaction previous[std::size(stoppingSignals)]{};
    if (::pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        interruptNotifier =
            std::make_unique<QSocketNotifier>(interruptPipe[0], QSocketNotifier::Read);
        QObject::connect(interruptNotifier.get(), &QSocketNotifier::activated, [&] {
            char byte = 0;
            while (::read(interruptPipe[0], &byte, 1) > 0) {
            }
            onInterrupted();
        });
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(stoppingSignals); ++i)
            ::sigaction(stoppingSignals[i], &action, &previous[i]);
    }
    const auto restoreInterrupt = qScopeGuard([&] {
        if (!interruptNotifier)
            return;
        for (size_t i = 0; i < std::size(stoppingSignals); ++i)
            ::sigaction(stoppingSignals[i], &previous[i], nullptr);
        interruptNotifier.reset();
        ::close(interruptPipe[0]);
        ::close(interruptPipe[1]);
    });

    // The list comes before the converter: a list read from a pipe may take long, and a signal
    // while it is read leaves no private folder behind.
    const QString previewPath = previewRequested(parser);
    SourceFileList sources;
    bool incomplete = false;
    if (previewPath.isEmpty() &&
        !buildSourceList(parser, sources, problem, incomplete, [] { return interruptedBy != 0; }))
        return usageError(parser, problem, err);
    // Stopped while the list was built: nothing was read.
    if (interruptedBy)
        return ExitStatus::StoppedBySignal + int(interruptedBy);
    if (previewPath.isEmpty() && listRequested(parser)) {
        // A name may hold a line end, which only NUL-ended entries carry; a person at a terminal
        // sees its control characters shown.
        const QChar end = listEntryEnd(parser);
        const bool forTerminal = writesToTerminal(out);
        for (const QString &path : sources.paths())
            out << (forTerminal ? withControlsShown(path) : path) << end;
        if (!outputWritten(out, err))
            return ExitStatus::OutputFailed;
        return incomplete ? ExitStatus::SomeNotRead : ExitStatus::AllRead;
    }

    ConverterPaths paths;
    if (parser.isSet(converterProgramOption)) {
        if (!paths.useProgram(parser.value(converterProgramOption))) {
            err << QStringLiteral("tessaline-cli: ") << paths.problem() << Qt::endl;
            return ExitStatus::SomeNotRead;
        }
    } else if (!paths.locate() &&
               (!paths.hasFolder() || converterName == QStringLiteral("pdftotext"))) {
        err << QStringLiteral("tessaline-cli: ") << paths.problem() << Qt::endl;
        return ExitStatus::SomeNotRead;
    }
    // Workers when they can start; pdftotext processes otherwise, unless workers were named.
    const bool useWorkers =
        converterName == QStringLiteral("workers") && !parser.isSet(converterProgramOption);
    ConverterSetup converter;
    converter.paths = &paths;
    converter.service = makeConversionService(
        {useWorkers, paths.converterPath(), jobs, timeLimit, memoryLimit, paths.folder()});
    if (useWorkers && (parser.isSet(converterOption) || !ocrLanguage.isEmpty()) &&
        !qobject_cast<WorkerPool *>(settledService(converter.service.get()))) {
        // A worker of another protocol runs, but would read this program's requests wrong.
        const WorkerPool::Check found = WorkerPool::check(WorkerPool::installedWorker());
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
    converter.ocrLanguage = ocrLanguage;
    // Nothing in memory: a run reads each file once, so only the folder on disk serves again.
    TextCache cache(0);
    if (parser.isSet(cacheDirOption) || parser.isSet(cacheOption)) {
        const QString folder = parser.isSet(cacheDirOption) ? parser.value(cacheDirOption)
                                                            : TextCache::defaultDiskFolder();
        cache.setDiskBudget(qint64(cacheLimit) * 1024 * 1024);
        if (!cache.setDiskFolder(folder))
            err << QStringLiteral("tessaline-cli: the cache folder ") << folder
                << QStringLiteral(" is not used: ") << cache.diskProblem() << Qt::endl;
        converter.cache = &cache;
    }

    if (!previewPath.isEmpty()) {
        PreviewJob preview(previewPath, promptForPassword, converter, prompts, nullptr);
        preview.setPageMarkers(parser.isSet(pageColumnOption));
        int status = ExitStatus::SomeNotRead;
        QObject::connect(&preview, &PreviewJob::finished, [&](const FilePreview &shown) {
            status = printPreview(shown, out, err);
            QCoreApplication::exit(0);
        });
        onInterrupted = [&preview] { preview.cancel(); };
        preview.start();
        if (interruptedBy)
            preview.cancel();
        if (!preview.isFinished())
            QCoreApplication::exec();
        return interruptedBy ? ExitStatus::StoppedBySignal + int(interruptedBy) : status;
    }

    // Rows are printed as each file is read; a table is kept only when something needs them all.
    std::unique_ptr<ResultTable> table;
    if (everyRowNeeded(parser))
        table = std::make_unique<ResultTable>();
    RowPrinter printer(rowFormatFor(parser), out, parser.isSet(keepDuplicatesOption), table.get());
    printer.setForTerminal(writesToTerminal(out));
    ProgressLine progressLine(err, !quietRequested(parser) && ::isatty(descriptorOf(err)) == 1);
    const auto clearHooks = qScopeGuard([&] { prompts.setBeforeWrite({}); });
    if (progressLine.isEnabled()) {
        prompts.setBeforeWrite([&] { progressLine.hide(); });
        // Rows bound for the same terminal take the line's place; it is drawn again below them.
        if (::isatty(descriptorOf(out)) == 1)
            printer.beforeWrite = [&] { progressLine.hide(); };
        printer.afterRows = [&](qint64 rows) { progressLine.addRows(rows); };
    }

    ProgressModel progress;
    RunSettings settings{sources.paths(), promptForPassword, parser.isSet(sourceColumnOption),
                         parser.isSet(keepDuplicatesOption), parser.isSet(pageColumnOption)};
    ExtractionJob run(modeFor(parser), std::move(settings), converter, prompts, printer, progress);
    QObject::connect(&run, &ExtractionJob::fileBegun, &progressLine, &ProgressLine::fileBegun);
    QObject::connect(&run, &ExtractionJob::fileFailed,
                     [&printer](const RunFailure &failure) { printer.printFailure(failure); });
    QObject::connect(&run, &ExtractionJob::finished, [&progressLine] {
        progressLine.finish();
        QCoreApplication::exit(0);
    });
    onInterrupted = [&run] { run.cancel(); };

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

    run.start();
    if (interruptedBy)
        run.cancel();
    if (!run.isFinished())
        QCoreApplication::exec();
    progressLine.finish();
    const RunReport &report = run.report();

    // A run that did not start was refused by a mode's input check or had nothing to read.
    if (!report.started)
        return ExitStatus::Usage;
    const WrittenResults written = writeResults(parser, printer, table.get(), report, out, err);
    err.flush();
    if (report.end == RunEnd::Stopped) {
        if (readerLeft && !interruptedBy)
            return written.files ? ExitStatus::AllRead : ExitStatus::SomeNotRead;
        return ExitStatus::StoppedBySignal + int(interruptedBy ? interruptedBy : SIGINT);
    }
    if (!written.rows)
        return ExitStatus::OutputFailed;
    return report.failures.empty() && written.files && !incomplete ? ExitStatus::AllRead
                                                                   : ExitStatus::SomeNotRead;
}
