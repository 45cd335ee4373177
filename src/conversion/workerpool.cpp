/*
 * Converts files in a pool of separate worker processes, each sent one encoded request at a time
 * on its standard input, with its answer read back line by line from its standard output. Requests
 * wait in `m_queue` under their tickets. `dispatch` hands the head of the queue to each idle
 * worker, starting that worker's process when it has none; urgent requests and page pictures go to
 * the front of the queue. `readAnswer` turns the line that ends an answer into a ConversionFailure
 * and completes the ticket. A cancel, a timeout, a crash or an answer that cannot be read retires
 * the process, and a fresh one is started by the next dispatch. A worker with ticket 0 is idle,
 * and one with a null process has none running.
 */
#include "conversion/workerpool.h"

#include "base/installpaths.h"
#include "convert/workerprotocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace {
// A view of the bytes with no copy, its length taken from size(), so bytes after a NUL are kept.
std::string_view view(const QByteArray &bytes) {
    return {bytes.constData(), size_t(bytes.size())};
}
} // namespace

WorkerPool::WorkerPool(QString workerPath, int workers, QObject *parent)
    : ConversionService(parent), m_workerPath(std::move(workerPath)) {
    // There is always at least one worker, even when 0 or less is asked for; the numbers start at
    // 1 and name each worker's log.
    for (int i = 0; i < std::max(1, workers); ++i) {
        m_workers.push_back(std::make_unique<Worker>());
        m_workers.back()->number = i + 1;
    }
}

WorkerPool::~WorkerPool() {
    // Every waiting and running ticket is completed as Cancelled first; then the processes left
    // idle are killed as well.
    cancelAll();
    for (auto &worker : m_workers)
        retire(*worker);
}

QString WorkerPool::installedWorker() {
    return InstallPaths::workerProgram(QCoreApplication::applicationDirPath());
}

int WorkerPool::protocol() {
    return WorkerProtocol::Version;
}

WorkerPool::Check WorkerPool::check(const QString &workerPath) {
    Check found;
    // The program is run once to show it runs here; no worker stays.
    if (!QFileInfo(workerPath).isExecutable())
        return found;
    QProcess process;
    // The program runs with nothing on its input and its errors thrown away, and gets 30 seconds
    // to finish with exit code 0.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(workerPath, {QStringLiteral("--check")});
    found.runs = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
                 process.exitCode() == 0;
    if (!found.runs)
        return found;
    found.protocol = WorkerProtocol::versionFromCheck(view(process.readAllStandardOutput()));
    // A program runs, but fits only when the version it reports equals this build's protocol
    // version.
    found.fits = found.protocol == WorkerProtocol::Version;
    return found;
}

QByteArray WorkerPool::identityOf(const QString &workerPath) {
    const QByteArray program = programIdentity(workerPath);
    if (program.isEmpty())
        return {};
    // The protocol version and the program's identity, separated by a NUL byte: another version or
    // another program gives another identity. The result is empty when the program cannot be
    // identified.
    return "tessaline-convert protocol " + QByteArray::number(WorkerProtocol::Version) + '\0' +
           program;
}

int WorkerPool::liveWorkers() const {
    // Counts the workers that have a process, busy or idle.
    return int(std::count_if(m_workers.cbegin(), m_workers.cend(),
                             [](const auto &worker) { return worker->process != nullptr; }));
}

QByteArray WorkerPool::encodeRequest(const ConversionRequest &request, const QString &textPath,
                                     bool tellPages) {
    WorkerProtocol::Request fields;
    fields.pdfPath = QFile::encodeName(request.pdfPath).toStdString();
    fields.textPath = QFile::encodeName(textPath).toStdString();
    fields.password = formatPassword(request.password).toUtf8().toStdString();
    fields.firstPage = request.pages.first();
    fields.lastPage = request.pages.last();
    fields.ocrLanguage = request.ocrLanguage.toUtf8().toStdString();
    fields.tellPages = tellPages;
    fields.layout = request.layout;
    const std::string encoded = WorkerProtocol::encodeRequest(fields);
    return QByteArray(encoded.data(), qsizetype(encoded.size()));
}

QByteArray WorkerPool::encodePageRequest(const PagePictureRequest &request,
                                         const QString &imagePath, const QString &wordsPath) {
    WorkerProtocol::Request fields;
    fields.pdfPath = QFile::encodeName(request.pdfPath).toStdString();
    fields.textPath = QFile::encodeName(wordsPath).toStdString();
    fields.password = formatPassword(request.password).toUtf8().toStdString();
    // A page picture covers one page, and a page below 1 is taken as page 1.
    fields.firstPage = std::max(1, request.page);
    fields.lastPage = fields.firstPage;
    fields.ocrLanguage = request.ocrLanguage.toUtf8().toStdString();
    // The page count is always asked for with a page's picture.
    fields.tellPages = true;
    fields.layout = request.layout;
    fields.imagePath = QFile::encodeName(imagePath).toStdString();
    static_assert(MinPageDpi == WorkerProtocol::MinImageDpi &&
                  MaxPageDpi == WorkerProtocol::MaxImageDpi);
    // The dpi is rounded, then kept in range: 72.6 becomes 73. The static_assert keeps the pool's
    // range and the protocol's range equal.
    fields.dpi = std::clamp(int(std::lround(request.dpi)), MinPageDpi, MaxPageDpi);
    const std::string encoded = WorkerProtocol::encodeRequest(fields);
    return QByteArray(encoded.data(), qsizetype(encoded.size()));
}

quint64 WorkerPool::startPagePicture(const PagePictureRequest &request, const QString &imagePath,
                                     const QString &wordsPath) {
    const quint64 ticket = newTicket();
    // A page's picture goes ahead of every conversion that is waiting.
    m_queue.prepend({ticket, encodePageRequest(request, imagePath, wordsPath), request.pdfPath});
    dispatch();
    return ticket;
}

// The worker's status numbers map onto failures. Numbers from OpenFailed upward carry the reason
// the file could not be opened as an offset: OpenFailed + 3 gives failureToOpen(3, pdfPath). Any
// other number, known or not, counts as a crash.
ConversionFailure WorkerPool::failureFor(int status, const QString &pdfPath) {
    using WorkerProtocol::Status;
    switch (Status(status)) {
    case Status::Done:
        return ConversionFailure::None;
    case Status::TextNotWritten:
        return ConversionFailure::TextNotWritten;
    case Status::OutOfMemory:
        return ConversionFailure::OutOfMemory;
    case Status::OcrLanguageMissing:
        return ConversionFailure::OcrUnavailable;
    // Only a page's picture is answered so: this worker cannot draw pages.
    case Status::NoPageImages:
        return ConversionFailure::NotStarted;
    case Status::EmptyPageRange:
        return ConversionFailure::NoPages;
    case Status::OpenFailed:
        break;
    }
    if (status >= int(Status::OpenFailed))
        return failureToOpen(status - int(Status::OpenFailed), pdfPath);
    return ConversionFailure::Crashed;
}

quint64 WorkerPool::start(const ConversionRequest &request, const QString &textPath) {
    // An urgent request goes to the front of the queue, as startFirst() does.
    if (request.urgent)
        return startFirst(request, textPath);
    const quint64 ticket = newTicket();
    m_queue.enqueue({ticket, encodeRequest(request, textPath), request.pdfPath});
    dispatch();
    return ticket;
}

quint64 WorkerPool::startCountingPages(const ConversionRequest &request, const QString &textPath) {
    const quint64 ticket = newTicket();
    // With tellPages set, the worker reports the page count before its status line.
    Pending pending{ticket, encodeRequest(request, textPath, true), request.pdfPath};
    if (request.urgent)
        m_queue.prepend(std::move(pending));
    else
        m_queue.enqueue(std::move(pending));
    dispatch();
    return ticket;
}

quint64 WorkerPool::startFirst(const ConversionRequest &request, const QString &textPath) {
    const quint64 ticket = newTicket();
    m_queue.prepend({ticket, encodeRequest(request, textPath), request.pdfPath});
    dispatch();
    return ticket;
}

void WorkerPool::cancel(quint64 ticket) {
    // A waiting ticket is simply taken out of the queue. A running one costs its worker's process.
    // A ticket that is in neither place is handed to forget().
    for (auto queued = m_queue.begin(); queued != m_queue.end(); ++queued) {
        if (queued->ticket == ticket) {
            m_queue.erase(queued);
            complete(ticket, ConversionFailure::Cancelled);
            return;
        }
    }
    for (auto &worker : m_workers) {
        if (worker->ticket != ticket)
            continue;
        // A worker in the middle of a file cannot be interrupted: it goes, a new one comes.
        retire(*worker);
        complete(ticket, ConversionFailure::Cancelled);
        // The worker is idle and has no process now, so dispatch() starts a fresh one if a request
        // is waiting.
        dispatch();
        return;
    }
    forget(ticket);
}

void WorkerPool::cancelAll() {
    // No dispatch() follows here, so the retired workers stay without a process until the next
    // request arrives.
    while (!m_queue.isEmpty())
        complete(m_queue.dequeue().ticket, ConversionFailure::Cancelled);
    for (auto &worker : m_workers) {
        if (worker->ticket == 0)
            continue;
        // A worker in the middle of a file cannot be interrupted: it goes, a new one comes.
        const quint64 ticket = worker->ticket;
        retire(*worker);
        complete(ticket, ConversionFailure::Cancelled);
    }
}

// A worker keeps its process between requests, and a new one starts only when the worker has none.
// The memory and time limits are passed only when they are positive.
bool WorkerPool::launch(Worker &worker) {
    if (worker.process)
        return true;
    auto *process = new QProcess(this);
    process->setProgram(m_workerPath);
    QStringList arguments;
    if (memoryLimit() > 0)
        arguments << QStringLiteral("--memory-limit") << QString::number(memoryLimit());
    if (timeLimit() > 0)
        arguments << QStringLiteral("--time-limit") << QString::number(timeLimit());
    process->setArguments(arguments);
    // The log goes with the private folder: a folder that is gone takes no log.
    const QFileInfo logFolder(m_logFolder);
    // Each worker appends to its own log, worker-N.log. The log goes to the null device when the
    // folder is unset, gone or not writable.
    process->setStandardErrorFile(
        !m_logFolder.isEmpty() && logFolder.isDir() && logFolder.isWritable()
            ? QDir(m_logFolder).filePath(QStringLiteral("worker-%1.log").arg(worker.number))
            : QProcess::nullDevice(),
        QIODevice::Append);
    // Files convert in parallel, one worker per core: Tesseract's own threads would only
    // compete with the other workers.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process->setProcessEnvironment(environment);
    limitChild(*process);
    // Each Worker is allocated on its own in `m_workers`, so its address stays the same for as
    // long as the lambdas below use it.
    Worker *self = &worker;
    // The timer is made once per worker and kept across its processes, so its timeout is connected
    // only once.
    if (!worker.limit) {
        worker.limit = new QTimer(this);
        worker.limit->setSingleShot(true);
        connect(worker.limit, &QTimer::timeout, this, [this, self] { timedOut(*self); });
    }
    connect(process, &QProcess::readyReadStandardOutput, this, [this, self] { readAnswer(*self); });
    connect(process, &QProcess::finished, this, [this, self] { workerDied(*self); });
    process->start();
    // Blocks until the process has started or failed to start. On a failure the worker stays
    // without a process, and dispatch() passes over it.
    if (!process->waitForStarted(-1)) {
        process->deleteLater();
        return false;
    }
    worker.process = process;
    // A new process starts idle, with no bytes left over from the one before.
    worker.ticket = 0;
    worker.answer.clear();
    return true;
}

void WorkerPool::retire(Worker &worker) {
    if (!worker.process)
        return;
    // The process is disconnected before it is killed, so its finished signal does not reach
    // workerDied() and complete the ticket as Crashed; the caller completes it with its own
    // failure instead. The timer is stopped so that it does not time out the next request.
    QProcess *process = worker.process;
    worker.process = nullptr;
    worker.ticket = 0;
    if (worker.limit)
        worker.limit->stop();
    process->disconnect(this);
    process->kill();
    process->waitForFinished(-1);
    process->deleteLater();
}

void WorkerPool::dispatch() {
    // Workers are tried in order, each idle one taking the head of the queue. One whose process
    // cannot be started is skipped, and its request stays at the head.
    for (auto &worker : m_workers) {
        if (m_queue.isEmpty())
            return;
        if (worker->ticket != 0)
            continue;
        if (!launch(*worker))
            continue;
        const Pending next = m_queue.dequeue();
        worker->ticket = next.ticket;
        worker->pdfPath = next.pdfPath;
        worker->answer.clear();
        worker->process->write(next.request);
        // The time limit counts from the moment the request is written.
        if (timeLimit() > 0)
            worker->limit->start(std::chrono::seconds(timeLimit()));
    }
    // No worker could be started at all: nothing will ever take the queue.
    const bool anyRunning = std::any_of(m_workers.cbegin(), m_workers.cend(),
                                        [](const auto &worker) { return worker->process; });
    // This also runs when the queue is empty, and then it does nothing.
    if (!anyRunning) {
        while (!m_queue.isEmpty())
            complete(m_queue.dequeue().ticket, ConversionFailure::NotStarted);
    }
}

void WorkerPool::readAnswer(Worker &worker) {
    using Kind = WorkerProtocol::AnswerLine::Kind;
    // Output that does not yet end with a newline stays in `answer` until more arrives.
    worker.answer += worker.process->readAllStandardOutput();
    // The page count and the OCR pages come before the status that ends the answer.
    std::optional<WorkerProtocol::AnswerLine> last;
    // Only whole lines are read, and only while a request is running. Page counts and OCR progress
    // are passed on as they come, and the first other line ends the answer.
    for (qsizetype end = worker.answer.indexOf('\n'); end >= 0 && worker.ticket != 0;
         end = worker.answer.indexOf('\n')) {
        const WorkerProtocol::AnswerLine line =
            WorkerProtocol::readAnswerLine(view(worker.answer.left(end)));
        worker.answer.remove(0, end + 1);
        if (line.kind == Kind::PageCount) {
            Q_EMIT pagesCounted(worker.ticket, line.pages);
        } else if (line.kind == Kind::OcrPage) {
            Q_EMIT ocrPageBegun(worker.ticket, line.page, line.pages);
        } else {
            last = line;
            break;
        }
    }
    // Nothing more to do until the line that ends the answer has arrived.
    if (!last || worker.ticket == 0)
        return;
    // An ending line that is not a status counts as a crash.
    const ConversionFailure end = last->kind == Kind::Status
                                      ? failureFor(last->status, worker.pdfPath)
                                      : ConversionFailure::Crashed;
    const quint64 ticket = worker.ticket;
    // The worker is marked idle before complete() and dispatch(), so that dispatch() can hand it
    // the next request.
    worker.ticket = 0;
    worker.answer.clear();
    worker.limit->stop();
    // A worker that ran out of memory ends after its answer, and one that answered nonsense is
    // out of step: a fresh one takes the next file.
    if (end == ConversionFailure::OutOfMemory || end == ConversionFailure::Crashed)
        retire(worker);
    complete(ticket, end);
    dispatch();
}

// A timeout that fires once the worker is already idle does nothing.
void WorkerPool::timedOut(Worker &worker) {
    if (worker.ticket == 0)
        return;
    // The worker is stuck in this file: it goes, a fresh one takes the queue.
    const quint64 ticket = worker.ticket;
    retire(worker);
    complete(ticket, ConversionFailure::TimedOut);
    dispatch();
}

void WorkerPool::workerDied(Worker &worker) {
    // Reached only when a process ends on its own, since retire() disconnects before it kills one.
    // A request still running then counts as crashed, and dispatch() starts a replacement when a
    // request is waiting.
    const quint64 ticket = worker.ticket;
    QProcess *process = worker.process;
    worker.process = nullptr;
    worker.ticket = 0;
    worker.limit->stop();
    if (process)
        process->deleteLater();
    if (ticket != 0)
        complete(ticket, ConversionFailure::Crashed);
    dispatch();
}
