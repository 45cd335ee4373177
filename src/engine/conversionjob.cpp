/*
 * Turns one PDF into a text file. start takes a fresh text path and rejects anything that is not a
 * regular file. It then either writes cached text to that path or hands the request to the service
 * for a ticket. collect waits for that ticket in waitFor's event loop, or runs the converter
 * through the runner when there is no ticket. It then drops partial output, caches new text and
 * classifies the result. convert is start followed by collect, and finish deletes the text.
 */
#include "engine/conversionjob.h"

#include "app/prompts.h"
#include "engine/conversionservice.h"
#include "engine/converterinstallation.h"
#include "engine/converterrunner.h"
#include "engine/progressmodel.h"
#include "engine/textcache.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {
QString quoted(const QString &text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A path that starts with "-" would be read as an option.
QString asOperand(const QString &path) {
    return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
}
} // namespace

// With only a password, this gives "conv" -opw "pw" "pdf". With only the hundred-page limit it
// gives "conv" -f 1 -l 100 "pdf", and with neither it gives "conv" "pdf". The text path never
// appears.
QString commandLineFor(const QString &converterPath, const ConversionRequest &request) {
    QString line = quoted(converterPath);
    if (!request.password.isEmpty())
        line += QStringLiteral(" -opw ") + quoted(request.password) + QLatin1Char(' ');
    else if (!request.firstHundredPages)
        line += QLatin1Char(' ');
    if (request.firstHundredPages)
        line += QStringLiteral(" -f 1 -l 100 ");
    return line + quoted(request.pdfPath);
}

QStringList converterArguments(const ConversionRequest &request, const QString &textPath) {
    QStringList arguments;
    if (!request.password.isEmpty()) {
        // The owner password alone makes the converter refuse a correct user password.
        arguments << QStringLiteral("-opw") << request.password << QStringLiteral("-upw")
                  << request.password;
    }
    if (request.firstHundredPages)
        arguments << QStringLiteral("-f") << QStringLiteral("1") << QStringLiteral("-l")
                  << QStringLiteral("100");
    // Options come before both operands, and the PDF comes before the text path; for example,
    // "-a.pdf" becomes "./-a.pdf".
    arguments << asOperand(request.pdfPath) << asOperand(textPath);
    return arguments;
}

QString promptForPassword(Prompts &prompts, const QString &pdfPath) {
    return prompts.password(QStringLiteral("Enter password for file (") + pdfPath +
                                QStringLiteral("): \r\nNote: Leave this box blank if file is "
                                               "not password protected"),
                            QStringLiteral("Input Password"));
}

int ConversionJob::parallelism() const {
    return m_service ? m_service->parallelism() : 1;
}

ConversionResult ConversionJob::convert(const ConversionRequest &request, Prompts &prompts,
                                        ProgressModel *bar, int fileCount) {
    return collect(start(request), prompts, bar, fileCount);
}

StartedConversion ConversionJob::start(const ConversionRequest &request) {
    StartedConversion started{request, m_installation.newTextPath(), 0, false, false};
    // An empty path means the private folder does not exist; collect then returns an empty result,
    // which counts as TextMissing.
    if (started.textPath.isEmpty())
        return started;
    // A pipe or a device would keep the converter waiting for ever; a folder or a missing file
    // fails in it anyway.
    if (!QFileInfo(request.pdfPath).isFile()) {
        started.notAFile = true;
        return started;
    }
    if (m_cache) {
        if (const std::optional<QByteArray> text = m_cache->find(request)) {
            QFile file(started.textPath);
            if (file.open(QIODevice::WriteOnly) && file.write(*text) == text->size() &&
                file.flush()) {
                started.fromCache = true;
                return started;
            }
            // A partly written copy goes, and the conversion runs instead.
            file.remove();
        }
    }
    // Without a service the ticket stays 0, and collect runs the runner synchronously.
    if (m_service)
        started.ticket = m_service->start(request, started.textPath);
    return started;
}

ConversionResult ConversionJob::collect(const StartedConversion &started, Prompts &prompts,
                                        ProgressModel *bar, int fileCount) {
    ConversionResult result;
    if (started.textPath.isEmpty())
        return result;
    if (started.notAFile)
        return result;
    int exitCode = 0;
    if (started.fromCache) {
        // Nothing to wait for.
    } else if (started.ticket != 0) {
        exitCode = waitFor(started.ticket, bar, fileCount);
    } else {
        // The runner takes the bar's current caption and value so its own feedback can carry on
        // from them.
        exitCode = m_runner.runAndWait(
            m_installation.converterPath(), converterArguments(started.request, started.textPath),
            bar, bar ? bar->caption() : QString(), bar ? bar->value() : 0, fileCount);
    }
    if (exitCode == ConversionService::Crashed || exitCode == ConversionService::Cancelled ||
        exitCode == ConversionService::TimedOut) {
        // Half a text would pass for the whole one.
        deleteFileQuietly(started.textPath);
        result.crashed = exitCode == ConversionService::Crashed;
        result.timedOut = exitCode == ConversionService::TimedOut;
        return result;
    }
    // No text file means the outcome stays TextMissing.
    if (!fileExists(started.textPath))
        return result;
    // Only converted texts within the cache's default budget are stored; texts that came from the
    // cache are not stored again.
    if (m_cache && !started.fromCache &&
        QFileInfo(started.textPath).size() <= TextCache::DefaultBudget) {
        QFile file(started.textPath);
        if (file.open(QIODevice::ReadOnly))
            m_cache->store(started.request, file.readAll());
    }
    result.textPath = started.textPath;
    result.outcome = noTextPdf(started.textPath, prompts) ? TextOutcome::TextUnreadable
                                                          : TextOutcome::TextReadable;
    return result;
}

void ConversionJob::cancel() {
    if (m_service)
        m_service->cancelAll();
    m_runner.cancel();
}

int ConversionJob::waitFor(quint64 ticket, ProgressModel *bar, int fileCount) {
    QEventLoop loop;
    // The connection is made before the first take, so a finish arriving while the loop runs is
    // not missed.
    QObject::connect(m_service, &ConversionService::finished, &loop, [&](quint64 done) {
        if (done == ticket)
            loop.quit();
    });
    const QString caption = bar ? bar->caption() : QString();
    const int value = bar ? bar->value() : 0;
    // A conversion that has already finished needs no loop at all.
    std::optional<int> exitCode = m_service->take(ticket);
    if (!exitCode) {
        // The wait ends with the conversion; the 100 ms ticks only pace the progress feedback.
        int polls = 0;
        QTimer ticker;
        ticker.setInterval(ProcessRunner::PollMilliseconds);
        QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
            if (bar)
                bar->showPoll(++polls, caption, value, fileCount);
        });
        ticker.start();
        loop.exec();
        exitCode = m_service->take(ticket);
    }
    if (bar)
        bar->setCaption(caption.isEmpty() ? ProgressModel::restingCaption() : caption);
    // When no exit code is on record after the wait, the conversion counts as Cancelled.
    return exitCode.value_or(ConversionService::Cancelled);
}

void ConversionJob::finish(const ConversionResult &result) {
    if (!result.textPath.isEmpty())
        deleteFileQuietly(result.textPath);
}
