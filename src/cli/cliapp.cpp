#include "cli/cliapp.h"

#include "cli/consoleprompts.h"
#include "cli/listoptions.h"
#include "cli/modeoptions.h"
#include "cli/outputoptions.h"
#include "engine/conversionjob.h"
#include "engine/converterinstallation.h"
#include "engine/converterrunner.h"
#include "engine/progressmodel.h"
#include "filelist/sourcefilelist.h"
#include "results/resulttable.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>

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
    parser.addOptions({sourceColumnOption, keepDuplicatesOption, passwordFileOption});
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
    if (!installation.install()) {
        err << QStringLiteral("tessaline-cli: cannot install the converter in ") << QDir::tempPath()
            << Qt::endl;
        return ExitStatus::SomeNotRead;
    }
    ProcessRunner runner;
    ConversionJob conversion(installation, runner);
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

    const RunReport report = runSelectedMode(parser, environment);
    // A run that did not start was refused by a mode's input check or had nothing to read.
    if (!report.started)
        return ExitStatus::Usage;
    const bool written = writeResults(parser, results, report, out, err);
    out.flush();
    err.flush();
    return report.failures.empty() && written ? ExitStatus::AllRead : ExitStatus::SomeNotRead;
}
