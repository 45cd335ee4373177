#include "engine/textfiles.h"

#include "app/errorreport.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextStream>

#include <sys/stat.h>

namespace {

bool isPrintable(char32_t code) {
    return (code >= 32 && code <= 126) || (code >= 160 && code != 0xFFFD);
}

// Reads the whole of a text file as UTF-8; reports and returns what it has on failure.
QString readText(const QString &path, Procedure &procedure) {
    QString text;
    procedure.step(1, [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw StepError(file.errorString());
        QStringDecoder decoder(QStringDecoder::Utf8);
        while (!file.atEnd()) {
            const QByteArray block = file.read(1 << 20);
            if (block.isEmpty() && file.error() != QFileDevice::NoError)
                throw StepError(file.errorString());
            text += decoder.decode(block);
        }
    });
    return text;
}

} // namespace

QString pathWithoutExtension(const QString &path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? path : path.left(dot);
}

QString textPathFor(const QString &pdfPath) {
    return pathWithoutExtension(pdfPath) + QStringLiteral(".txt");
}

QString fileNameOfPath(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

bool fileExists(const QString &path) {
    if (path.isEmpty())
        return false;
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

void deleteFileQuietly(const QString &path) {
    if (QFile::remove(path))
        return;
    // A read-only file: make it writable and try once more.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    QFile::remove(path);
}

bool isUnreadableText(const QStringList &lines) {
    bool unreadable = false;
    int printable = 0;
    for (const QString &line : lines) {
        for (const char32_t code : line.toUcs4()) {
            if (!isPrintable(code)) {
                unreadable = true;
            } else if (++printable > 5) {
                return false;
            }
        }
    }
    return unreadable;
}

bool noTextPdf(const QString &textPath, Prompts &prompts) {
    return isUnreadableText(readFileToStringFsoLine(textPath, prompts));
}

QStringList readFileToStringFsoLine(const QString &path, Prompts &prompts) {
    Procedure procedure(prompts, ErrorReport::location(QStringLiteral("Main"),
                                                       QStringLiteral("ReadFileToStringFSOLine")));
    const QString text = readText(path, procedure);
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        qsizetype stop = end;
        if (stop > start && text.at(stop - 1) == QLatin1Char('\r'))
            --stop;
        lines.append(text.mid(start, stop - start));
        start = end + 1;
    }
    return lines;
}

QStringList readFileToStringFso(const QString &path, Prompts &prompts) {
    Procedure procedure(prompts, ErrorReport::location(QStringLiteral("Main"),
                                                       QStringLiteral("ReadFileToStringFSO")));
    const QString text = readText(path, procedure);
    if (text.isEmpty())
        return {QString()};
    QStringList chunks;
    for (qsizetype at = 0; at < text.size(); at += TextChunkSize)
        chunks.append(text.mid(at, TextChunkSize));
    return chunks;
}
