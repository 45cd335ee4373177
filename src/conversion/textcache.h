#pragma once

#include "conversion/conversionrequest.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

class QObject;

// The converted text of files already read this session, so that another run, another mode or
// a preview of the same files converts nothing again. Entries are keyed by the file's identity
// and state (device, inode, path, size, modification and change time), the pages asked for, the
// OCR language (if any), the password used and the converter that made the text (see textKey); a
// changed or replaced file misses, and so does a text asked for by another converter. The memory
// held is bounded, least recently used out first (a budget of 0 holds nothing in memory). A
// folder on disk, when set, keeps the texts of files that needed no password between sessions:
// it is private to this user, and what is in it is trusted only when it is a regular file of
// this user's, read without following links and within the size bound. Each text there begins
// with a header giving its length and checksum, and is on the disk before it is named: a text
// cut short or damaged all the same is removed when found, and its file is converted again. A
// text stored is flushed to the disk and named on a thread of its own, so it may be found there
// a little later (see waitForDisk). The bytes of the texts are read, checked, copied and written
// on a thread of the cache's own, in the order asked, never on the thread that uses the cache:
// storeFile(), storeFailure() and lookUp() return at once. The folder also remembers the files a
// converter could not read for a reason of their own (see isLastingFailure), under the same key and
// that converter's name, each as a small entry with a checksum of its own. The folder is bounded
// too, in the blocks its entries take on disk and in their number: past its budget, the entries
// used longest ago go first (an entry read back counts as used then; a use dated later than now
// counts as the oldest), never the one just stored.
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
    // Waits for the texts and failures stored to be in place on disk.
    ~TextCache();

    // Uses folder for the texts kept between sessions, making it (for this user alone) when it
    // is not there, once the texts stored so far are in place. False, with the reason in
    // diskProblem(), when it cannot be trusted: another user owns it or may write in it, or it is
    // not a folder; the disk is not used then.
    bool setDiskFolder(const QString &folder);
    QString diskProblem() const { return m_diskProblem; }
    // Keeps nothing more on disk; what is there stays for a later session, the texts stored so
    // far included.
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
    // freed on disk. A text still being stored is not kept.
    qint64 clearDisk();
    // Waits until every text and failure stored is in place in the folder (or has failed to get
    // there) and held in memory.
    void waitForDisk() const;

    // The key of a request as the file stands now; empty when the file cannot be looked at
    // (then nothing is cached).
    static QByteArray keyFor(const ConversionRequest &request);
    // The key of the text that the converter named converter (see
    // ConversionService::converterIdentity; empty for one with no name) made of the file of key:
    // a text is served only to the converter that made it. Empty when key is.
    static QByteArray textKey(const QByteArray &key, const QByteArray &converter);

    // The text of textKey (see textKey()): in memory, or in the folder on disk (when keptOnDisk)
    // as a file held open, its checksum verified, to be read a block at a time. Waits for the
    // texts being stored, and verifies on the calling thread: lookUp() does neither.
    std::optional<TextSource> find(const QByteArray &textKey, bool keptOnDisk);
    // Keeps text under textKey, once the texts being stored are in place.
    void store(const QByteArray &textKey, const QByteArray &text, bool keptOnDisk);
    // Stores the text that converter made of the file of key, in the file at textPath, opened
    // now: the file may be removed as soon as this returns. It is copied to the folder a block
    // at a time, and read whole only to be held in memory, when the memory budget holds it, on
    // the cache's thread. A slow disk holds the caller back only once many texts wait to be
    // copied.
    void storeFile(const QByteArray &key, const QByteArray &converter, const QString &textPath,
                   bool keptOnDisk);

    // What lookUp() finds: a text, or else the failure kept for the file.
    struct Found {
        std::optional<TextSource> text;
        std::optional<ConversionFailure> failure;
    };
    // Finds the text converter made of the file of key as find() does, or else, when converter
    // is named, the failure it gave for it as findFailure() does, with no byte of a text read on
    // the calling thread. Answered at once when that is cheap: a text held in memory, or nothing
    // when there is nowhere else to look (nothing kept on disk, no such text being stored). Else
    // std::nullopt, and found is called later with the answer, from the event loop of the
    // thread that made this cache (after any text stored before it is copied), unless context has
    // gone by then.
    std::optional<Found> lookUp(const QByteArray &key, bool keptOnDisk, const QByteArray &converter,
                                QObject *context, std::function<void(const Found &)> found);

    // The same as find() and store() by request and converter, its key taken now; texts read
    // with a password never go to disk. The text found is read whole: this is for short texts.
    std::optional<QByteArray> find(const ConversionRequest &request,
                                   const QByteArray &converter = {});
    void store(const ConversionRequest &request, const QByteArray &text,
               const QByteArray &converter = {});
    // Forgets the texts held in memory, and those being read to be held there.
    void clear();
    // The bytes held in memory, once the texts being stored are held.
    qint64 bytesHeld() const;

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
    // converter's does not count) or it is damaged or of another format (then it goes). Waits
    // for the failures being stored.
    std::optional<ConversionFailure> findFailure(const QByteArray &key,
                                                 const QByteArray &converter);

private:
    class TaskQueue;
    struct Entry {
        QByteArray key;
        QByteArray text;
    };
    // Waits until the cache's thread has done all it was given: the folder is this thread's
    // then.
    void settle() const;
    QString diskPathFor(const QByteArray &key) const;
    QString failurePathFor(const QByteArray &key, const QByteArray &converter) const;
    std::optional<TextSource> findInMemory(const QByteArray &key);
    // find() and findFailure() on the thread that calls them, with no wait.
    std::optional<TextSource> findHere(const QByteArray &key, bool keptOnDisk);
    std::optional<ConversionFailure> findFailureHere(const QByteArray &key,
                                                     const QByteArray &converter);
    std::optional<TextSource> openFromDisk(const QByteArray &key);
    // Stores the text in the file open on fd, of the generations of memory and disk it was
    // stored in (a text stored before clear() or clearDisk() is not kept).
    void copyFile(int fd, const QByteArray &key, bool toDisk, quint64 memoryGeneration,
                  quint64 diskGeneration);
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
    // Holds text in memory, unless the memory was cleared since generation.
    void keepInMemory(const QByteArray &key, const QByteArray &text, quint64 generation);
    void storeFailureHere(const QByteArray &key, const QByteArray &converter,
                          ConversionFailure failure, quint64 diskGeneration);

    // The folder's state below is used by the tasks of m_work on the cache's thread, and changed
    // by the calling thread only once that one is settled; the memory is shared under
    // m_memoryMutex.
    const qint64 m_budget = DefaultBudget;
    QString m_diskFolder;
    QString m_diskProblem;
    qint64 m_diskBudget = DefaultDiskBudget;
    // The folder's bytes and texts as last counted plus what was written since; -1 before the
    // first count.
    qint64 m_diskBytes = -1;
    qint64 m_diskEntries = -1;
    // Rises with every clearDisk(): a text being copied then goes no further.
    std::atomic<quint64> m_diskGeneration{0};
    mutable std::mutex m_memoryMutex;
    qint64 m_bytes = 0;
    quint64 m_memoryGeneration = 0; // rises with every clear()
    std::list<Entry> m_entries;     // most recently used first
    QHash<QByteArray, std::list<Entry>::iterator> m_index;
    QHash<QByteArray, int> m_storing; // the keys of the texts being stored, and how many
    // Where the answers of lookUp() are handed back from, on the thread that made the cache.
    std::unique_ptr<QObject> m_answers;
    // Flushes the texts written to the disk and names them.
    std::unique_ptr<TaskQueue> m_sync;
    // Reads, checks, copies and writes the texts' bytes; settled before the members above go.
    std::unique_ptr<TaskQueue> m_work;
};
