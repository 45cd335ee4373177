#include "cli/cliapp.h"

#include "cli/consoleprompts.h"
#include "engine/conversionjob.h"
#include "engine/converterinstallation.h"
#include "engine/converterrunner.h"
#include "engine/extractionmode.h"
#include "engine/extractionrun.h"
#include "engine/progressmodel.h"
#include "filelist/sourcefilelist.h"
#include "results/resulttable.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct Options {
    QCommandLineOption sourceColumn{QStringLiteral("source-column"),
                                    QStringLiteral("Put each PDF's path beside its lines.")};
    QCommandLineOption keepDuplicates{QStringLiteral("keep-duplicates"),
                                      QStringLiteral("Keep lines that are already in the results.")};
    QCommandLineOption passwordFile{
        QStringLiteral("password-file"),
        QStringLiteral("Answer every password prompt with the first line of FILE."),
        QStringLiteral("FILE")};
    QCommandLineOption json{QStringLiteral("json"),
                            QStringLiteral("Print columns, rows, failures and the final message "
                                           "as one JSON object.")};

    void addTo(QCommandLineParser &parser) const {
        parser.addOptions({sourceColumn, keepDuplicates, passwordFile, json});
    }
};

int usageError(QCommandLineParser &parser, const QString &reason, QTextStream &err) {
    err << QStringLiteral("tessaline-cli: ") << reason << Qt::endl << parser.helpText();
    err.flush();
    return ExitStatus::Usage;
}

bool readPassword(const QString &path, QString &password, QString &problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot read the password file %1: %2").arg(path, file.errorString());
        return false;
    }
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    password = QString::fromUtf8(line);
    return true;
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

int runCommandLine(const QStringList &arguments, QTextStream &out, QTextStream &err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Extracts text lines from PDF files, as Tessaline does."));
    const QCommandLineOption help = parser.addHelpOption();
    const Options options;
    options.addTo(parser);
    parser.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("PDF files to read."),
                                 QStringLiteral("PATH..."));

    if (!parser.parse(arguments))
        return usageError(parser, parser.errorText(), err);
    if (parser.isSet(help)) {
        out << parser.helpText();
        return ExitStatus::AllRead;
    }
    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty())
        return usageError(parser, QStringLiteral("no PATH given"), err);

    ConsolePrompts prompts(err);
    bool promptForPassword = false;
    if (parser.isSet(options.passwordFile)) {
        QString password;
        QString problem;
        if (!readPassword(parser.value(options.passwordFile), password, problem))
            return usageError(parser, problem, err);
        prompts.setPassword(password);
        promptForPassword = true;
    }

    ConverterInstallation installation;
    if (!installation.install()) {
        err << QStringLiteral("tessaline-cli: cannot install the converter in ")
            << QDir::tempPath() << Qt::endl;
        return ExitStatus::SomeNotRead;
    }
    ProcessRunner runner;
    ConversionJob conversion(installation, runner);
    SourceFileList sources;
    sources.append(paths);
    ResultTable results;
    ProgressModel progress;

    const bool sourceColumn = parser.isSet(options.sourceColumn);
    const bool keepDuplicates = parser.isSet(options.keepDuplicates);
    RunEnvironment environment(prompts, sources, results, progress, conversion);
    environment.options.promptForPassword = [=] { return promptForPassword; };
    environment.options.sourceColumn = [=] { return sourceColumn; };
    environment.options.keepDuplicates = [=] { return keepDuplicates; };

    bool inProgress = false;
    AllLinesMode mode;
    const RunReport report = ExtractionRun(environment, inProgress).run(mode);

    if (parser.isSet(options.json))
        printJson(results, report, out);
    else
        printRows(results, out);
    out.flush();
    err.flush();
    return report.failures.empty() ? ExitStatus::AllRead : ExitStatus::SomeNotRead;
}
