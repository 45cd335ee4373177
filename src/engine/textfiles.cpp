/*
 * Reads converted texts as UTF-8 a block at a time and hands them on as lines or as fixed-size
 * chunks, to a callback or gathered into a list, and judges whether a text is readable at all.
 * readBlocks is the one place where bytes are decoded, a StepError is caught and the stop flag is
 * checked. forEachLine and forEachChunk build on readBlocks, and the checking and list-gathering
 * functions build on those two.
 */
#include "engine/textfiles.h"

#include "base/errorreport.h"
#include "base/filepaths.h"
#include "base/legacynames.h"

#include <QStringDecoder>

namespace {

// Printable means ASCII from space to tilde, or anything from U+00A0 up except U+FFFD, which the
// decoder puts where bytes are not valid UTF-8; a tab or other control character counts as not
// printable.
bool isPrintable(char32_t code) {
    return (code >= 32 && code <= 126) || (code >= 160 && code != 0xFFFD);
}

// Reads a text as UTF-8 a block at a time and hands each decoded block on, until block returns
// false or stop is set; a failure of its file is returned as met at location.
std::optional<ReadError> readBlocks(const TextSource &text, const QString &location,
                                    const StopFlag *stop,
                                    const std::function<bool(const QString &)> &block) {
    // One decoder serves the whole reading, so a multi-byte character cut between two blocks is
    // still decoded whole once its rest arrives.
    QStringDecoder decoder(QStringDecoder::Utf8);
    try {
        readTextBytes(text, [&](QByteArrayView bytes) {
            // The flag is checked before each block is decoded, so a stop takes effect at the next
            // block, not within one.
            if (stop && stop->load(std::memory_order_relaxed))
                return false;
            return block(decoder.decode(bytes));
        });
    } catch (const StepError &error) {
        return ReadError{error.description(), location, 1};
    }
    return std::nullopt;
}

} // namespace

QString ReadError::reportText() const {
    return ErrorReport::text(description, location, line);
}

bool isUnreadableTextFile(const TextSource &text, std::optional<ReadError> *error) {
    // Fewer than six printable characters and at least one other; stops at the sixth.
    bool unreadable = false;
    int printable = 0;
    // Six printable characters settle it: reading stops and the text is readable. Short of that,
    // one other character makes it unreadable; for example "ab" and a tab gives 2 printable and
    // one other, so true, while an empty text gives false.
    std::optional<ReadError> failed = forEachLine(text, [&](const QString &line) {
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
    if (error)
        *error = std::move(failed);
    return printable > 5 ? false : unreadable;
}

CheckedText checkText(ConversionResult converted) {
    CheckedText checked;
    // Only the ConversionResult part of checked is overwritten; when the conversion failed,
    // outcome keeps TextMissing and readError stays empty.
    static_cast<ConversionResult &>(checked) = std::move(converted);
    if (checked.failure == ConversionFailure::None)
        checked.outcome = isUnreadableTextFile(checked.text(), &checked.readError)
                              ? TextOutcome::TextUnreadable
                              : TextOutcome::TextReadable;
    return checked;
}

std::optional<ReadError> forEachLine(const TextSource &text,
                                     const std::function<bool(const QString &)> &line,
                                     const StopFlag *stop) {
    QString pending;
    qsizetype searchFrom = 0; // what is before it holds no line end: a long line is scanned once
    bool going = true;
    std::optional<ReadError> error = readBlocks(
        text, ErrorReport::location(ErrorLocations::SharedModule, ErrorLocations::ReadLines), stop,
        [&](const QString &block) {
            pending += block;
            qsizetype start = 0;
            // Example: the block "ab\r\ncd" gives "ab" and leaves "cd" with searchFrom 2; the next
            // block "e\n" makes "cde\n", searched from index 2, giving "cde". Only the first
            // search starts at searchFrom, later ones at start.
            for (qsizetype end = pending.indexOf(QLatin1Char('\n'), searchFrom); end >= 0;
                 end = pending.indexOf(QLatin1Char('\n'), start)) {
                qsizetype stopAt = end;
                // stopAt > start keeps the look-back for a CR inside this line, and off index -1
                // when the first line is empty.
                if (stopAt > start && pending.at(stopAt - 1) == QLatin1Char('\r'))
                    --stopAt;
                if (!line(pending.mid(start, stopAt - start))) {
                    going = false;
                    return false;
                }
                start = end + 1;
            }
            pending.remove(0, start);
            searchFrom = pending.size();
            return true;
        });
    // A stopped reading hands on no trailing partial line.
    if (stop && stop->load())
        return error;
    // The last line needs no terminator.
    if (going && !pending.isEmpty()) {
        if (pending.endsWith(QLatin1Char('\r')))
            pending.chop(1);
        line(pending);
    }
    return error;
}

std::optional<ReadError> forEachChunk(const TextSource &text,
                                      const std::function<void(const QString &)> &chunk,
                                      const StopFlag *stop) {
    QString pending;
    bool any = false;
    std::optional<ReadError> error = readBlocks(
        text, ErrorReport::location(ErrorLocations::SharedModule, ErrorLocations::ReadChunks), stop,
        [&](const QString &block) {
            pending += block;
            qsizetype at = 0;
            // Example: with 65,537 characters pending and a high surrogate as the 65,536th, a
            // chunk of 65,535 goes out and the whole surrogate pair stays pending.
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
    if (stop && stop->load())
        return error;
    // The tail shorter than a full chunk goes out at the end; an empty chunk goes out only when
    // none went before, so an empty file still yields one.
    if (!pending.isEmpty() || !any)
        chunk(pending);
    return error;
}

QStringList readTextLines(const TextSource &text, std::optional<ReadError> *error) {
    QStringList lines;
    std::optional<ReadError> failed = forEachLine(text, [&lines](const QString &line) {
        lines.append(line);
        return true;
    });
    if (error)
        *error = std::move(failed);
    return lines;
}

QStringList readTextChunks(const TextSource &text, std::optional<ReadError> *error) {
    QStringList chunks;
    std::optional<ReadError> failed =
        forEachChunk(text, [&chunks](const QString &chunk) { chunks.append(chunk); });
    if (error)
        *error = std::move(failed);
    return chunks;
}
