#pragma once

#include "conversion/conversionrequest.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class ConversionService;
class ConverterPaths;
class TextCache;

// Pages a converter takes at a time when a long document is shared among several.
inline constexpr int DefaultPagesPerRange = 50;

// What a job converts with, taken when the job starts: a later change of setting makes a new
// service for the next job, and this one lives on for as long as a job holds it.
struct ConverterSetup {
    std::shared_ptr<ConversionService> service;
    ConverterPaths *paths = nullptr; // the private folder the texts go to
    TextCache *cache = nullptr;      // texts converted before; none when null
    // The language scanned pages are read in by OCR (only the workers have OCR); empty: none.
    QString ocrLanguage;
    // Every text in the page's physical layout (see ConversionRequest::layout).
    bool layout = false;
    // A whole document longer than this many pages is converted as ranges of pages by several
    // converters at once, where the service has several that convert ranges (0: never).
    int pagesPerRange = DefaultPagesPerRange;
};

// The conversions one job has started, each a file to convert and a text file in the private
// folder: it starts them through the setup's service (with its cache and its sharing of long
// documents as layers around it), learns of their ends, and cancels only its own; what it still
// holds when it goes is cancelled and its text files deleted.
class JobConversions final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JobConversions)

public:
    explicit JobConversions(ConverterSetup setup, QObject *parent = nullptr);
    ~JobConversions() override;

    // How many conversions the service runs at the same time.
    int parallelism() const;
    // Starts a conversion and returns its id; one whose text is at hand is done at once.
    int start(const ConversionRequest &request);
    bool isStarted(int id) const { return m_entries.count(id) != 0; }
    bool isDone(int id) const;
    // The request as it went to the service, with the setup's OCR language.
    const ConversionRequest &request(int id) const { return m_entries.at(id).request; }
    // The page OCR reads now and the page count, once OCR has begun on the file.
    std::optional<std::pair<int, int>> ocrPage(int id) const;
    // The text (or the failure) of a finished conversion, which the id then no longer names. The
    // caller deletes the text file with finishConversion once it has read it.
    ConversionResult take(int id);
    // Ends one conversion; its text goes and ended() does not come for it.
    void cancel(int id);
    void cancelAll();

Q_SIGNALS:
    // A conversion started through the service has ended; take() now answers for it.
    void ended(int id);
    // A conversion has begun reading page (from 1) of pages with OCR.
    void ocrPageBegun(int id, int page, int pages);

private:
    struct Entry {
        ConversionRequest request;
        QString textPath;
        quint64 ticket = 0;
        std::optional<ConversionFailure> end;
        ConversionFailure failure = ConversionFailure::None; // known before converting
        int ocrPage = 0;                                     // the page OCR reads, 0 before OCR
        int ocrPages = 0;
    };

    void serviceFinished(quint64 ticket);
    void serviceReadsPage(quint64 ticket, int page, int pages);

    ConverterSetup m_setup;
    // The setup's service with the layers the setup asks for: a long document shared among its
    // converters, texts kept in the cache.
    std::shared_ptr<ConversionService> m_service;
    std::map<int, Entry> m_entries;
    std::map<quint64, int> m_byTicket;
    int m_lastId = 0;
};
