#include "conversion/splittingservice.h"

#include "base/filepaths.h"
#include "conversion/converterpaths.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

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

SplittingService::SplittingService(std::shared_ptr<ConversionService> service,
                                   ConverterPaths &paths, int pagesPerRange)
    : m_service(std::move(service)), m_paths(paths), m_pagesPerRange(pagesPerRange) {
    connect(m_service.get(), &ConversionService::finished, this, &SplittingService::ended);
    connect(m_service.get(), &ConversionService::pagesCounted, this,
            &SplittingService::pagesCountedBy);
    connect(m_service.get(), &ConversionService::ocrPageBegun, this, &SplittingService::readsPage);
}

SplittingService::~SplittingService() {
    cancelAll();
}

bool SplittingService::Conversion::allEnded() const {
    return firstEnd.has_value() &&
           std::all_of(ranges.cbegin(), ranges.cend(),
                       [](const Range &range) { return range.end.has_value(); });
}

bool SplittingService::shares(const ConversionRequest &request) {
    return request.pages.isWhole() && m_pagesPerRange > 0 && m_service->parallelism() > 1 &&
           m_service->convertsRanges();
}

quint64 SplittingService::start(const ConversionRequest &request, const QString &textPath) {
    const quint64 ticket = newTicket();
    Conversion &conversion = m_conversions[ticket];
    conversion.request = request;
    conversion.textPath = textPath;
    if (shares(request)) {
        ConversionRequest first = request;
        first.pages = PageRange::span(1, m_pagesPerRange);
        conversion.firstRangeEnd = m_pagesPerRange;
        conversion.stateAtStart = fileState(request.pdfPath);
        conversion.first = m_service->startCountingPages(first, textPath);
    } else {
        conversion.first = m_service->start(request, textPath);
    }
    m_byInner[conversion.first] = ticket;
    // A service that could not take it may have answered already.
    if (const std::optional<ConversionFailure> end = m_service->take(conversion.first)) {
        m_byInner.erase(conversion.first);
        conversion.firstEnd = end;
        endIfDone(ticket);
    }
    return ticket;
}

void SplittingService::pagesCountedBy(quint64 inner, int pages) {
    const auto owner = m_byInner.find(inner);
    if (owner == m_byInner.end())
        return;
    const quint64 ticket = owner->second;
    Conversion &conversion = m_conversions.at(ticket);
    const int firstDone = conversion.firstRangeEnd;
    if (inner != conversion.first || firstDone == 0 || !conversion.ranges.empty() ||
        pages <= firstDone)
        return;
    // The count is the document's word, and a document may lie: a count no file of this size
    // could hold gets one range for the rest, which ends where the converter finds the last page,
    // within the usual limits. Otherwise ranges of at least the first one's size, and no more
    // than a few per converter: each range opens the document anew. Counted wide, so that no
    // count wraps.
    const qint64 rest = qint64(pages) - firstDone;
    const qint64 most = 4 * qint64(std::max(1, m_service->parallelism()));
    const bool believable = qint64(pages) <= QFileInfo(conversion.request.pdfPath).size();
    const qint64 size = believable ? std::max<qint64>(firstDone, (rest + most - 1) / most) : rest;
    conversion.ranges.resize(size_t((rest + size - 1) / size));
    for (Range &range : conversion.ranges)
        range.textPath = m_paths.newTextPath();
    // Queued ahead of the files waiting, last range first, so that they run in page order and
    // before any later file: this document is read first.
    for (int index = int(conversion.ranges.size()) - 1; index >= 0; --index) {
        ConversionRequest part = conversion.request;
        const qint64 first = firstDone + 1 + index * size;
        part.pages = PageRange::span(
            int(first), believable ? int(std::min<qint64>(pages, first + size - 1)) : 0);
        Range &range = conversion.ranges[size_t(index)];
        range.ticket = m_service->startFirst(part, range.textPath);
        m_byInner[range.ticket] = ticket;
        if (const std::optional<ConversionFailure> end = m_service->take(range.ticket)) {
            m_byInner.erase(range.ticket);
            range.end = end;
        }
    }
}

void SplittingService::readsPage(quint64 inner, int page, int pages) {
    const auto owner = m_byInner.find(inner);
    if (owner != m_byInner.end())
        Q_EMIT ocrPageBegun(owner->second, page, pages);
}

void SplittingService::ended(quint64 inner) {
    const auto owner = m_byInner.find(inner);
    if (owner == m_byInner.end())
        return;
    const quint64 ticket = owner->second;
    m_byInner.erase(owner);
    Conversion &conversion = m_conversions.at(ticket);
    const std::optional<ConversionFailure> end = m_service->take(inner);
    if (inner == conversion.first) {
        conversion.firstEnd = end;
    } else {
        for (Range &range : conversion.ranges) {
            if (range.ticket == inner)
                range.end = end;
        }
    }
    endIfDone(ticket);
}

void SplittingService::endIfDone(quint64 ticket) {
    const auto found = m_conversions.find(ticket);
    if (found == m_conversions.end() || !found->second.allEnded())
        return;
    const Conversion conversion = found->second;
    m_conversions.erase(found);
    ConversionFailure failure = conversion.firstEnd.value_or(ConversionFailure::Cancelled);
    if (failure == ConversionFailure::None && !fileExists(conversion.textPath))
        failure = ConversionFailure::TextNotWritten;
    // Ranges read from two versions of a file would blend them; what a range of the new one
    // said (no pages, say) is no reason of the file as it now stands.
    if (!conversion.ranges.empty() &&
        fileState(conversion.request.pdfPath) != conversion.stateAtStart)
        failure = ConversionFailure::ChangedWhileRead;
    // A long document's other ranges join its first; any of them failing fails the file.
    if (failure == ConversionFailure::None)
        failure = joinRanges(conversion);
    for (const Range &range : conversion.ranges)
        deleteFileQuietly(range.textPath);
    complete(ticket, failure);
}

ConversionFailure SplittingService::joinRanges(const Conversion &conversion) {
    ConversionFailure failure = ConversionFailure::None;
    QFile joined(conversion.textPath);
    for (const Range &range : conversion.ranges) {
        if (failure != ConversionFailure::None)
            break;
        failure = range.end.value_or(ConversionFailure::Cancelled);
        if (failure != ConversionFailure::None)
            break;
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
    if (joined.isOpen() && !joined.flush())
        failure = ConversionFailure::TextNotWritten;
    return failure;
}

void SplittingService::forgetTickets(const Conversion &conversion) {
    // The ranges last, the first one first: no queued range starts when the first ends.
    for (auto range = conversion.ranges.rbegin(); range != conversion.ranges.rend(); ++range) {
        if (range->ticket != 0 && m_byInner.erase(range->ticket) != 0) {
            m_service->cancel(range->ticket);
            m_service->take(range->ticket);
        }
        deleteFileQuietly(range->textPath);
    }
    if (m_byInner.erase(conversion.first) != 0) {
        m_service->cancel(conversion.first);
        m_service->take(conversion.first);
    }
}

void SplittingService::cancel(quint64 ticket) {
    const auto found = m_conversions.find(ticket);
    if (found == m_conversions.end()) {
        forget(ticket);
        return;
    }
    const Conversion conversion = found->second;
    m_conversions.erase(found);
    forgetTickets(conversion);
    complete(ticket, ConversionFailure::Cancelled);
}

void SplittingService::cancelAll() {
    // The last started first, so that no queued conversion starts when a running one ends.
    while (!m_conversions.empty())
        cancel(m_conversions.rbegin()->first);
}
