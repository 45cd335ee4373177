#include "conversion/workerpool.h"

#include "base/installpaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <QProcess>
#include <QTimer>
#include <algorithm>

namespace {
void appendField(QByteArray &request, const QByteArray &field) {
    request += QByteArray::number(field.size()) + ':' + field + ',';
}
} // namespace

WorkerPool::WorkerPool(QString workerPath, int workers, QObject *parent)
    : ConversionService(parent), m_workerPath(std::move(workerPath)) {
    for (int i = 0; i < std::max(1, workers); ++i)
        m_workers.push_back(std::make_unique<Worker>());
}

WorkerPool::~WorkerPool() {
    cancelAll();
    for (auto &worker : m_workers)
        retire(*worker);
}

QString WorkerPool::installedWorker() {
    return InstallPaths::workerProgram(QCoreApplication::applicationDirPath());
}

bool WorkerPool::canStart() const {
    // The program is run once to show it runs here; no worker stays.
    if (!QFileInfo(m_workerPath).isExecutable())
        return false;
    QProcess check;
    check.setStandardInputFile(QProcess::nullDevice());
    check.setStandardOutputFile(QProcess::nullDevice());
    check.setStandardErrorFile(QProcess::nullDevice());
    check.start(m_workerPath, {QStringLiteral("--check")});
    return check.waitForFinished(30000) && check.exitStatus() == QProcess::NormalExit &&
           check.exitCode() == 0;
}

int WorkerPool::liveWorkers() const {
    return int(std::count_if(m_workers.cbegin(), m_workers.cend(),
                             [](const auto &worker) { return worker->process != nullptr; }));
}

QByteArray WorkerPool::encodeRequest(const ConversionRequest &request, const QString &textPath) {
    QByteArray encoded;
    appendField(encoded, QFile::encodeName(request.pdfPath));
    appendField(encoded, QFile::encodeName(textPath));
    appendField(encoded, formatPassword(request.password).toUtf8());
    const int first = request.firstHundredPages ? 1 : request.firstPage;
    const int last = request.firstHundredPages ? 100 : request.lastPage;
    appendField(encoded, QByteArray::number(std::max(0, first)));
    appendField(encoded, QByteArray::number(std::max(0, last)));
    appendField(encoded, request.ocrLanguage.toUtf8());
    appendField(encoded, request.tellPages ? QByteArray("1") : QByteArray());
    return encoded;
}

quint64 WorkerPool::start(const ConversionRequest &request, const QString &textPath) {
    const quint64 ticket = newTicket();
    m_queue.enqueue({ticket, encodeRequest(request, textPath)});
    dispatch();
    return ticket;
}

quint64 WorkerPool::startFirst(const ConversionRequest &request, const QString &textPath) {
    const quint64 ticket = newTicket();
    m_queue.prepend({ticket, encodeRequest(request, textPath)});
    dispatch();
    return ticket;
}

void WorkerPool::cancel(quint64 ticket) {
    for (auto queued = m_queue.begin(); queued != m_queue.end(); ++queued) {
        if (queued->ticket == ticket) {
            m_queue.erase(queued);
            complete(ticket, Cancelled);
            return;
        }
    }
    for (auto &worker : m_workers) {
        if (worker->ticket != ticket)
            continue;
        // A worker in the middle of a file cannot be interrupted: it goes, a new one comes.
        retire(*worker);
        complete(ticket, Cancelled);
        dispatch();
        return;
    }
    forget(ticket);
}

void WorkerPool::cancelAll() {
    while (!m_queue.isEmpty())
        complete(m_queue.dequeue().ticket, Cancelled);
    for (auto &worker : m_workers) {
        if (worker->ticket == 0)
            continue;
        // A worker in the middle of a file cannot be interrupted: it goes, a new one comes.
        const quint64 ticket = worker->ticket;
        retire(*worker);
        complete(ticket, Cancelled);
    }
}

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
    process->setStandardErrorFile(QProcess::nullDevice());
    // Files convert in parallel, one worker per core: Tesseract's own threads would only
    // compete with the other workers.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process->setProcessEnvironment(environment);
    limitChild(*process);
    Worker *self = &worker;
    if (!worker.limit) {
        worker.limit = new QTimer(this);
        worker.limit->setSingleShot(true);
        connect(worker.limit, &QTimer::timeout, this, [this, self] { timedOut(*self); });
    }
    connect(process, &QProcess::readyReadStandardOutput, this, [this, self] { readAnswer(*self); });
    connect(process, &QProcess::finished, this, [this, self] { workerDied(*self); });
    process->start();
    if (!process->waitForStarted(-1)) {
        process->deleteLater();
        return false;
    }
    worker.process = process;
    worker.ticket = 0;
    worker.answer.clear();
    return true;
}

void WorkerPool::retire(Worker &worker) {
    if (!worker.process)
        return;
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
    for (auto &worker : m_workers) {
        if (m_queue.isEmpty())
            return;
        if (worker->ticket != 0)
            continue;
        if (!launch(*worker))
            continue;
        const Pending next = m_queue.dequeue();
        worker->ticket = next.ticket;
        worker->answer.clear();
        worker->process->write(next.request);
        if (timeLimit() > 0)
            worker->limit->start(std::chrono::seconds(timeLimit()));
    }
    // No worker could be started at all: nothing will ever take the queue.
    const bool anyRunning = std::any_of(m_workers.cbegin(), m_workers.cend(),
                                        [](const auto &worker) { return worker->process; });
    if (!anyRunning) {
        while (!m_queue.isEmpty())
            complete(m_queue.dequeue().ticket, NotStarted);
    }
}

void WorkerPool::readAnswer(Worker &worker) {
    worker.answer += worker.process->readAllStandardOutput();
    qsizetype end = worker.answer.indexOf('\n');
    // "p <page> <pages>": OCR begins on a page; "n <pages>": the document's page count. The
    // answer comes after them.
    while (end >= 0 && worker.ticket != 0 &&
           (worker.answer.startsWith("p ") || worker.answer.startsWith("n "))) {
        const QList<QByteArray> parts = worker.answer.left(end).split(' ');
        const bool counted = parts.at(0) == "n";
        bool pageOk = false;
        bool pagesOk = false;
        const int page = parts.size() == 3 ? parts.at(1).toInt(&pageOk) : 0;
        const int pages = parts.size() == (counted ? 2 : 3) ? parts.last().toInt(&pagesOk) : 0;
        worker.answer.remove(0, end + 1);
        if (counted && pagesOk)
            Q_EMIT pagesCounted(worker.ticket, pages);
        else if (pageOk && pagesOk)
            Q_EMIT ocrPageBegun(worker.ticket, page, pages);
        end = worker.answer.indexOf('\n');
    }
    if (end < 0 || worker.ticket == 0)
        return;
    bool ok = false;
    const int exitCode = worker.answer.left(end).trimmed().toInt(&ok);
    const quint64 ticket = worker.ticket;
    worker.ticket = 0;
    worker.answer.clear();
    worker.limit->stop();
    // A worker that ran out of memory ends after its answer, and one that answered nonsense is
    // out of step: a fresh one takes the next file.
    if (!ok || exitCode == OutOfMemory)
        retire(worker);
    complete(ticket, ok ? exitCode : Crashed);
    dispatch();
}

void WorkerPool::timedOut(Worker &worker) {
    if (worker.ticket == 0)
        return;
    // The worker is stuck in this file: it goes, a fresh one takes the queue.
    const quint64 ticket = worker.ticket;
    retire(worker);
    complete(ticket, TimedOut);
    dispatch();
}

void WorkerPool::workerDied(Worker &worker) {
    const quint64 ticket = worker.ticket;
    QProcess *process = worker.process;
    worker.process = nullptr;
    worker.ticket = 0;
    worker.limit->stop();
    if (process)
        process->deleteLater();
    if (ticket != 0)
        complete(ticket, Crashed);
    dispatch();
}
