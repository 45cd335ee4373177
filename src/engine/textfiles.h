#pragma once

#include "base/filepaths.h"
#include "conversion/conversionrequest.h"
#include "conversion/textsource.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Set from any thread to end a reading at its next block; a reading stopped so keeps what it
// gave and reports no error.
using StopFlag = std::atomic<bool>;

// A failure to read a converted text, with where the reading met it, as its error report names
// them. The reader returns it; the owner of the reading shows it.
struct ReadError {
    QString description;
    QString location;
    int line = 1;

    // The whole text of the error report.
    QString reportText() const;
};

// How usable the converter's text for one PDF is.
enum class TextOutcome { TextMissing, TextUnreadable, TextReadable };

// True when a text holds fewer than six printable characters and at least one other. A read
// failure is stored in error, when given.
bool isUnreadableTextFile(const TextSource &text, std::optional<ReadError> *error = nullptr);

// A conversion's result with how usable its text is.
struct CheckedText : ConversionResult {
    TextOutcome outcome = TextOutcome::TextMissing;
    std::optional<ReadError> readError; // the text could not be read whole while it was checked
};
// The result classified: missing when the conversion failed, else readable or not.
CheckedText checkText(ConversionResult converted);

// Hands the file's lines to line in order, reading a block at a time, so that memory holds one
// block and one line however long the text; stops when line returns false or stop is set. A
// file that cannot be opened or read yields the lines read so far and gives its error (as the
// line reader).
std::optional<ReadError> forEachLine(const TextSource &text,
                                     const std::function<bool(const QString &)> &line,
                                     const StopFlag *stop = nullptr);
// Hands the file to chunk in pieces of up to 65,536 characters, read as they are needed; one
// empty piece for an empty file. Errors as forEachLine, as the chunk reader.
std::optional<ReadError> forEachChunk(const TextSource &text,
                                      const std::function<void(const QString &)> &chunk,
                                      const StopFlag *stop = nullptr);

// The file's lines, without their CR LF or LF; a final terminator adds no empty line. A file
// that cannot be opened or read yields the lines read so far, its error stored in error.
QStringList readTextLines(const TextSource &text, std::optional<ReadError> *error = nullptr);
// The file in chunks of up to 65,536 characters; one empty chunk for an empty file.
QStringList readTextChunks(const TextSource &text, std::optional<ReadError> *error = nullptr);

inline constexpr int TextChunkSize = 65536;
