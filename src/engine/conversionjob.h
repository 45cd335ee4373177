#pragma once

#include "engine/textfiles.h"

#include <QString>
#include <QStringList>

class ConversionService;
class TextCache;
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
    QString textPath;      // where the text is; empty when the converter wrote none
    bool crashed = false;  // the converter died on this file; whatever it wrote is gone
    bool timedOut = false; // the converter ran past its time limit and was ended
};

// A conversion started ahead of the moment its text is needed.
struct StartedConversion {
    ConversionRequest request;
    QString textPath;
    quint64 ticket = 0;     // 0: not started yet; collect() runs it
    bool fromCache = false; // the text was at hand: nothing to convert
    bool notAFile = false;  // missing, a folder, a pipe or a device: nothing the converter reads
};

// One run of the converter on one PDF, from argument list to classified text file.
class ConversionJob final {
public:
    ConversionJob(ConverterInstallation &installation, ConverterRunner &runner)
        : m_installation(installation), m_runner(runner) {}

    // Conversions go through the service when one is set (several at once), else one at a
    // time through the runner.
    void setService(ConversionService *service) { m_service = service; }
    ConversionService *service() const { return m_service; }
    // Texts converted before are taken from the cache when one is set.
    void setCache(TextCache *cache) { m_cache = cache; }
    // How many conversions may be under way at once.
    int parallelism() const;

    // Converts and classifies. The caller reads the text and then calls finish().
    ConversionResult convert(const ConversionRequest &request, Prompts &prompts, ProgressModel *bar,
                             int fileCount);
    // Starts a conversion and returns at once (with a service) so that others can run with it.
    StartedConversion start(const ConversionRequest &request);
    // Waits for a started conversion, with the bar's feedback, and classifies its text.
    ConversionResult collect(const StartedConversion &started, Prompts &prompts, ProgressModel *bar,
                             int fileCount);
    // Ends every conversion under way.
    void cancel();
    // Deletes the conversion's text file.
    static void finish(const ConversionResult &result);

    ConverterRunner &runner() { return m_runner; }

private:
    int waitFor(quint64 ticket, ProgressModel *bar, int fileCount);

    ConverterInstallation &m_installation;
    ConverterRunner &m_runner;
    ConversionService *m_service = nullptr;
    TextCache *m_cache = nullptr;
};
