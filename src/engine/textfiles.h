#pragma once

#include "base/filepaths.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Prompts;

// How usable the converter's text for one PDF is.
enum class TextOutcome { TextMissing, TextUnreadable, TextReadable };

// A text in a file held open, from offset for length bytes: it reads whole however the file is
// renamed, replaced or removed meanwhile. The file is closed with the last holder.
class OpenTextFile {
    Q_DISABLE_COPY_MOVE(OpenTextFile)

public:
    // Takes fd over.
    OpenTextFile(int fd, qint64 offset, qint64 length)
        : m_fd(fd), m_offset(offset), m_length(length) {}
    ~OpenTextFile();

    int fd() const { return m_fd; }
    qint64 offset() const { return m_offset; }
    qint64 length() const { return m_length; }

private:
    int m_fd = -1;
    qint64 m_offset = 0;
    qint64 m_length = 0;
};

// A converted text: a file, or (found in the cache) bytes in memory or a file held open. All
// are UTF-8, and all are read a block at a time.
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
    static TextSource inOpenFile(std::shared_ptr<const OpenTextFile> file) {
        TextSource source{QString()};
        source.m_file = std::move(file);
        return source;
    }

    bool isInMemory() const { return m_inMemory; }
    const QString &path() const { return m_path; }
    const QByteArray &bytes() const { return m_bytes; }
    // Null unless the text is in a file held open.
    const std::shared_ptr<const OpenTextFile> &openFile() const { return m_file; }

private:
    QString m_path;
    QByteArray m_bytes;
    std::shared_ptr<const OpenTextFile> m_file;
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
