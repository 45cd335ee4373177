#include "conversion/conversionrequest.h"

#include "base/filepaths.h"
#include "base/prompts.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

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

QByteArray PageRange::key() const {
    // The two ranges the program has always asked for keep the keys of texts kept before.
    if (isWhole())
        return "all";
    if (*this == firstPages(100))
        return "p100";
    return "pages:" + QByteArray::number(m_first) + '-' + QByteArray::number(m_last);
}

namespace {
// The page options a range takes on pdftotext's command line.
QStringList pageArguments(const PageRange &pages) {
    QStringList arguments;
    if (pages.isWhole())
        return arguments;
    if (pages.first() > 0)
        arguments << QStringLiteral("-f") << QString::number(pages.first());
    if (pages.last() > 0)
        arguments << QStringLiteral("-l") << QString::number(pages.last());
    return arguments;
}
} // namespace

QString commandLineFor(const QString &converterPath, const ConversionRequest &request) {
    QString line = quoted(converterPath);
    if (request.layout)
        line += QStringLiteral(" -layout");
    const QStringList pages = pageArguments(request.pages);
    if (!request.password.isEmpty())
        line += QStringLiteral(" -opw ") + quoted(request.password) + QLatin1Char(' ');
    else if (pages.isEmpty())
        line += QLatin1Char(' ');
    if (!pages.isEmpty())
        line += QLatin1Char(' ') + pages.join(QLatin1Char(' ')) + QLatin1Char(' ');
    return line + quoted(request.pdfPath);
}

QStringList converterArguments(const ConversionRequest &request, const QString &textPath) {
    QStringList arguments;
    if (request.layout)
        arguments << QStringLiteral("-layout");
    if (!request.password.isEmpty()) {
        // The owner password alone makes the converter refuse a correct user password.
        const QString password = formatPassword(request.password);
        arguments << QStringLiteral("-opw") << password << QStringLiteral("-upw") << password;
    }
    arguments << pageArguments(request.pages) << asOperand(request.pdfPath) << asOperand(textPath);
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

ConversionFailure failureBeforeConverting(const QString &pdfPath) {
    const QFileInfo file(pdfPath); // links followed: a link to nothing is missing
    if (!file.exists())
        return ConversionFailure::Missing;
    if (!file.isFile())
        return ConversionFailure::NotPdf;
    if (::access(QFile::encodeName(pdfPath).constData(), R_OK) != 0)
        return ConversionFailure::NoPermission;
    return ConversionFailure::None;
}

ConversionFailure failureToOpen(int popplerError, const QString &pdfPath) {
    switch (popplerError) {
    case 1: {
        const ConversionFailure before = failureBeforeConverting(pdfPath);
        return before != ConversionFailure::None ? before : ConversionFailure::NoPermission;
    }
    case 4:
    case 8:
        return ConversionFailure::Protected;
    default:
        return looksLikePdf(pdfPath) ? ConversionFailure::Damaged : ConversionFailure::NotPdf;
    }
}
