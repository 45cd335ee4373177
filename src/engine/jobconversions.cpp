#include "engine/jobconversions.h"

#include "engine/conversionservice.h"
#include "engine/converterpaths.h"
#include "engine/textcache.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <unistd.h>

ConversionFailure failureBeforeConverting(const QString &pdfPath) {
    const QFileInfo file(pdfPath); // links followed: a link to nothing is missing
    if (!file.exists())
        return ConversionFailure::Missing;
    if (!file.isFile())
        return ConversionFailure::NotPdf;
    if (::access(QFile::encodeName(pdfPath).constData(), R_OK) != 0)
        return ConversionFailure::NoPermission;
    return ConversionFailure::None;
}

// True when the file names an encryption dictionary, in its trailer (the end) or in a
// cross-reference stream near the start.
bool looksEncrypted(const QString &pdfPath) {
    constexpr qint64 Span = 1 << 20;
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.read(Span).contains("/Encrypt"))
        return true;
    if (file.size() <= Span)
        return false;
    file.seek(std::max(Span, file.size() - Span));
    return file.readAll().contains("/Encrypt");
}

ConversionFailure failureFor(int exitCode, const QString &pdfPath) {
    switch (exitCode) {
    case 0:
        return ConversionFailure::None;
    case ConversionService::Crashed:
        return ConversionFailure::Crashed;
    case ConversionService::Cancelled:
        return ConversionFailure::Cancelled;
    case ConversionService::TimedOut:
        return ConversionFailure::TimedOut;
    case ConversionService::TextNotWritten:
        return ConversionFailure::TextNotWritten;
    case ConversionService::OutOfMemory:
        return ConversionFailure::OutOfMemory;
    case ConversionService::NoPages:
        return ConversionFailure::NoPages;
    case ConversionService::PasswordNotPassed:
        return ConversionFailure::PasswordNotPassed;
    case ConversionService::OcrUnavailable:
        return ConversionFailure::OcrUnavailable;
    default:
        break;
    }
    if (exitCode < ConversionService::OpenFailed)
        return ConversionFailure::NotStarted;
    // Poppler's error codes: 1 open file, 2 bad catalog, 3 damaged, 4 encrypted, 8 permission.
    switch (exitCode - ConversionService::OpenFailed) {
    case 1: {
        const ConversionFailure before = failureBeforeConverting(pdfPath);
        return before != ConversionFailure::None ? before : ConversionFailure::NoPermission;
    }
    case 4:
    case 8:
        return ConversionFailure::Protected;
    case 0:
        // The converter does not say why: the file itself tells a protected PDF from another.
        if (!looksLikePdf(pdfPath))
            return ConversionFailure::NotPdf;
        return looksEncrypted(pdfPath) ? ConversionFailure::Protected : ConversionFailure::Damaged;
    default:
        return looksLikePdf(pdfPath) ? ConversionFailure::Damaged : ConversionFailure::NotPdf;
    }
}

JobConversions::JobConversions(ConverterSetup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)) {
    if (m_setup.service) {
        connect(m_setup.service.get(), &ConversionService::finished, this,
                &JobConversions::serviceFinished);
        connect(m_setup.service.get(), &ConversionService::ocrPageBegun, this,
                &JobConversions::serviceReadsPage);
    }
}

JobConversions::~JobConversions() {
    cancelAll();
}

int JobConversions::parallelism() const {
    return m_setup.service ? m_setup.service->parallelism() : 1;
}

int JobConversions::start(const ConversionRequest &request) {
    const int id = ++m_lastId;
    Entry &entry = m_entries[id];
    entry.request = request;
    if (entry.request.ocrLanguage.isEmpty())
        entry.request.ocrLanguage = m_setup.ocrLanguage;
    entry.textPath = m_setup.paths ? m_setup.paths->newTextPath() : QString();
    // A pipe or a device would keep the converter waiting for ever; a folder, a missing file or
    // one this user cannot read would fail in it, and say less about why. Without a private
    // folder or a service nothing can convert.
    entry.failure = failureBeforeConverting(request.pdfPath);
    if (entry.failure == ConversionFailure::None && (entry.textPath.isEmpty() || !m_setup.service))
        entry.failure = ConversionFailure::NotStarted;
    if (entry.failure != ConversionFailure::None) {
        entry.exitCode = ConversionService::NotStarted;
        return id;
    }
    if (m_setup.cache) {
        entry.cacheKey = TextCache::keyFor(entry.request);
        // A text at hand is read where it is: no converter starts and no file is written.
        if (std::optional<QByteArray> text =
                m_setup.cache->find(entry.cacheKey, entry.request.password.isEmpty())) {
            entry.cachedText = std::move(*text);
            entry.fromCache = true;
            entry.exitCode = 0;
            entry.textPath.clear();
            return id;
        }
    }
    entry.ticket = m_setup.service->start(entry.request, entry.textPath);
    m_byTicket[entry.ticket] = id;
    // A service that could not take it may have answered already.
    if (const std::optional<int> exitCode = m_setup.service->take(entry.ticket)) {
        m_byTicket.erase(entry.ticket);
        entry.exitCode = exitCode;
    }
    return id;
}

bool JobConversions::isDone(int id) const {
    const auto found = m_entries.find(id);
    return found != m_entries.end() && found->second.exitCode.has_value();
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
    m_byTicket.erase(owner);
    m_entries.at(id).exitCode = m_setup.service->take(ticket);
    Q_EMIT ended(id);
}

ConversionResult JobConversions::take(int id, Prompts &prompts) {
    ConversionResult result;
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return result;
    const Entry entry = found->second;
    m_entries.erase(found);
    if (entry.fromCache) {
        result.fromCache = true;
        result.cachedText = entry.cachedText;
        result.outcome = isUnreadableTextFile(result.text(), prompts) ? TextOutcome::TextUnreadable
                                                                      : TextOutcome::TextReadable;
        return result;
    }
    const int exitCode = entry.exitCode.value_or(ConversionService::Cancelled);
    result.failure = entry.failure != ConversionFailure::None
                         ? entry.failure
                         : failureFor(exitCode, entry.request.pdfPath);
    if (result.failure == ConversionFailure::None &&
        (entry.textPath.isEmpty() || !fileExists(entry.textPath)))
        result.failure = ConversionFailure::TextNotWritten;
    if (result.failure != ConversionFailure::None) {
        // Half a text would pass for the whole one.
        if (!entry.textPath.isEmpty())
            deleteFileQuietly(entry.textPath);
        return result;
    }
    // A file that changed while it converted is not cached: its text may be the old one's.
    if (m_setup.cache && !entry.cacheKey.isEmpty() &&
        QFileInfo(entry.textPath).size() <= TextCache::DefaultBudget &&
        TextCache::keyFor(entry.request) == entry.cacheKey) {
        QFile file(entry.textPath);
        if (file.open(QIODevice::ReadOnly))
            m_setup.cache->store(entry.cacheKey, file.readAll(), entry.request.password.isEmpty());
    }
    result.textPath = entry.textPath;
    result.outcome = isUnreadableTextFile(entry.textPath, prompts) ? TextOutcome::TextUnreadable
                                                                   : TextOutcome::TextReadable;
    return result;
}

void JobConversions::cancel(int id) {
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return;
    const Entry entry = found->second;
    m_entries.erase(found);
    if (entry.ticket != 0 && m_byTicket.erase(entry.ticket) != 0 && m_setup.service) {
        m_setup.service->cancel(entry.ticket);
        m_setup.service->take(entry.ticket);
    }
    if (!entry.textPath.isEmpty())
        deleteFileQuietly(entry.textPath);
}

void JobConversions::cancelAll() {
    // The last started first, so that no queued conversion starts when a running one ends.
    while (!m_entries.empty())
        cancel(m_entries.rbegin()->first);
}
