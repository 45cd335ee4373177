#pragma once

#include "engine/textfiles.h"

#include <QString>
#include <QStringList>

class ConverterInstallation;
class ConverterRunner;
class ProgressModel;
class Prompts;

struct ConversionRequest {
    QString pdfPath;
    QString password; // empty: none is passed
    bool firstHundredPages = false;
};

// The command line as the converter's users know it, for display: quoted paths, the password
// as typed. Conversions never go through a shell; see converterArguments.
QString commandLineFor(const QString &converterPath, const ConversionRequest &request);
// The argument list a conversion is started with, writing its text to textPath.
QStringList converterArguments(const ConversionRequest &request, const QString &textPath);

// Asks for the password of one PDF; empty when left blank or cancelled.
QString promptForPassword(Prompts &prompts, const QString &pdfPath);

struct ConversionResult {
    TextOutcome outcome = TextOutcome::TextMissing;
    QString textPath; // where the text is; empty when the converter wrote none
};

// One run of the converter on one PDF, from argument list to classified text file.
class ConversionJob final {
public:
    ConversionJob(ConverterInstallation &installation, ConverterRunner &runner)
        : m_installation(installation), m_runner(runner) {}

    // Converts and classifies. The caller reads the text and then calls finish().
    ConversionResult convert(const ConversionRequest &request, Prompts &prompts, ProgressModel *bar,
                             int fileCount);
    // Deletes the conversion's text file.
    static void finish(const ConversionResult &result);

    ConverterRunner &runner() { return m_runner; }

private:
    ConverterInstallation &m_installation;
    ConverterRunner &m_runner;
};
