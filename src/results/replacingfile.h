#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// A text file written as UTF-8 that replaces the file at its path only once it is complete.
// Failures throw StepError once: after the first one the file is given up and later calls do
// nothing, so a save that cannot go on is reported once, not once per line.
class ReplacingFile final {
    Q_DISABLE_COPY_MOVE(ReplacingFile)

public:
    // In a folder the user cannot write to, an existing file the user may write is rewritten
    // in place (a failure then can leave it half written; it is reported as any other).
    explicit ReplacingFile(const QString &path) : m_file(path) {
        m_file.setDirectWriteFallback(true);
    }
    ~ReplacingFile();

    void open();
    void write(const QString &text);
    // Writes what is pending and puts the file in place; true when it was.
    bool commit();

private:
    void writePending();
    [[noreturn]] void fail(const QString &reason);

    static constexpr qsizetype ChunkBytes = 1 << 20;
    QSaveFile m_file;
    QByteArray m_pending;
    bool m_open = false;
};
