#pragma once

#include "conversion/conversionrequest.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QProcess>
#include <QString>

#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#define TESSALINE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSALINE_ADDRESS_SANITIZER 1
#endif
#endif

// The program file at path as it stands now: its resolved path, device, inode, size and
// modification and change times, so that a program rebuilt, upgraded or replaced is another;
// empty when there is no such file. A name without a folder is looked for on the PATH.
QByteArray programIdentity(const QString &path);

// Converts several files at once, in the background. Each conversion has a ticket; its end is
// told through finished(ticket), and only the one who holds the ticket takes or cancels it, so
// several jobs can share one service.
class ConversionService : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConversionService)

public:
    // The time limit per file, in seconds, when none is chosen.
    static constexpr int DefaultTimeLimitSeconds = 120;
    static constexpr int MaxTimeLimitSeconds = 24 * 3600;
    // No honest PDF of a few hundred pages comes near it: poppler's text output holds a page at
    // a time, and the worker itself takes some 30 MB.
    static constexpr int DefaultMemoryLimitMegabytes = 1024;
    static constexpr int MinMemoryLimitMegabytes = 128;
    static constexpr int MaxMemoryLimitMegabytes = 1024 * 1024;
    static constexpr int MaxParallelism = 64;
    // How many conversions run at once when no number is chosen: one per core.
    static int defaultParallelism();

    explicit ConversionService(QObject *parent = nullptr) : QObject(parent) {}

    // A conversion still running after this many seconds is ended (0: no limit).
    void setTimeLimit(int seconds) { m_timeLimitSeconds = seconds; }
    int timeLimit() const { return m_timeLimitSeconds; }
    // The address space of each converter process, in megabytes (0: no limit). Set it before
    // the first conversion. A build with AddressSanitizer reserves terabytes of address space
    // for its shadow memory, so there the limit is not applied.
    void setMemoryLimit(int megabytes) { m_memoryLimitMegabytes = megabytes; }
    int memoryLimit() const { return m_memoryLimitMegabytes; }

    // How many conversions run at the same time.
    virtual int parallelism() const = 0;
    // Queues a conversion of request.pdfPath into textPath; returns its ticket.
    virtual quint64 start(const ConversionRequest &request, const QString &textPath) = 0;
    // How a finished conversion ended (and forgets it): None when its text is written whole;
    // std::nullopt while it runs. Each service maps its converter's own answers to these.
    std::optional<ConversionFailure> take(quint64 ticket);
    // The text of a finished conversion when it is not in the text file asked for (a text kept
    // from before), once, after take(); std::nullopt otherwise.
    virtual std::optional<TextSource> takeText(quint64 ticket) {
        Q_UNUSED(ticket)
        return std::nullopt;
    }
    // Ends one queued or running conversion; it ends as Cancelled. A finished one is forgotten.
    virtual void cancel(quint64 ticket) = 0;
    // Ends every queued and running conversion; each reports Cancelled.
    virtual void cancelAll() = 0;
    // True when its converters tell page counts and convert ranges of pages, so that a long
    // document can be converted by several at once.
    virtual bool convertsRanges() { return false; }
    // Queues a conversion whose converter tells the document's page count (pagesCounted)
    // before it converts, where the converters can.
    virtual quint64 startCountingPages(const ConversionRequest &request, const QString &textPath) {
        return start(request, textPath);
    }
    // Queues a conversion ahead of those waiting: a range of a document being read now.
    virtual quint64 startFirst(const ConversionRequest &request, const QString &textPath) {
        return start(request, textPath);
    }
    // Names the converter that reads the next request, its version and program file, as the
    // cache remembers the files it could not read by: another converter may read them. Found
    // without starting anything; empty when the converter has no such name (then nothing it
    // fails on is remembered).
    virtual QByteArray converterIdentity() const { return {}; }
    // Queues the drawing of one page: its picture (a binary PPM, see PagePicture) goes to
    // imagePath and its words (see readPageWords) to wordsPath, and the document's page count
    // comes through pagesCounted first. It ends as not started where the converter draws no
    // pages, as pdftotext processes do not.
    virtual quint64 startPagePicture(const PagePictureRequest &request, const QString &imagePath,
                                     const QString &wordsPath);

Q_SIGNALS:
    void finished(quint64 ticket);
    // The conversion has begun reading page (from 1) of pages with OCR.
    void ocrPageBegun(quint64 ticket, int page, int pages);
    // The document of a conversion asked to tell its page count has pages pages.
    void pagesCounted(quint64 ticket, int pages);

protected:
    // Records how a conversion ended and tells whoever waits for it.
    void complete(quint64 ticket, ConversionFailure end);
    quint64 newTicket() { return ++m_lastTicket; }
    // Drops the exit code of a finished conversion nobody will take.
    void forget(quint64 ticket);
    // Limits a converter process about to start: its address space, and its life to this one's.
    void limitChild(QProcess &process) const;

private:
    int m_timeLimitSeconds = 0;
    int m_memoryLimitMegabytes = 0;
    quint64 m_lastTicket = 0;
    QHash<quint64, ConversionFailure> m_done;
};
