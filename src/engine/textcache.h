#pragma once

#include "engine/conversionrequest.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <list>
#include <optional>

// The converted text of files already read this session, so that another run, another mode or
// a preview of the same files converts nothing again. Entries are keyed by the file's identity
// and state (device, inode, path, size, modification and change time), the pages asked for, the
// OCR language (if any) and the password used; a changed or replaced file misses. The memory
// held is bounded, least recently used out first. A folder on disk, when set, keeps the texts of
// files that needed no password between sessions: it is private to this user, and what is in it
// is trusted only when it is a regular file of this user's, read without following links and
// within the size bound. The folder is bounded too: past its budget, the texts used longest ago
// go first (a text read back counts as used then).
class TextCache final {
    Q_DISABLE_COPY_MOVE(TextCache)

public:
    static constexpr qint64 DefaultBudget = 256LL * 1024 * 1024;
    // The largest text kept on disk, and the largest read back.
    static constexpr qint64 MaxDiskEntry = DefaultBudget;
    // What the folder on disk may hold, when nothing else is chosen.
    static constexpr qint64 DefaultDiskBudget = 1024LL * 1024 * 1024;

    explicit TextCache(qint64 budgetBytes = DefaultBudget) : m_budget(budgetBytes) {}

    // Uses folder for the texts kept between sessions, making it (for this user alone) when it
    // is not there. False, with the reason in diskProblem(), when it cannot be trusted: another
    // user owns it or may write in it, or it is not a folder; the disk is not used then.
    bool setDiskFolder(const QString &folder);
    QString diskProblem() const { return m_diskProblem; }
    // Keeps nothing more on disk; what is there stays for a later session.
    void stopUsingDisk();
    bool usesDisk() const { return !m_diskFolder.isEmpty(); }
    const QString &diskFolder() const { return m_diskFolder; }
    // The user's folder for texts kept between sessions: $XDG_CACHE_HOME/Tessaline, by default
    // ~/.cache/Tessaline.
    static QString defaultDiskFolder();
    void setDiskBudget(qint64 bytes);
    qint64 diskBudget() const { return m_diskBudget; }
    // The bytes of the texts kept in the folder now.
    qint64 diskBytes() const;
    // Removes every text kept in the folder, and those held in memory; the bytes freed on disk.
    qint64 clearDisk();

    // The key of a request as the file stands now; empty when the file cannot be looked at
    // (then nothing is cached).
    static QByteArray keyFor(const ConversionRequest &request);

    std::optional<QByteArray> find(const QByteArray &key, bool keptOnDisk);
    void store(const QByteArray &key, const QByteArray &text, bool keptOnDisk);
    // The same by request, its key taken now; texts read with a password never go to disk.
    std::optional<QByteArray> find(const ConversionRequest &request);
    void store(const ConversionRequest &request, const QByteArray &text);
    void clear();
    qint64 bytesHeld() const { return m_bytes; }

private:
    struct Entry {
        QByteArray key;
        QByteArray text;
    };
    QString diskPathFor(const QByteArray &key) const;
    std::optional<QByteArray> readFromDisk(const QByteArray &key) const;
    void writeToDisk(const QByteArray &key, const QByteArray &text);
    // Removes the texts used longest ago until the folder is well within its budget.
    void trimDisk();

    qint64 m_budget = DefaultBudget;
    qint64 m_bytes = 0;
    QString m_diskFolder;
    QString m_diskProblem;
    qint64 m_diskBudget = DefaultDiskBudget;
    // The folder's bytes as last counted plus what was written since; -1 before the first count.
    qint64 m_diskBytes = -1;
    std::list<Entry> m_entries; // most recently used first
    QHash<QByteArray, std::list<Entry>::iterator> m_index;
};
