/*
 * Discovers OCR support by running the worker with --languages and collecting one Tesseract
 * language name per output line. An OcrLanguages value carries either that list or a problem text,
 * and available(), offers() and defaultLanguage() all answer from that data alone without starting
 * anything. ocrLanguageTitle() turns a name into a readable label using Qt's language tables.
 */
#include "conversion/ocrlanguages.h"

#include <QFileInfo>
#include <QProcess>

#include <algorithm>

bool OcrLanguages::offers(const QString &language) const {
    if (!available() || language.isEmpty())
        return false;
    // "eng+deu" splits into "eng" and "deu", and every part must be installed; an empty part, as
    // in "eng+", is never installed, so the whole request fails.
    const QStringList parts = language.split(QLatin1Char('+'));
    return std::all_of(parts.cbegin(), parts.cend(),
                       [this](const QString &part) { return installed.contains(part); });
}

QString OcrLanguages::defaultLanguage(const QLocale &locale) const {
    if (installed.isEmpty())
        return {};
    // Tesseract names most languages by ISO 639-2/T (deu, fra), a few by 639-2/B (chi), some
    // with a script after them (chi_sim).
    for (const QLocale::LanguageCodeTypes type :
         {QLocale::LanguageCodeTypes(QLocale::ISO639Part2T),
          QLocale::LanguageCodeTypes(QLocale::ISO639Part2B)}) {
        // A German locale gives "deu" for both types; a Chinese one gives "zho" first and then
        // "chi", and the second matches an installed "chi_sim".
        const QString code = QLocale::languageToCode(locale.language(), type);
        // Locales with no three-letter code are skipped and fall through to English or the first
        // installed language.
        if (code.size() != 3)
            continue;
        for (const QString &language : installed) {
            // The first installed name wins, so with both "chi_sim" and "chi_tra" installed the
            // order of the worker's list decides.
            if (language == code || language.startsWith(code + QLatin1Char('_')))
                return language;
        }
    }
    const QString english = QStringLiteral("eng");
    return installed.contains(english) ? english : installed.first();
}

OcrLanguages findOcrLanguages(const QString &workerPath) {
    OcrLanguages found;
    const QString noWorker =
        QStringLiteral("OCR needs the built-in converter workers (tessaline-convert), which were "
                       "not found or do not run here.");
    if (workerPath.isEmpty() || !QFileInfo(workerPath).isExecutable()) {
        found.problem = noWorker;
        return found;
    }
    QProcess worker;
    // A null input keeps the worker from waiting on a terminal, and discarding its error output
    // means no pipe fills up while we wait.
    worker.setStandardInputFile(QProcess::nullDevice());
    worker.setStandardErrorFile(QProcess::nullDevice());
    worker.start(workerPath, {QStringLiteral("--languages")});
    // waitForFinished() is also false when the program never started, so that case reports the
    // same missing-worker message as a timeout after 30 seconds or a crash.
    if (!worker.waitForFinished(30000) || worker.exitStatus() != QProcess::NormalExit) {
        // The kill and the unlimited wait reap a worker that overran, so no process outlives this
        // function.
        worker.kill();
        worker.waitForFinished(-1);
        found.problem = noWorker;
        return found;
    }
    // Any nonzero exit code is taken as a build without Tesseract, with no further check.
    if (worker.exitCode() != 0) {
        found.problem = QStringLiteral("This Tessaline was built without Tesseract, so it has "
                                       "no OCR.");
        return found;
    }
    const QList<QByteArray> lines = worker.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        // Trimming removes a trailing carriage return or spaces, and blank lines, including the
        // one after the final newline, are skipped.
        const QString language = QString::fromUtf8(line.trimmed());
        if (!language.isEmpty())
            found.installed << language;
    }
    if (found.installed.isEmpty())
        found.problem = QStringLiteral("No Tesseract language is installed for OCR (on Debian: "
                                       "apt install tesseract-ocr-eng).");
    return found;
}

QString ocrLanguageTitle(const QString &language) {
    // Only the part before the first underscore is looked up: "chi_sim" gives "chi" and then
    // "Chinese (chi_sim)".
    const QString code = language.section(QLatin1Char('_'), 0, 0);
    const QLocale::Language known = QLocale::codeToLanguage(code);
    if (code.size() != 3 || known == QLocale::AnyLanguage || known == QLocale::C)
        return language;
    return QLocale::languageToString(known) + QStringLiteral(" (") + language + QLatin1Char(')');
}
