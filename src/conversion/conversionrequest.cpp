#include "conversion/conversionrequest.h"

#include "base/filepaths.h"
#include "base/prompts.h"

#include <QFile>
#include <QRegularExpression>

namespace {
QString quoted(const QString &text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A path that starts with "-" would be read as an option, and one that holds "://" anywhere is
// taken by pdftotext for a URL ("file://tmp/a.pdf" would open tmp/a.pdf, or nothing). Repeated
// slashes name the same file as one, so they are made one.
QString asOperand(QString path) {
    if (path.contains(QStringLiteral("://"))) {
        static const QRegularExpression slashes(QStringLiteral("/{2,}"));
        path.replace(slashes, QStringLiteral("/"));
    }
    return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
}
} // namespace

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
        const QString password = formatPassword(request.password);
        arguments << QStringLiteral("-opw") << password << QStringLiteral("-upw") << password;
    }
    if (request.firstHundredPages)
        arguments << QStringLiteral("-f") << QStringLiteral("1") << QStringLiteral("-l")
                  << QStringLiteral("100");
    arguments << asOperand(request.pdfPath) << asOperand(textPath);
    return arguments;
}

namespace {
QString passwordPromptFor(const QString &pdfPath) {
    return QStringLiteral("Enter password for file (") + pdfPath +
           QStringLiteral("): \r\nNote: Leave this box blank if file is not password protected");
}
} // namespace

PasswordAnswer promptForRunPassword(Prompts &prompts, const QString &pdfPath) {
    return prompts.runPassword(passwordPromptFor(pdfPath), QStringLiteral("Input Password"));
}

QString promptForPassword(Prompts &prompts, const QString &pdfPath) {
    return prompts.password(passwordPromptFor(pdfPath), QStringLiteral("Input Password"));
}

QString formatPassword(const QString &password) {
    constexpr qsizetype MaxBytes = 127;
    QByteArray bytes = password.toUtf8();
    if (bytes.size() <= MaxBytes)
        return password;
    qsizetype end = MaxBytes;
    while (end > 0 && (static_cast<unsigned char>(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return QString::fromUtf8(bytes);
}

bool looksLikePdf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(1024).contains("%PDF-");
}

void finishConversion(const ConversionResult &result) {
    if (!result.textPath.isEmpty())
        deleteFileQuietly(result.textPath);
}
