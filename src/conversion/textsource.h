#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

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

// Hands the text's bytes to block a block at a time, in order, until block returns false. A
// file that cannot be read, or a held-open one cut short, throws StepError.
void readTextBytes(const TextSource &text, const std::function<bool(QByteArrayView)> &block);
// The same for the bytes from from up to to (the end when to is negative), in blocks of up to
// blockBytes.
void readTextBytes(const TextSource &text, qint64 from, qint64 to, qint64 blockBytes,
                   const std::function<bool(QByteArrayView)> &block);
// The text's length in bytes; std::nullopt when its file cannot be looked at.
std::optional<qint64> textLength(const TextSource &text);
