/*
 * Builds the converter's argument list and its displayed command line from a request, asks for a
 * PDF password, and deletes a finished conversion's text. Passwords are passed as both owner and
 * user password, and operands starting with "-" get a "./" prefix.
 */
#include "engine/conversionrequest.h"

#include "base/filepaths.h"
#include "base/prompts.h"

namespace {
QString quoted(const QString &text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A path that starts with "-" would be read as an option.
QString asOperand(const QString &path) {
    return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
}
} // namespace

// With both a password and the page limit, this gives "conv" -opw "pw"  -f 1 -l 100 "pdf", with
// two spaces before -f.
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

// Order: password options, page options, the PDF, then the text path.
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
    arguments << asOperand(request.pdfPath) << asOperand(textPath);
    return arguments;
}

QString promptForPassword(Prompts &prompts, const QString &pdfPath) {
    return prompts.password(QStringLiteral("Enter password for file (") + pdfPath +
                                QStringLiteral("): \r\nNote: Leave this box blank if file is "
                                               "not password protected"),
                            QStringLiteral("Input Password"));
}

void finishConversion(const ConversionResult &result) {
    // An empty path means the converter wrote nothing, so nothing is deleted.
    if (!result.textPath.isEmpty())
        deleteFileQuietly(result.textPath);
}
