#include "conversion/jobconversions.h"

#include "base/filepaths.h"

#include "conversion/conversionservice.h"
#include "conversion/converterpaths.h"
#include "conversion/textcache.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray fileState(const QString &path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // A replacement is another inode (rename changes even a restored one's change time), a
    // rewrite in place another size or time.
    const qint64 fields[] = {qint64(info.st_dev),          qint64(info.st_ino),
                             qint64(info.st_size),         qint64(info.st_mtim.tv_sec),
                             qint64(info.st_mtim.tv_nsec), qint64(info.st_ctim.tv_sec),
                             qint64(info.st_ctim.tv_nsec)};
    return QByteArray(reinterpret_cast<const char *>(fields), sizeof fields);
}

} // namespace

JobConversions::JobConversions(ConverterSetup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)) {
    if (m_setup.service) {
        connect(m_setup.service.get(), &ConversionService::finished, this,
                &JobConversions::serviceFinished);
        connect(m_setup.service.get(), &ConversionService::ocrPageBegun, this,
                &JobConversions::serviceReadsPage);
        connect(m_setup.service.get(), &ConversionService::pagesCounted, this,
                &JobConversions::serviceCountedPages);
    }
}

bool JobConversions::Entry::allEnded() const {
    return end.has_value() && std::all_of(ranges.cbegin(), ranges.cend(),
                                          [](const Range &range) { return range.end.has_value(); });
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
        entry.end = entry.failure;
        return id;
    }
    if (m_setup.cache) {
        entry.cacheKey = TextCache::keyFor(entry.request);
        // A text at hand is read where it is: no converter starts and no file is written.
        if (const std::optional<TextSource> text =
                m_setup.cache->find(entry.cacheKey, entry.request.password.isEmpty())) {
            entry.cachedText = text->bytes();
            entry.cachedFile = text->openFile();
            entry.fromCache = true;
            entry.end = ConversionFailure::None;
            entry.textPath.clear();
            return id;
        }
    }
    // A long document is shared among the converters: this conversion takes its first pages and
    // tells the page count, and the other pages go to the others as ranges (see
    // serviceCountedPages).
    if (entry.request.pages.isWhole() && m_setup.pagesPerRange > 0 &&
        m_setup.service->parallelism() > 1 && m_setup.service->convertsRanges()) {
        ConversionRequest first = entry.request;
        first.pages = PageRange::span(1, m_setup.pagesPerRange);
        entry.firstRangeEnd = m_setup.pagesPerRange;
        entry.stateAtStart = fileState(entry.request.pdfPath);
        entry.ticket = m_setup.service->startCountingPages(first, entry.textPath);
    } else {
        entry.ticket = m_setup.service->start(entry.request, entry.textPath);
    }
    m_byTicket[entry.ticket] = id;
    // A service that could not take it may have answered already.
    if (const std::optional<ConversionFailure> end = m_setup.service->take(entry.ticket)) {
        m_byTicket.erase(entry.ticket);
        entry.end = end;
    }
    return id;
}

bool JobConversions::isDone(int id) const {
    const auto found = m_entries.find(id);
    return found != m_entries.end() && found->second.allEnded();
}

void JobConversions::serviceCountedPages(quint64 ticket, int pages) {
    const auto owner = m_byTicket.find(ticket);
    if (owner == m_byTicket.end())
        return;
    const int id = owner->second;
    Entry &entry = m_entries.at(id);
    const int firstDone = entry.firstRangeEnd;
    if (ticket != entry.ticket || firstDone == 0 || !entry.ranges.empty() || pages <= firstDone ||
        !m_setup.paths)
        return;
    // The count is the document's word, and a document may lie: a count no file of this size
    // could hold gets one range for the rest, which ends where the converter finds the last page,
    // within the usual limits. Otherwise ranges of at least the first one's size, and no more
    // than a few per converter: each range opens the document anew. Counted wide, so that no
    // count wraps.
    const qint64 rest = qint64(pages) - firstDone;
    const qint64 most = 4 * qint64(std::max(1, m_setup.service->parallelism()));
    const bool believable = qint64(pages) <= QFileInfo(entry.request.pdfPath).size();
    const qint64 size = believable ? std::max<qint64>(firstDone, (rest + most - 1) / most) : rest;
    const qint64 count = (rest + size - 1) / size;
    entry.ranges.resize(size_t(count));
    for (Range &range : entry.ranges)
        range.textPath = m_setup.paths->newTextPath();
    // Queued ahead of the files waiting, last range first, so that they run in page order and
    // before any later file: this document is read first.
    for (int index = int(entry.ranges.size()) - 1; index >= 0; --index) {
        ConversionRequest part = entry.request;
        const qint64 first = firstDone + 1 + index * size;
        part.pages = PageRange::span(
            int(first), believable ? int(std::min<qint64>(pages, first + size - 1)) : 0);
        Range &range = entry.ranges[size_t(index)];
        range.ticket = m_setup.service->startFirst(part, range.textPath);
        m_byTicket[range.ticket] = id;
        if (const std::optional<ConversionFailure> end = m_setup.service->take(range.ticket)) {
            m_byTicket.erase(range.ticket);
            range.end = end;
        }
    }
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
    Entry &entry = m_entries.at(id);
    const std::optional<ConversionFailure> end = m_setup.service->take(ticket);
    if (ticket == entry.ticket) {
        entry.end = end;
    } else {
        for (Range &range : entry.ranges) {
            if (range.ticket == ticket)
                range.end = end;
        }
    }
    if (entry.allEnded())
        Q_EMIT ended(id);
}

ConversionFailure JobConversions::joinRanges(const Entry &entry) {
    ConversionFailure failure = ConversionFailure::None;
    QFile joined(entry.textPath);
    for (const Range &range : entry.ranges) {
        if (failure == ConversionFailure::None) {
            failure = range.end.value_or(ConversionFailure::Cancelled);
            if (failure == ConversionFailure::None) {
                QFile part(range.textPath);
                if (!part.open(QIODevice::ReadOnly) ||
                    (!joined.isOpen() && !joined.open(QIODevice::Append)))
                    failure = ConversionFailure::TextNotWritten;
                while (failure == ConversionFailure::None && !part.atEnd()) {
                    const QByteArray block = part.read(1 << 20);
                    if (block.isEmpty() || joined.write(block) != block.size())
                        failure = ConversionFailure::TextNotWritten;
                }
            }
        }
        deleteFileQuietly(range.textPath);
    }
    if (joined.isOpen() && !joined.flush())
        failure = ConversionFailure::TextNotWritten;
    return failure;
}

ConversionResult JobConversions::take(int id) {
    ConversionResult result;
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return result;
    const Entry entry = found->second;
    m_entries.erase(found);
    if (entry.fromCache) {
        result.fromCache = true;
        result.cachedText = entry.cachedText;
        result.cachedFile = entry.cachedFile;
        return result;
    }

    result.failure = entry.failure != ConversionFailure::None
                         ? entry.failure
                         : entry.end.value_or(ConversionFailure::Cancelled);
    if (result.failure == ConversionFailure::None &&
        (entry.textPath.isEmpty() || !fileExists(entry.textPath)))
        result.failure = ConversionFailure::TextNotWritten;
    // Ranges read from two versions of a file would blend them; what a range of the new one
    // said (no pages, say) is no reason of the file as it now stands.
    if (!entry.ranges.empty() && fileState(entry.request.pdfPath) != entry.stateAtStart)
        result.failure = ConversionFailure::ChangedWhileRead;
    // A long document's other ranges join its first; any of them failing fails the file.
    if (result.failure == ConversionFailure::None) {
        result.failure = joinRanges(entry);
    } else {
        for (const Range &range : entry.ranges)
            deleteFileQuietly(range.textPath);
    }
    if (result.failure != ConversionFailure::None) {
        // Half a text would pass for the whole one.
        if (!entry.textPath.isEmpty())
            deleteFileQuietly(entry.textPath);
        return result;
    }
    // A file that changed while it converted is not cached: its text may be the old one's.
    if (m_setup.cache && !entry.cacheKey.isEmpty() &&
        TextCache::keyFor(entry.request) == entry.cacheKey)
        m_setup.cache->storeFile(entry.cacheKey, entry.textPath, entry.request.password.isEmpty());
    result.textPath = entry.textPath;
    return result;
}

void JobConversions::cancel(int id) {
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return;
    const Entry entry = found->second;
    m_entries.erase(found);
    // The ranges last, the first one first: no queued range starts when the first ends.
    for (auto range = entry.ranges.rbegin(); range != entry.ranges.rend(); ++range) {
        if (range->ticket != 0 && m_byTicket.erase(range->ticket) != 0 && m_setup.service) {
            m_setup.service->cancel(range->ticket);
            m_setup.service->take(range->ticket);
        }
        deleteFileQuietly(range->textPath);
    }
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
