/*
 * Tracks the conversions of one job by its own integer ids and maps them to the tickets of the
 * wrapped service. The constructor layers the service; start() reserves a text path and either
 * records a failure found beforehand or hands the request to the service. serviceFinished() and
 * serviceReadsPage() receive the service's signals, route them through m_byTicket back to ids, and
 * re-emit them as ended() and ocrPageBegun(). take() or cancel() then removes the entry and
 * deletes any text file that should not survive.
 */
#include "conversion/jobconversions.h"

#include "base/filepaths.h"
#include "conversion/cachingservice.h"
#include "conversion/conversionservice.h"
#include "conversion/converterpaths.h"
#include "conversion/splittingservice.h"
#include "conversion/textcache.h"

JobConversions::JobConversions(ConverterSetup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)), m_service(m_setup.service) {
    if (!m_service)
        return;
    // SplittingService goes on first and CachingService around it, so the cache sees each request
    // before any splitting into page ranges.
    if (m_setup.paths && m_setup.pagesPerRange > 0)
        m_service =
            std::make_shared<SplittingService>(m_service, *m_setup.paths, m_setup.pagesPerRange);
    if (m_setup.cache)
        m_service = std::make_shared<CachingService>(m_service, *m_setup.cache);
    // Only the outermost layer is connected, and its tickets are the ones kept in m_byTicket.
    connect(m_service.get(), &ConversionService::finished, this, &JobConversions::serviceFinished);
    connect(m_service.get(), &ConversionService::ocrPageBegun, this,
            &JobConversions::serviceReadsPage);
}

JobConversions::~JobConversions() {
    cancelAll();
}

int JobConversions::parallelism() const {
    // Without a service the job still reports one conversion at a time, never zero.
    return m_service ? m_service->parallelism() : 1;
}

int JobConversions::start(const ConversionRequest &request) {
    // Ids start at 1 and are never reused, and an entry is made even when the conversion cannot
    // start, so the caller can always take() its id.
    const int id = ++m_lastId;
    Entry &entry = m_entries[id];
    entry.request = request;
    if (entry.request.ocrLanguage.isEmpty())
        entry.request.ocrLanguage = m_setup.ocrLanguage;
    entry.request.layout = entry.request.layout || m_setup.layout;
    entry.textPath = m_setup.paths ? m_setup.paths->newTextPath() : QString();
    // A pipe or a device would keep the converter waiting for ever; a folder, a missing file or
    // one this user cannot read would fail in it, and say less about why. Without a private
    // folder or a service nothing can convert.
    entry.failure = failureBeforeConverting(request.pdfPath);
    // m_setup.service and m_service are null together, because the layers are added only around an
    // existing service.
    if (entry.failure == ConversionFailure::None && (entry.textPath.isEmpty() || !m_setup.service))
        entry.failure = ConversionFailure::NotStarted;
    if (entry.failure != ConversionFailure::None) {
        // Setting end makes isDone() true at once; no ticket is registered, so ended() never comes
        // for this id.
        entry.end = entry.failure;
        return id;
    }
    entry.ticket = m_service->start(entry.request, entry.textPath);
    // The ticket is registered before asking take(), so a finished signal arriving from now on
    // finds its id.
    m_byTicket[entry.ticket] = id;
    // A service that could not take it may have answered already.
    if (const std::optional<ConversionFailure> end = m_service->take(entry.ticket)) {
        // Once its answer is taken here, the ticket is dropped from the map and any later finished
        // signal for it is ignored.
        m_byTicket.erase(entry.ticket);
        entry.end = end;
    }
    return id;
}

bool JobConversions::isDone(int id) const {
    const auto found = m_entries.find(id);
    return found != m_entries.end() && found->second.end.has_value();
}

std::optional<std::pair<int, int>> JobConversions::ocrPage(int id) const {
    const auto found = m_entries.find(id);
    if (found == m_entries.end() || found->second.ocrPage == 0)
        return std::nullopt;
    return std::make_pair(found->second.ocrPage, found->second.ocrPages);
}

void JobConversions::serviceReadsPage(quint64 ticket, int page, int pages) {
    const auto owner = m_byTicket.find(ticket);
    if (owner == m_byTicket.end())
        return;
    // Storing page and count lets ocrPage() answer later for a caller that missed the signal.
    Entry &entry = m_entries.at(owner->second);
    entry.ocrPage = page;
    entry.ocrPages = pages;
    Q_EMIT ocrPageBegun(owner->second, page, pages);
}

void JobConversions::serviceFinished(quint64 ticket) {
    const auto owner = m_byTicket.find(ticket);
    if (owner == m_byTicket.end())
        return;
    const int id = owner->second;
    // Erased before take() and the emit, so a second finished signal for the same ticket is
    // ignored.
    m_byTicket.erase(owner);
    m_entries.at(id).end = m_service->take(ticket);
    Q_EMIT ended(id);
}

ConversionResult JobConversions::take(int id) {
    ConversionResult result;
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return result;
    const Entry entry = found->second;
    m_entries.erase(found);
    // A failure found before converting takes precedence; an entry with no end yet is reported as
    // Cancelled.
    result.failure = entry.failure != ConversionFailure::None
                         ? entry.failure
                         : entry.end.value_or(ConversionFailure::Cancelled);
    if (result.failure == ConversionFailure::None && entry.ticket != 0) {
        // A text kept from before is read where it is; nothing was written.
        if (const std::optional<TextSource> kept = m_service->takeText(entry.ticket)) {
            result.fromCache = true;
            result.cachedText = kept->bytes();
            result.cachedFile = kept->openFile();
            // The reserved path is removed anyway, so no stray file stays in the private folder.
            deleteFileQuietly(entry.textPath);
            return result;
        }
    }
    if (result.failure == ConversionFailure::None &&
        (entry.textPath.isEmpty() || !fileExists(entry.textPath)))
        result.failure = ConversionFailure::TextNotWritten;
    // Half a text would pass for the whole one.
    if (result.failure != ConversionFailure::None) {
        if (!entry.textPath.isEmpty())
            deleteFileQuietly(entry.textPath);
        return result;
    }
    result.textPath = entry.textPath;
    return result;
}

void JobConversions::cancel(int id) {
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return;
    const Entry entry = found->second;
    m_entries.erase(found);
    // erase() returns nonzero only while the conversion is still running, and only then is it
    // cancelled and its answer taken and discarded.
    if (entry.ticket != 0 && m_byTicket.erase(entry.ticket) != 0 && m_service) {
        m_service->cancel(entry.ticket);
        m_service->take(entry.ticket);
    }
    if (entry.ticket != 0 && m_service)
        m_service->takeText(entry.ticket);
    if (!entry.textPath.isEmpty())
        deleteFileQuietly(entry.textPath);
}

void JobConversions::cancelAll() {
    // The last started first, so that no queued conversion starts when a running one ends.
    while (!m_entries.empty())
        cancel(m_entries.rbegin()->first);
}
