#pragma once

#include "conversion/conversionrequest.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <list>
#include <memory>
#include <optional>

// The converted text of files already read this session, so that another run, another mode or
// a preview of the same files converts nothing again. Entries are keyed by the file's identity
// and state (device, inode, path, size, modification and change time), the pages asked for, the
// OCR language (if any) and the password used; a changed or replaced file misses. The memory
// held is bounded, least recently used out first (a budget of 0 holds nothing in memory). A
// folder on disk, when set, keeps the texts of files that needed no password between sessions:
// it is private to this user, and what is in it is trusted only when it is a regular file of
// this user's, read without following links and within the size bound. Each text there begins
// with a header giving its length and checksum, and is on the disk before it is named: a text
// cut short or damaged all the same is removed when found, and its file is converted again. A
// text stored is flushed to the disk and named on a thread of its own, so it may be found there
// a little later (see waitForDisk). The folder also remembers the files a converter could not
// read for a reason of their own (see isLastingFailure), under the same key and that converter's
// name, each as a small entry with a checksum of its own. The folder is bounded too, in the
// blocks its entries take on disk and in their number: past its budget, the entries used longest
// ago go first (an entry read back counts as used then; a use dated later than now counts as the
// oldest), never the one just stored.
class TextCache final {
    Q_DISABLE_COPY_MOVE(TextCache)

public:
    static constexpr qint64 DefaultBudget = 256LL * 1024 * 1024;
    // The largest text kept on disk, and the largest read back.
    static constexpr qint64 MaxDiskEntry = DefaultBudget;
    // What the folder on disk may hold, when nothing else is chosen.
    static constexpr qint64 DefaultDiskBudget = 1024LL * 1024 * 1024;
    // The most texts the folder holds, whatever its budget; fewer for a small budget (one per
    // 4 KiB of it), as a text of a few bytes takes a block and an inode all the same.
    static constexpr qint64 MaxDiskEntries = 100000;
    // The bytes before the text in each file on disk.
    static constexpr qint64 DiskHeaderBytes = 24;
    // The bytes of a failure kept on disk.
    static constexpr qint64 DiskFailureBytes = 52;

    explicit TextCache(qint64 budgetBytes = DefaultBudget);
    // Waits for the texts stored to be in place on disk.
    ~TextCache();

    // Uses folder for the texts kept between sessions, making it (for this user alone) when it
    // is not there. False, with the reason in diskProblem(), when it cannot be trusted: another
    // user owns it or may write in it, or it is not a folder; the disk is not used then.
    bool setDiskFolder(const QString &folder);
    QString diskProblem() const { return m_diskProblem; }
    // Keeps nothing more on disk; what is there stays for a later session.
    void stopUsingDisk();
    bool usesDisk() const { return !m_diskFolder.isEmpty(); }
    // The user's folder for texts kept between sessions: $XDG_CACHE_HOME/Tessaline, by default
    // ~/.cache/Tessaline.
    static QString defaultDiskFolder();
    void setDiskBudget(qint64 bytes);
    qint64 diskBudget() const { return m_diskBudget; }
    // How many texts the folder may hold with this budget.
    qint64 diskEntryLimit() const;
    // The bytes the texts kept in the folder take on disk (their blocks), once those stored are
    // in place.
    qint64 diskBytes() const;
    // Removes every text and failure kept in the folder, and the texts held in memory; the bytes
    // freed on disk.
    qint64 clearDisk();
    // Waits until every text stored is in place in the folder (or has failed to get there).
    void waitForDisk() const;

    // The key of a request as the file stands now; empty when the file cannot be looked at
    // (then nothing is cached).
    static QByteArray keyFor(const ConversionRequest &request);

    // The text of key: in memory, or in the folder on disk (when keptOnDisk) as a file held
    // open, its checksum verified, to be read a block at a time.
    std::optional<TextSource> find(const QByteArray &key, bool keptOnDisk);
    void store(const QByteArray &key, const QByteArray &text, bool keptOnDisk);
    // Stores the text in the file at textPath: copied to the folder a block at a time, and
    // read whole only to be held in memory, when the memory budget holds it.
    void storeFile(const QByteArray &key, const QString &textPath, bool keptOnDisk);
    // The same by request, its key taken now; texts read with a password never go to disk. The
    // text found is read whole: this is for short texts.
    std::optional<QByteArray> find(const ConversionRequest &request);
    void store(const ConversionRequest &request, const QByteArray &text);
    void clear();
    qint64 bytesHeld() const { return m_bytes; }

    // True for the failures that are the file's own, which the same converter gives again for
    // the same request: protected with no password given, not a PDF, damaged, no pages. Not
    // those of the moment or of the setup: a conversion cancelled, timed out, out of memory,
    // crashed or not started, a text not written, a file missing, unreadable or changed while it
    // was read, a password not passed, OCR without its language.
    static bool isLastingFailure(ConversionFailure failure);
    // Keeps in the folder on disk that the converter named converter (see
    // ConversionService::converterIdentity) could not read the file of key, for a lasting
    // failure; nothing without a folder, a key or a converter's name. The caller never stores
    // the failure of a request that carried a password.
    void storeFailure(const QByteArray &key, const QByteArray &converter,
                      ConversionFailure failure);
    // The failure kept for key by that same converter; std::nullopt when there is none (another
    // converter's does not count) or it is damaged or of another format (then it goes).
    std::optional<ConversionFailure> findFailure(const QByteArray &key,
                                                 const QByteArray &converter);

private:
    class DiskSync;
    struct Entry {
        QByteArray key;
        QByteArray text;
    };
    QString diskPathFor(const QByteArray &key) const;
    QString failurePathFor(const QByteArray &key, const QByteArray &converter) const;
    std::optional<TextSource> openFromDisk(const QByteArray &key);
    // Writes the text of size bytes that read hands on (up to room bytes at a time, 0 at its
    // end, -1 on a failure) to the folder.
    void writeToDisk(const QByteArray &key, qint64 size,
                     const std::function<qint64(char *, qint64)> &read);
    // Hands fd, open on temporary and written whole, to be flushed and named targetPath, and
    // counts the usage bytes it takes on disk.
    void placeOnDisk(int fd, const QByteArray &temporary, const QString &targetPath, qint64 usage);
    // Removes the entry at path that was found damaged, when it is still the one opened.
    void removeDamaged(const QByteArray &path, int fd);
    // Removes the texts used longest ago, but never the one at keep (written or being flushed),
    // until the folder is well within its budget and its count.
    void trimDisk(const QString &keep = QString());
    void keepInMemory(const QByteArray &key, const QByteArray &text);

    qint64 m_budget = DefaultBudget;
    qint64 m_bytes = 0;
    QString m_diskFolder;
    QString m_diskProblem;
    qint64 m_diskBudget = DefaultDiskBudget;
    // The folder's bytes and texts as last counted plus what was written since; -1 before the
    // first count.
    qint64 m_diskBytes = -1;
    qint64 m_diskEntries = -1;
    std::list<Entry> m_entries; // most recently used first
    QHash<QByteArray, std::list<Entry>::iterator> m_index;
    std::unique_ptr<DiskSync> m_sync; // made with the first text written
};
