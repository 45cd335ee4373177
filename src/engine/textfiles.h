#pragma once

#include "base/filepaths.h"
#include "conversion/conversionrequest.h"
#include "conversion/textsource.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Prompts;

// How usable the converter's text for one PDF is.
enum class TextOutcome { TextMissing, TextUnreadable, TextReadable };

// True when a text holds fewer than six printable characters and at least one other; read
// failures are reported through prompts.
bool isUnreadableTextFile(const TextSource &text, Prompts &prompts);

// A conversion's result with how usable its text is.
struct CheckedText : ConversionResult {
    TextOutcome outcome = TextOutcome::TextMissing;
};
// The result classified: missing when the conversion failed, else readable or not.
CheckedText checkText(ConversionResult converted, Prompts &prompts);

// Hands the file's lines to line in order, reading a block at a time, so that memory holds one
// block and one line however long the text; stops when line returns false. A file that cannot be
// opened or read is reported once (as the line reader) and yields the lines read so far.
void forEachLine(const TextSource &text, Prompts &prompts,
                 const std::function<bool(const QString &)> &line);
// Hands the file to chunk in pieces of up to 65,536 characters, read as they are needed; one
// empty piece for an empty file.
void forEachChunk(const TextSource &text, Prompts &prompts,
                  const std::function<void(const QString &)> &chunk);

// The file's lines, without their CR LF or LF; a final terminator adds no empty line.
// A file that cannot be opened or read is reported once and yields the lines read so far.
QStringList readTextLines(const TextSource &text, Prompts &prompts);
// The file in chunks of up to 65,536 characters; one empty chunk for an empty file.
QStringList readTextChunks(const TextSource &text, Prompts &prompts);

inline constexpr int TextChunkSize = 65536;
