#pragma once

#include "conversion/conversionrequest.h"

#include <QString>

// The reasons a file gave no text, worded where they are read: in the run's list of files that
// could not be read, after the file's path, and in the preview's message about one file.
namespace RunReasons {
// The line above the list of files that could not be read, each on a line of its own below it.
inline const QString ListHeading = QStringLiteral("The following files could not be read:");
inline const QString WrongPassword =
    QStringLiteral("  - invalid password or no password protected.");
inline const QString Protected = QStringLiteral("  - password protected or text is protected.");
inline const QString Unreadable = QStringLiteral(
    "  - text unreadable. Please view the file yourself to see if it is really a scanned image "
    "of text and not proper PDF text.");
inline const QString Crashed = QStringLiteral("  - the converter failed on this file.");
inline const QString TimedOut = QStringLiteral("  - conversion took too long and was stopped.");
inline const QString Missing = QStringLiteral("  - the file is missing.");
inline const QString NoPermission =
    QStringLiteral("  - the file cannot be opened (no permission to read it).");
inline const QString NotPdf = QStringLiteral("  - not a PDF file.");
inline const QString Damaged = QStringLiteral("  - the PDF file is damaged.");
inline const QString NoPages = QStringLiteral("  - the PDF file has no pages.");
inline const QString NotStarted = QStringLiteral("  - the converter could not be started.");
inline const QString PasswordNotPassed =
    QStringLiteral("  - a password is not given to pdftotext processes, where other users could "
                   "read it; convert with the built-in workers.");
inline const QString OutOfMemory =
    QStringLiteral("  - conversion ran out of memory and was stopped.");
inline const QString TextNotWritten =
    QStringLiteral("  - the converted text could not be written (is the disk full?).");
inline const QString ReadError = QStringLiteral("  - an error stopped the reading of this file.");
inline const QString ChangedWhileRead =
    QStringLiteral("  - the file changed while it was read; run again to read it as it is now.");
inline const QString OcrUnavailable =
    QStringLiteral("  - its scanned pages could not be read: the OCR language could not be "
                   "loaded (OCR needs the built-in workers and the Tesseract language).");

// The reason a file is named for; empty for a conversion that gave text.
QString forFailure(ConversionFailure failure, bool withPassword);
} // namespace RunReasons

// Why a conversion gave no text, as the preview says it after "can not be read by this software
// - "; empty for a conversion that gave text. A protected file has a message of its own.
QString previewCause(ConversionFailure failure);
