#pragma once

#include "base/filepaths.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class Prompts;

// How usable the converter's text for one PDF is.
enum class TextOutcome { TextMissing, TextUnreadable, TextReadable };

// A converted text: a file, or (found in the cache) bytes in memory. Both are UTF-8.
class TextSource {
public:
    // A text file; a path converts to one where a text is read.
    TextSource(const QString &path) : m_path(path) {} // NOLINT(google-explicit-constructor)
    static TextSource inMemory(QByteArray bytes) {
        TextSource source{QString()};
        source.m_bytes = std::move(bytes);
        source.m_inMemory = true;
        return source;
    }

    bool isInMemory() const { return m_inMemory; }
    const QString &path() const { return m_path; }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QString m_path;
    QByteArray m_bytes;
    bool m_inMemory = false;
};

// True when a text holds fewer than six printable characters and at least one other; read
// failures are reported through prompts.
bool isUnreadableTextFile(const TextSource &text, Prompts &prompts);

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
