#include "engine/jobconversions.h"

#include "engine/conversionservice.h"
#include "engine/converterpaths.h"
#include "engine/textcache.h"

#include <QFile>
#include <QFileInfo>

JobConversions::JobConversions(ConverterSetup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)) {
    if (m_setup.service)
        connect(m_setup.service.get(), &ConversionService::finished, this,
                &JobConversions::serviceFinished);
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
    entry.textPath = m_setup.paths ? m_setup.paths->newTextPath() : QString();
    // A pipe or a device would keep the converter waiting for ever; a folder or a missing file
    // fails in it anyway. Without a private folder or a service nothing can convert.
    if (entry.textPath.isEmpty() || !m_setup.service || !QFileInfo(request.pdfPath).isFile()) {
        entry.exitCode = ConversionService::NotStarted;
        return id;
    }
    if (m_setup.cache) {
        if (const std::optional<QByteArray> text = m_setup.cache->find(request)) {
            QFile file(entry.textPath);
            if (file.open(QIODevice::WriteOnly) && file.write(*text) == text->size() &&
                file.flush()) {
                entry.fromCache = true;
                entry.exitCode = 0;
                return id;
            }
            file.remove();
        }
    }
    entry.ticket = m_setup.service->start(request, entry.textPath);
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
    const int exitCode = entry.exitCode.value_or(ConversionService::Cancelled);
    if (exitCode == ConversionService::Crashed || exitCode == ConversionService::Cancelled ||
        exitCode == ConversionService::TimedOut) {
        // Half a text would pass for the whole one.
        deleteFileQuietly(entry.textPath);
        result.crashed = exitCode == ConversionService::Crashed;
        result.timedOut = exitCode == ConversionService::TimedOut;
        result.cancelled = exitCode == ConversionService::Cancelled;
        return result;
    }
    if (entry.textPath.isEmpty() || !fileExists(entry.textPath))
        return result;
    if (m_setup.cache && !entry.fromCache &&
        QFileInfo(entry.textPath).size() <= TextCache::DefaultBudget) {
        QFile file(entry.textPath);
        if (file.open(QIODevice::ReadOnly))
            m_setup.cache->store(entry.request, file.readAll());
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
    while (!m_entries.empty())
        cancel(m_entries.begin()->first);
}
