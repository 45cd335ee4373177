#pragma once

#include "conversion/conversionservice.h"

#include <QByteArray>

#include <map>
#include <memory>

class TextCache;

// Looks in the cache before a conversion starts, and keeps the text of one that gave it. A text
// at hand ends the conversion at once, no converter started and no file written: takeText()
// hands it on. A file the same converter could not read for a reason of its own (see
// TextCache::isLastingFailure) ends at once with that failure as well, unless the request
// carries a password: a password may open what none did, and no failure of a request with one
// is kept. A file that changed while it converted is not kept: its text may be the old one's,
// its failure the old one's.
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
        quint64 inner = 0;
    };
    void ended(quint64 inner);
    // Keeps the text of a conversion that gave one, or its lasting failure, and ends it.
    void finish(quint64 ticket, ConversionFailure end);

    std::shared_ptr<ConversionService> m_service;
    TextCache &m_cache;
    std::map<quint64, Conversion> m_conversions;
    std::map<quint64, quint64> m_byInner;
    std::map<quint64, TextSource> m_found;
};
