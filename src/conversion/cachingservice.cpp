#include "conversion/cachingservice.h"

CachingService::CachingService(std::shared_ptr<ConversionService> service, TextCache &cache)
    : m_service(std::move(service)), m_cache(cache) {
    connect(m_service.get(), &ConversionService::finished, this, &CachingService::ended);
    connect(m_service.get(), &ConversionService::ocrPageBegun, this,
            [this](quint64 inner, int page, int pages) {
                const auto owner = m_byInner.find(inner);
                if (owner != m_byInner.end())
                    Q_EMIT ocrPageBegun(owner->second, page, pages);
            });
}

CachingService::~CachingService() {
    cancelAll();
}

quint64 CachingService::start(const ConversionRequest &request, const QString &textPath) {
    const quint64 ticket = newTicket();
    Conversion &conversion = m_conversions[ticket];
    conversion.request = request;
    conversion.textPath = textPath;
    conversion.key = TextCache::keyFor(request);
    // A text this converter made is read where it is: no converter starts and no file is
    // written. So does a file it could not read: it would only fail again. The converter is named
    // without being started; another one's text is not its own (its lines may differ).
    const bool lasting = request.password.isEmpty();
    const QByteArray converter = m_service->converterIdentity();
    const std::optional<TextCache::Found> found =
        m_cache.lookUp(conversion.key, lasting, converter, this,
                       [this, ticket](const TextCache::Found &later) { lookedUp(ticket, later); });
    if (found)
        lookedUp(ticket, *found);
    return ticket;
}

void CachingService::lookedUp(quint64 ticket, const TextCache::Found &found) {
    const auto conversion = m_conversions.find(ticket);
    // Cancelled while the cache was looked in.
    if (conversion == m_conversions.end() || conversion->second.inner != 0)
        return;
    if (found.text || found.failure) {
        m_conversions.erase(conversion);
        if (found.text)
            m_found.emplace(ticket, *found.text);
        complete(ticket, found.failure.value_or(ConversionFailure::None));
        return;
    }
    convert(ticket);
}

void CachingService::convert(quint64 ticket) {
    Conversion &conversion = m_conversions.at(ticket);
    conversion.inner = m_service->start(conversion.request, conversion.textPath);
    // Named once started: the converter the service settled on.
    conversion.converter = m_service->converterIdentity();
    m_byInner[conversion.inner] = ticket;
    // A service that could not take it may have answered already.
    if (const std::optional<ConversionFailure> end = m_service->take(conversion.inner)) {
        m_byInner.erase(conversion.inner);
        finish(ticket, *end);
    }
}

void CachingService::ended(quint64 inner) {
    const auto owner = m_byInner.find(inner);
    if (owner == m_byInner.end())
        return;
    const quint64 ticket = owner->second;
    m_byInner.erase(owner);
    finish(ticket, m_service->take(inner).value_or(ConversionFailure::Cancelled));
}

void CachingService::finish(quint64 ticket, ConversionFailure end) {
    const Conversion conversion = m_conversions.at(ticket);
    m_conversions.erase(ticket);
    // A file that changed while it converted is not kept: its text may be the old one's, its
    // failure the old one's.
    const bool keep = (end == ConversionFailure::None || TextCache::isLastingFailure(end)) &&
                      !conversion.key.isEmpty() &&
                      TextCache::keyFor(conversion.request) == conversion.key;
    if (keep && end == ConversionFailure::None)
        m_cache.storeFile(conversion.key, conversion.converter, conversion.textPath,
                          conversion.request.password.isEmpty());
    else if (keep && conversion.request.password.isEmpty())
        m_cache.storeFailure(conversion.key, conversion.converter, end);
    complete(ticket, end);
}

std::optional<TextSource> CachingService::takeText(quint64 ticket) {
    const auto found = m_found.find(ticket);
    if (found == m_found.end())
        return std::nullopt;
    TextSource text = std::move(found->second);
    m_found.erase(found);
    return text;
}

void CachingService::cancel(quint64 ticket) {
    m_found.erase(ticket);
    const auto found = m_conversions.find(ticket);
    if (found == m_conversions.end()) {
        forget(ticket);
        return;
    }
    const quint64 inner = found->second.inner;
    m_conversions.erase(found);
    if (inner != 0) {
        m_byInner.erase(inner);
        m_service->cancel(inner);
        m_service->take(inner);
    }
    complete(ticket, ConversionFailure::Cancelled);
}

void CachingService::cancelAll() {
    // The last started first, so that no queued conversion starts when a running one ends.
    while (!m_conversions.empty())
        cancel(m_conversions.rbegin()->first);
    m_found.clear();
}
