#include "engine/textfiles.h"

#include "base/errorreport.h"
#include "base/filepaths.h"
#include "base/legacynames.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextStream>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

bool isPrintable(char32_t code) {
    return (code >= 32 && code <= 126) || (code >= 160 && code != 0xFFFD);
}

// Reads a text as UTF-8 a block at a time and hands each decoded block on; reports a failure
// of its file through the procedure and stops there. Bytes in memory cannot fail.
void readBlocks(const TextSource &text, Procedure &procedure,
                const std::function<bool(const QString &)> &block) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const auto decoded = [&](QByteArrayView bytes) { return block(decoder.decode(bytes)); };
    if (text.isInMemory())
        readTextBytes(text, decoded);
    else
        procedure.step(1, [&] { readTextBytes(text, decoded); });
}

} // namespace

bool isUnreadableTextFile(const TextSource &text, Prompts &prompts) {
    // Fewer than six printable characters and at least one other; stops at the sixth.
    bool unreadable = false;
    int printable = 0;
    forEachLine(text, prompts, [&](const QString &line) {
        for (const char32_t code : line.toUcs4()) {
            if (!isPrintable(code)) {
                unreadable = true;
            } else if (++printable > 5) {
                unreadable = false;
                return false;
            }
        }
        return true;
    });
    return printable > 5 ? false : unreadable;
}

CheckedText checkText(ConversionResult converted, Prompts &prompts) {
    CheckedText checked;
    static_cast<ConversionResult &>(checked) = std::move(converted);
    if (checked.failure == ConversionFailure::None)
        checked.outcome = isUnreadableTextFile(checked.text(), prompts)
                              ? TextOutcome::TextUnreadable
                              : TextOutcome::TextReadable;
    return checked;
}

void forEachLine(const TextSource &text, Prompts &prompts,
                 const std::function<bool(const QString &)> &line) {
    Procedure procedure(
        prompts, ErrorReport::location(ErrorLocations::SharedModule, ErrorLocations::ReadLines));
    QString pending;
    qsizetype searchFrom = 0; // what is before it holds no line end: a long line is scanned once
    bool going = true;
    readBlocks(text, procedure, [&](const QString &block) {
        pending += block;
        qsizetype start = 0;
        for (qsizetype end = pending.indexOf(QLatin1Char('\n'), searchFrom); end >= 0;
             end = pending.indexOf(QLatin1Char('\n'), start)) {
            qsizetype stop = end;
            if (stop > start && pending.at(stop - 1) == QLatin1Char('\r'))
                --stop;
            if (!line(pending.mid(start, stop - start))) {
                going = false;
                return false;
            }
            start = end + 1;
        }
        pending.remove(0, start);
        searchFrom = pending.size();
        return true;
    });
    // The last line needs no terminator.
    if (going && !pending.isEmpty()) {
        if (pending.endsWith(QLatin1Char('\r')))
            pending.chop(1);
        line(pending);
    }
}

void forEachChunk(const TextSource &text, Prompts &prompts,
                  const std::function<void(const QString &)> &chunk) {
    Procedure procedure(
        prompts, ErrorReport::location(ErrorLocations::SharedModule, ErrorLocations::ReadChunks));
    QString pending;
    bool any = false;
    readBlocks(text, procedure, [&](const QString &block) {
        pending += block;
        qsizetype at = 0;
        while (pending.size() - at >= TextChunkSize) {
            // A character outside the BMP stays whole: half of it would match nothing.
            qsizetype size = TextChunkSize;
            if (pending.at(at + size - 1).isHighSurrogate())
                --size;
            chunk(pending.mid(at, size));
            any = true;
            at += size;
        }
        pending.remove(0, at);
        return true;
    });
    if (!pending.isEmpty() || !any)
        chunk(pending);
}

QStringList readTextLines(const TextSource &text, Prompts &prompts) {
    QStringList lines;
    forEachLine(text, prompts, [&lines](const QString &line) {
        lines.append(line);
        return true;
    });
    return lines;
}

QStringList readTextChunks(const TextSource &text, Prompts &prompts) {
    QStringList chunks;
    forEachChunk(text, prompts, [&chunks](const QString &chunk) { chunks.append(chunk); });
    return chunks;
}
