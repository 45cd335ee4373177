#include "cli/cliapp.h"

#include "cli/consoleprompts.h"
#include "cli/listoptions.h"
#include "cli/modeoptions.h"
#include "cli/outputoptions.h"
#include "engine/conversionjob.h"
#include "engine/converterinstallation.h"
#include "engine/converterrunner.h"
#include "engine/processpool.h"
#include "engine/progressmodel.h"
#include "engine/textcache.h"
#include "engine/workerpool.h"
#include "filelist/sourcefilelist.h"
#include "results/resulttable.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <csignal>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QCommandLineOption sourceColumnOption{
    QStringLiteral("source-column"), QStringLiteral("Put each PDF's path beside its lines.")};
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
                   "(one pdftotext process per file)."),
    QStringLiteral("NAME"), QStringLiteral("workers")};
const QCommandLineOption converterProgramOption{
    QStringLiteral("converter-program"),
    QStringLiteral("With --converter pdftotext: run PROGRAM, which takes pdftotext's arguments, "
                   "in place of the built-in pdftotext."),
    QStringLiteral("PROGRAM")};
const QCommandLineOption cacheDirOption{
    QStringLiteral("cache-dir"),
    QStringLiteral("Keep converted texts in DIR between runs (never those of files that needed "
                   "a password)."),
    QStringLiteral("DIR")};
const QCommandLineOption timeoutOption{
    QStringLiteral("timeout"),
    QStringLiteral("End a conversion that runs longer than SECONDS (default 120; 0: no limit)."),
    QStringLiteral("SECONDS"), QStringLiteral("120")};

// Ctrl-C asks the run to stop; the rows it has are still printed.
volatile std::sig_atomic_t interrupted = 0;
int interruptPipe[2] = {-1, -1};

void onInterrupt(int) {
    interrupted = 1;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(interruptPipe[1], &byte, 1);
}

bool readWholeNumber(const QString &text, int minimum, int &value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= minimum;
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
    QByteArray line = file.readLine();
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
    parser.addOptions({sourceColumnOption, keepDuplicatesOption, passwordFileOption, jobsOption,
                       converterOption, converterProgramOption, cacheDirOption, timeoutOption});
    addListOptions(parser);
    addModeOptions(parser);
    addOutputOptions(parser);

    if (!parser.parse(arguments))
        return usageError(parser, parser.errorText(), err);
    if (parser.isSet(help)) {
        out << parser.helpText();
        return ExitStatus::AllRead;
    }

    QString problem;
    if (!checkModeOptions(parser, problem))
        return usageError(parser, problem, err);
    int jobs = QThread::idealThreadCount();
    if (parser.isSet(jobsOption) && !readWholeNumber(parser.value(jobsOption), 1, jobs))
        return usageError(parser, QStringLiteral("--jobs takes a whole number of 1 or more"), err);
    int timeLimit = 0;
    if (!readWholeNumber(parser.value(timeoutOption), 0, timeLimit))
        return usageError(parser, QStringLiteral("--timeout takes a whole number of seconds"), err);
    const QString converterName = parser.value(converterOption);
    if (converterName != QStringLiteral("workers") && converterName != QStringLiteral("pdftotext"))
        return usageError(parser, QStringLiteral("--converter is workers or pdftotext"), err);

    ConsolePrompts prompts(err);
    bool promptForPassword = false;
    if (parser.isSet(passwordFileOption)) {
        QString password;
        if (!readPassword(parser.value(passwordFileOption), password, problem))
            return usageError(parser, problem, err);
        prompts.setPassword(password);
        promptForPassword = true;
    }

    ConverterInstallation installation;
    if (parser.isSet(converterProgramOption)) {
        if (!installation.useExternal(parser.value(converterProgramOption))) {
            err << QStringLiteral("tessaline-cli: cannot make a private folder in ")
                << QDir::tempPath() << Qt::endl;
            return ExitStatus::SomeNotRead;
        }
    } else if (!installation.install()) {
        err << QStringLiteral("tessaline-cli: cannot install the converter in ") << QDir::tempPath()
            << Qt::endl;
        return ExitStatus::SomeNotRead;
    }
    ProcessRunner runner;
    ConversionJob conversion(installation, runner);
    // Workers when they can start; pdftotext processes otherwise.
    std::unique_ptr<ConversionService> service;
    if (converterName == QStringLiteral("workers") && !parser.isSet(converterProgramOption) &&
        !WorkerPool::installedWorker().isEmpty()) {
        auto workers = std::make_unique<WorkerPool>(WorkerPool::installedWorker(), jobs);
        if (workers->startWorkers())
            service = std::move(workers);
    }
    if (!service)
        service = std::make_unique<ProcessPool>(installation.converterPath(), jobs);
    service->setTimeLimit(timeLimit);
    conversion.setService(service.get());
    TextCache cache;
    if (parser.isSet(cacheDirOption)) {
        cache.setDiskFolder(parser.value(cacheDirOption));
        conversion.setCache(&cache);
    }
    if (const std::optional<int> status =
            runInsteadOfExtraction(parser, conversion, prompts, promptForPassword, out, err))
        return *status;

    SourceFileList sources;
    if (!buildSourceList(parser, sources, problem))
        return usageError(parser, problem, err);
    if (listRequested(parser)) {
        for (const QString &path : sources.paths())
            out << path << QLatin1Char('\n');
        return ExitStatus::AllRead;
    }

    ResultTable results;
    ProgressModel progress;

    const bool sourceColumn = parser.isSet(sourceColumnOption);
    const bool keepDuplicates = parser.isSet(keepDuplicatesOption);
    RunEnvironment environment(prompts, sources, results, progress, conversion);
    environment.options.promptForPassword = [=] { return promptForPassword; };
    environment.options.sourceColumn = [=] { return sourceColumn; };
    environment.options.keepDuplicates = [=] { return keepDuplicates; };

    // Ctrl-C: stop the run, end the conversions under way, keep the rows.
    interrupted = 0;
    std::unique_ptr<QSocketNotifier> interruptNotifier;
    struct sigaction previous {};
    if (::pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        interruptNotifier =
            std::make_unique<QSocketNotifier>(interruptPipe[0], QSocketNotifier::Read);
        QObject::connect(interruptNotifier.get(), &QSocketNotifier::activated, [&] {
            char byte = 0;
            while (::read(interruptPipe[0], &byte, 1) > 0) {
            }
            conversion.cancel();
        });
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &previous);
    }
    environment.stopRequested = [] { return interrupted != 0; };

    const RunReport report = runSelectedMode(parser, environment);

    if (interruptNotifier) {
        ::sigaction(SIGINT, &previous, nullptr);
        interruptNotifier.reset();
        ::close(interruptPipe[0]);
        ::close(interruptPipe[1]);
    }
    // A run that did not start was refused by a mode's input check or had nothing to read.
    if (!report.started)
        return ExitStatus::Usage;
    const bool written = writeResults(parser, results, report, out, err);
    out.flush();
    err.flush();
    if (report.end == RunEnd::Stopped)
        return ExitStatus::Interrupted;
    return report.failures.empty() && written ? ExitStatus::AllRead : ExitStatus::SomeNotRead;
}
