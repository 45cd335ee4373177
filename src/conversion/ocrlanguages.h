#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The OCR the converter worker offers here: the Tesseract languages it finds installed, asked of
// the worker itself (tessaline-convert --languages) so that only the worker loads Tesseract.
struct OcrLanguages {
    QStringList installed; // Tesseract's names, such as "eng" and "deu"
    QString problem;       // why OCR cannot be used here; empty when it can

    bool available() const { return problem.isEmpty(); }
    // True when each part of language ("eng", or several as "eng+deu") is installed.
    bool offers(const QString &language) const;
    // The language read in when none is chosen: the locale's where installed, else English,
    // else the first installed one; empty when none is.
    QString defaultLanguage(const QLocale &locale = QLocale::system()) const;
};

// Asks the worker at workerPath (empty: none was found) which languages it can read.
OcrLanguages findOcrLanguages(const QString &workerPath);

// A language as people know it, with Tesseract's name: "English (eng)"; the name alone when Qt
// does not know it.
QString ocrLanguageTitle(const QString &language);
