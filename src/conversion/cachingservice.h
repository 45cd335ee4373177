#pragma once

#include "conversion/conversionservice.h"
#include "conversion/textcache.h"

#include <QByteArray>

#include <map>
#include <memory>

// Looks in the cache before a conversion starts, and keeps the text of one that gave it, under
// the converter that made it (see ConversionService::converterIdentity). A text that converter
// made ends the conversion with no converter started and no file written: takeText() hands it
// on; another converter's text is not served. A file the same converter could not read for a reason
// of its own (see TextCache::isLastingFailure) ends with that failure as well, unless the request
// carries a password: a password may open what none did, and no failure of a request with one is
// kept. A text held in memory ends it at once, in start(); one looked for on disk (its checksum
// verified) ends it later from the event loop, or else the conversion starts then. A text
// converted ends it as soon as it is written: the cache copies it on its own thread meanwhile.
// A file that changed while it converted is not kept: its text may be the old one's, its failure
// the old one's.
class CachingService final : public ConversionService {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CachingService)

public:
    CachingService(std::shared_ptr<ConversionService> service, TextCache &cache);
    ~CachingService() override;

    int parallelism() const override { return m_service->parallelism(); }
    QByteArray converterIdentity() const override { return m_service->converterIdentity(); }
    quint64 start(const ConversionRequest &request, const QString &textPath) override;
    void cancel(quint64 ticket) override;
    void cancelAll() override;
    std::optional<TextSource> takeText(quint64 ticket) override;

private:
    struct Conversion {
        ConversionRequest request;
        QString textPath;
        QByteArray key;       // the file as it stood when the conversion started
        QByteArray converter; // what converts it
        quint64 inner = 0;    // 0 while the cache is looked in
    };
    // What the cache holds for the conversion of ticket: it ends with it, or else converts.
    void lookedUp(quint64 ticket, const TextCache::Found &found);
    void convert(quint64 ticket);
    void ended(quint64 inner);
    // Keeps the text of a conversion that gave one, or its lasting failure, and ends it.
    void finish(quint64 ticket, ConversionFailure end);

    std::shared_ptr<ConversionService> m_service;
    TextCache &m_cache;
    std::map<quint64, Conversion> m_conversions;
    std::map<quint64, quint64> m_byInner;
    std::map<quint64, TextSource> m_found;
};
