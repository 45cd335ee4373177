/*
 * Draws single pages as pictures with their word boxes, using a one-worker service, and delivers
 * them by id through the rendered() signal. render() creates a Pending entry with two temporary
 * files in the private folder; every end, early failures included, goes through finish(), which
 * parses the files, deletes them and moves the result into m_done. take() hands a result out once,
 * and cancel() drops an id whether it is pending or done.
 */
#include "conversion/pagerenderer.h"

#include "base/filepaths.h"
#include "conversion/conversionsettings.h"
#include "conversion/converterpaths.h"
#include "conversion/workerpool.h"

#include <QFile>
#include <QTimer>

namespace {
QByteArray readAll(const QString &path) {
    QFile file(path);
    // An unreadable or missing file gives empty bytes, which fromPpm() then rejects.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

PageRenderer::PageRenderer(std::shared_ptr<ConversionService> service, ConverterPaths &paths,
                           QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_paths(paths) {
    if (!m_service)
        return;
    connect(m_service.get(), &ConversionService::finished, this, &PageRenderer::serviceFinished);
    // The page count arrives before the end and is stored on the matching pending entry, so
    // finish() can copy it into the result.
    connect(m_service.get(), &ConversionService::pagesCounted, this,
            [this](quint64 ticket, int pages) {
                for (auto &[id, pending] : m_pending) {
                    if (pending.ticket == ticket)
                        pending.pageCount = pages;
                }
            });
}

PageRenderer::~PageRenderer() {
    cancelAll();
}

std::shared_ptr<ConversionService>
PageRenderer::makePageService(const ConversionSettings &settings) {
    const QString worker = WorkerPool::installedWorker();
    // Without an installed worker there is no service, and every render ends as NotStarted.
    if (worker.isEmpty())
        return nullptr;
    // One worker only: pages are drawn one at a time.
    auto service = std::make_shared<WorkerPool>(worker, 1);
    service->setTimeLimit(settings.timeLimitSeconds);
    service->setMemoryLimit(settings.memoryLimitMegabytes);
    return service;
}

quint64 PageRenderer::render(const PagePictureRequest &request) {
    const quint64 id = ++m_lastId;
    Pending &pending = m_pending[id];
    pending.request = request;
    const ConversionFailure before = failureBeforeConverting(request.pdfPath);
    if (before != ConversionFailure::None || !m_service || !m_paths.hasFolder()) {
        // Told from the event loop, as every other end: the caller has the id first.
        const ConversionFailure failure =
            before != ConversionFailure::None ? before : ConversionFailure::NotStarted;
        // If cancel() runs before this fires, finish() finds no entry and does nothing.
        QTimer::singleShot(0, this, [this, id, failure] { finish(id, failure); });
        return id;
    }
    pending.wordsPath = m_paths.newTextPath();
    // Two consecutive names from the counter, such as job-3.txt for the words and job-4.txt.ppm
    // for the image, so the two files never collide.
    pending.imagePath = m_paths.newTextPath() + QStringLiteral(".ppm");
    pending.ticket = m_service->startPagePicture(request, pending.imagePath, pending.wordsPath);
    // A service that could not take it may have answered already.
    if (const std::optional<ConversionFailure> end = m_service->take(pending.ticket)) {
        // Clearing the ticket keeps serviceFinished() from matching this entry a second time.
        pending.ticket = 0;
        const ConversionFailure failure = *end;
        QTimer::singleShot(0, this, [this, id, failure] { finish(id, failure); });
    }
    return id;
}

void PageRenderer::serviceFinished(quint64 ticket) {
    for (const auto &[id, pending] : m_pending) {
        // The ticket != 0 test keeps a zero ticket from ever matching an entry that never reached
        // the service.
        if (pending.ticket == ticket && ticket != 0) {
            finish(id, m_service->take(ticket).value_or(ConversionFailure::Cancelled));
            return;
        }
    }
}

void PageRenderer::finish(quint64 id, ConversionFailure failure) {
    const auto found = m_pending.find(id);
    if (found == m_pending.end())
        return;
    const Pending pending = found->second;
    m_pending.erase(found);
    RenderedPage page;
    page.request = pending.request;
    page.pageCount = pending.pageCount;
    page.failure = failure;
    if (failure == ConversionFailure::None) {
        // The words are read only when the picture parses; a missing or broken picture counts as
        // TextNotWritten, even with a words file present.
        std::optional<PagePicture> picture = PagePicture::fromPpm(readAll(pending.imagePath));
        if (picture) {
            page.picture = std::move(*picture);
            page.words = readPageWords(readAll(pending.wordsPath));
        } else {
            page.failure = ConversionFailure::TextNotWritten;
        }
    }
    // Both files are deleted on every outcome, because the result now holds everything needed from
    // them.
    for (const QString &path : {pending.imagePath, pending.wordsPath}) {
        if (!path.isEmpty())
            deleteFileQuietly(path);
    }
    m_done[id] = std::move(page);
    Q_EMIT rendered(id);
}

void PageRenderer::cancel(quint64 id) {
    const auto found = m_pending.find(id);
    if (found == m_pending.end()) {
        // An id that already ended loses its stored result; the rendered() signal is not emitted
        // again.
        m_done.erase(id);
        return;
    }
    const Pending pending = found->second;
    m_pending.erase(found);
    if (pending.ticket != 0 && m_service) {
        m_service->cancel(pending.ticket);
        // Taking the answer discards it so the service keeps nothing for this ticket.
        m_service->take(pending.ticket);
    }
    for (const QString &path : {pending.imagePath, pending.wordsPath}) {
        if (!path.isEmpty())
            deleteFileQuietly(path);
    }
}

void PageRenderer::cancelAll() {
    while (!m_pending.empty())
        cancel(m_pending.begin()->first);
    // Finished results nobody has taken are dropped too.
    m_done.clear();
}

std::optional<RenderedPage> PageRenderer::take(quint64 id) {
    const auto found = m_done.find(id);
    if (found == m_done.end())
        return std::nullopt;
    // Moved out and erased, so a second take() of the same id returns std::nullopt.
    RenderedPage page = std::move(found->second);
    m_done.erase(found);
    return page;
}
