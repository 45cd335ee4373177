#pragma once

#include "conversion/conversionservice.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class ConverterPaths;

// Shares a long document among the converters of a service that has several and converts ranges
// of pages: the first converter takes the first pagesPerRange pages and tells the page count,
// the other pages go to the others as ranges ahead of the files waiting, and the ranges are
// joined in order into the one text file asked for, byte for byte the text of one conversion. A
// conversion ends once all its ranges have: the first failure of them, or ChangedWhileRead when
// the file was replaced or rewritten meanwhile. Anything else passes through as it is.
class SplittingService final : public ConversionService {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SplittingService)

public:
    // paths gives the ranges' text files.
    SplittingService(std::shared_ptr<ConversionService> service, ConverterPaths &paths,
                     int pagesPerRange);
    ~SplittingService() override;

    int parallelism() const override { return m_service->parallelism(); }
    quint64 start(const ConversionRequest &request, const QString &textPath) override;
    void cancel(quint64 ticket) override;
    void cancelAll() override;
    QByteArray converterIdentity() const override { return m_service->converterIdentity(); }

private:
    // One more range of pages of a long document, converted beside the first.
    struct Range {
        quint64 ticket = 0;
        QString textPath;
        std::optional<ConversionFailure> end;
    };
    struct Conversion {
        ConversionRequest request;
        QString textPath;
        quint64 first = 0; // the ticket of the first pages, or of the whole conversion
        std::optional<ConversionFailure> firstEnd;
        int firstRangeEnd = 0;     // the last page of the first range; 0: not shared
        QByteArray stateAtStart;   // the file as it stood when the conversion began
        std::vector<Range> ranges; // in page order, after the first pages
        bool allEnded() const;
    };

    bool shares(const ConversionRequest &request);
    void pagesCountedBy(quint64 inner, int pages);
    void readsPage(quint64 inner, int page, int pages);
    void ended(quint64 inner);
    void endIfDone(quint64 ticket);
    // The ranges' texts appended to the first one's in order; the first failure among them.
    static ConversionFailure joinRanges(const Conversion &conversion);
    void forgetTickets(const Conversion &conversion);

    std::shared_ptr<ConversionService> m_service;
    ConverterPaths &m_paths;
    int m_pagesPerRange = 0;
    std::map<quint64, Conversion> m_conversions; // by this service's own ticket
    std::map<quint64, quint64> m_byInner;        // the wrapped service's tickets to ours
};
