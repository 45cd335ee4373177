#pragma once

#include "engine/textfiles.h"

#include <QString>
#include <QStringList>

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
    QString textPath;       // where the text is; empty when the converter wrote none
    bool crashed = false;   // the converter died on this file; whatever it wrote is gone
    bool timedOut = false;  // the converter ran past its time limit and was ended
    bool cancelled = false; // the conversion was stopped before it ended
};

// Deletes the conversion's text file, once its reader is done with it.
void finishConversion(const ConversionResult &result);
