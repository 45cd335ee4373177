/*
 * Wraps the converter choice in a service that decides on its first use. settle tries the
 * installed workers when they are asked for, falls back to a ProcessPool unless only the workers
 * were wanted, and relays the chosen service's signals. Until then, parallelism and
 * converterIdentity answer without starting anything. The free functions reach the wrapper through
 * dynamic_cast and treat any other service as already settled.
 */
#include "conversion/converterchoice.h"

#include "conversion/processpool.h"
#include "conversion/workerpool.h"

namespace {

// Hands conversions to the service it makes on first need. Tickets are that service's own.
class SettledOnFirstUse final : public ConversionService {
public:
    explicit SettledOnFirstUse(ConverterChoice choice) : m_choice(std::move(choice)) {}

    ConversionService *settle() {
        if (m_settled)
            return m_service.get();
        // This is set first, so every later call returns the same choice and the workers are
        // checked only once.
        m_settled = true;
        if (m_choice.useWorkers) {
            const QString worker = WorkerPool::installedWorker();
            if (!worker.isEmpty())
                m_check = WorkerPool::check(worker);
            if (m_check.fits) {
                auto workers = std::make_shared<WorkerPool>(worker, m_choice.parallelism);
                workers->setLogFolder(m_choice.logFolder);
                m_service = std::move(workers);
            }
        }
        // Refused only when no workers run and they alone were asked for; then no pdftotext pool
        // is made, and every start ends as NotStarted.
        m_refused = !m_service && m_choice.useWorkers && m_choice.workersOnly;
        if (!m_service && !m_refused && !m_choice.converterPath.isEmpty())
            m_service = std::make_shared<ProcessPool>(m_choice.converterPath, m_choice.parallelism);
        if (m_service) {
            // The inner service gets the choice's limits before any conversion starts, as
            // setMemoryLimit requires.
            m_service->setTimeLimit(m_choice.timeLimitSeconds);
            m_service->setMemoryLimit(m_choice.memoryLimitMegabytes);
            connect(m_service.get(), &ConversionService::finished, this, [this](quint64 ticket) {
                // Tickets are the inner service's own, so its end is moved into the wrapper's
                // m_done under the same number. An end no longer held by the inner service reads
                // as Cancelled.
                complete(ticket, m_service->take(ticket).value_or(ConversionFailure::Cancelled));
            });
            connect(m_service.get(), &ConversionService::ocrPageBegun, this,
                    &ConversionService::ocrPageBegun);
            connect(m_service.get(), &ConversionService::pagesCounted, this,
                    &ConversionService::pagesCounted);
        }
        // This is told once, after the wiring; a caller who registers later through onRefused is
        // told at once instead.
        if (m_refused && m_tellRefused)
            m_tellRefused(m_check);
        return m_service.get();
    }

    bool isSettled() const { return m_settled; }

    void onRefused(std::function<void(const WorkerPool::Check &)> tell) {
        if (m_settled) {
            if (m_refused && tell)
                tell(m_check);
            return;
        }
        m_tellRefused = std::move(tell);
    }

    int parallelism() const override {
        // Before settling, this is the chosen number but at least 1, so asking never starts the
        // workers.
        return m_service ? m_service->parallelism() : std::max(1, m_choice.parallelism);
    }
    quint64 start(const ConversionRequest &request, const QString &textPath) override {
        if (ConversionService *service = settle())
            return service->start(request, textPath);
        // No inner service exists here, so the wrapper's own counter cannot clash with its
        // tickets.
        const quint64 ticket = newTicket();
        complete(ticket, ConversionFailure::NotStarted);
        return ticket;
    }
    bool convertsRanges() override {
        ConversionService *service = settle();
        return service && service->convertsRanges();
    }
    quint64 startFirst(const ConversionRequest &request, const QString &textPath) override {
        if (ConversionService *service = settle())
            return service->startFirst(request, textPath);
        // With no service, start() settles again, gets nothing, and returns a NotStarted ticket.
        return start(request, textPath);
    }
    quint64 startCountingPages(const ConversionRequest &request, const QString &textPath) override {
        if (ConversionService *service = settle())
            return service->startCountingPages(request, textPath);
        return start(request, textPath);
    }
    quint64 startPagePicture(const PagePictureRequest &request, const QString &imagePath,
                             const QString &wordsPath) override {
        if (ConversionService *service = settle())
            return service->startPagePicture(request, imagePath, wordsPath);
        return ConversionService::startPagePicture(request, imagePath, wordsPath);
    }
    void cancel(quint64 ticket) override {
        // Cancelling does not settle: any ticket the inner service handed out means it exists, and
        // a NotStarted ticket has already ended.
        if (m_service)
            m_service->cancel(ticket);
    }
    void cancelAll() override {
        if (m_service)
            m_service->cancelAll();
    }
    QByteArray converterIdentity() const override {
        if (m_settled)
            return m_service ? m_service->converterIdentity() : QByteArray();
        // Not settled: the converter it would try first, found without starting it.
        if (m_choice.useWorkers) {
            const QString worker = WorkerPool::installedWorker();
            // With workersOnly, the workers are named even when none is installed, since settle
            // tries nothing else. Otherwise, if their check later fails, settling picks the
            // ProcessPool and the identity changes.
            if (!worker.isEmpty() || m_choice.workersOnly)
                return WorkerPool::identityOf(worker);
        }
        return ProcessPool::identityOf(m_choice.converterPath);
    }

private:
    ConverterChoice m_choice;
    std::shared_ptr<ConversionService> m_service;
    bool m_settled = false;
    WorkerPool::Check m_check; // of the workers, when they were asked for
    bool m_refused = false;    // the workers alone were asked for, and cannot run
    std::function<void(const WorkerPool::Check &)> m_tellRefused;
};

} // namespace

std::shared_ptr<ConversionService> makeConversionService(const ConverterChoice &choice) {
    auto service = std::make_shared<SettledOnFirstUse>(choice);
    // These are set on the wrapper too, so timeLimit() and memoryLimit() read back before it
    // settles.
    service->setTimeLimit(choice.timeLimitSeconds);
    service->setMemoryLimit(choice.memoryLimitMegabytes);
    return service;
}

void onWorkersRefused(ConversionService &service,
                      std::function<void(const WorkerPool::Check &)> tell) {
    // Any other service never refuses, so tell is dropped.
    if (auto *deferred = dynamic_cast<SettledOnFirstUse *>(&service))
        deferred->onRefused(std::move(tell));
}

ConversionService *settledService(ConversionService *service) {
    // Forces the choice now; the result is null when nothing can run.
    if (auto *deferred = dynamic_cast<SettledOnFirstUse *>(service))
        return deferred->settle();
    return service;
}

bool hasSettled(const ConversionService *service) {
    if (const auto *deferred = dynamic_cast<const SettledOnFirstUse *>(service))
        return deferred->isSettled();
    return true;
}
