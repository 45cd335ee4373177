/*
 * Runs the converter as child processes for conversion requests, at most m_parallelism at a time,
 * with the rest waiting in m_queue in arrival order. start() hands back a ticket that is then
 * queued, running in m_running with its QProcess, or already completed. Whichever way a process
 * ends (exit, failure to start, time limit, cancel), its ticket leaves m_running, complete()
 * reports an answer and the process is deleted later. Except under cancelAll(), launchQueued()
 * then refills the slot.
 */
#include "engine/processpool.h"

#include <QProcess>
#include <QTimer>

// A parallelism of 0 or below becomes 1; otherwise no request would ever launch.
ProcessPool::ProcessPool(QString converterPath, int parallelism, QObject *parent)
    : ConversionService(parent), m_converterPath(std::move(converterPath)),
      m_parallelism(std::max(1, parallelism)) {}

// Exit code 1, 99 and any other code not listed give OpenFailed alone.
int ProcessPool::answerFor(int exitCode) {
    // pdftotext: 1 the PDF could not be opened (it does not say why), 2 the text file could not
    // be written, 3 the document forbids copying its text, 99 anything else.
    switch (exitCode) {
    case 0:
        return 0;
    case 2:
        return TextNotWritten;
    case 3:
        return OpenFailed + 8; // poppler's errPermission
    default:
        return OpenFailed;
    }
}

// Queued requests complete as Cancelled, and running processes are killed before the pool goes.
ProcessPool::~ProcessPool() {
    cancelAll();
}

quint64 ProcessPool::start(const ConversionRequest &request, const QString &textPath) {
    const quint64 ticket = newTicket();
    m_queue.enqueue({ticket, converterArguments(request, textPath)});
    launchQueued();
    return ticket;
}

void ProcessPool::cancel(quint64 ticket) {
    for (auto queued = m_queue.begin(); queued != m_queue.end(); ++queued) {
        if (queued->ticket == ticket) {
            m_queue.erase(queued);
            complete(ticket, Cancelled);
            return;
        }
    }
    if (m_running.count(ticket)) {
        end(ticket, Cancelled);
        launchQueued();
        return;
    }
    forget(ticket);
}

// The queue is emptied first. end() launches nothing, so no queued request starts while the
// running ones are killed.
void ProcessPool::cancelAll() {
    while (!m_queue.isEmpty())
        complete(m_queue.dequeue().ticket, Cancelled);
    while (!m_running.empty())
        end(m_running.begin()->first, Cancelled);
}

void ProcessPool::end(quint64 ticket, int exitCode) {
    const auto found = m_running.find(ticket);
    // An unknown ticket is left alone, such as one whose process finished before its timer fired.
    if (found == m_running.end())
        return;
    QProcess *process = found->second;
    m_running.erase(found);
    // Disconnecting first keeps the finished and errorOccurred handlers from completing the ticket
    // a second time after kill(). waitForFinished(-1) waits with no time limit.
    process->disconnect(this);
    process->kill();
    process->waitForFinished(-1);
    process->deleteLater();
    complete(ticket, exitCode);
}

void ProcessPool::launchQueued() {
    while (int(m_running.size()) < m_parallelism && !m_queue.isEmpty()) {
        const Pending next = m_queue.dequeue();
        auto *process = new QProcess(this);
        process->setProgram(m_converterPath);
        process->setArguments(next.arguments);
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        limitChild(*process);
        const quint64 ticket = next.ticket;
        connect(process, &QProcess::finished, this,
                [this, ticket, process](int exitCode, QProcess::ExitStatus status) {
                    m_running.erase(ticket);
                    process->deleteLater();
                    complete(ticket,
                             status == QProcess::NormalExit ? answerFor(exitCode) : Crashed);
                    launchQueued();
                });
        connect(process, &QProcess::errorOccurred, this,
                [this, ticket, process](QProcess::ProcessError error) {
                    // Other errors are left to the finished signal. QProcess::FailedToStart is 0,
                    // so the answer given is NotStarted itself.
                    if (error != QProcess::FailedToStart)
                        return;
                    m_running.erase(ticket);
                    process->deleteLater();
                    complete(ticket, NotStarted + int(error));
                    launchQueued();
                });
        // The ticket is put in m_running before start(), so the handlers find and erase it
        // whenever they run.
        m_running.emplace(ticket, process);
        process->start();
        if (timeLimit() > 0) {
            // The timer is a child of the process and is deleted with it.
            auto *limit = new QTimer(process);
            limit->setSingleShot(true);
            connect(limit, &QTimer::timeout, this, [this, ticket] {
                end(ticket, TimedOut);
                launchQueued();
            });
            limit->start(std::chrono::seconds(timeLimit()));
        }
    }
}
