/*
 * Runs pdftotext as one child process per file, at most m_parallelism at a time. start turns a
 * request into a queued Pending entry, with urgent ones at the front, and launchQueued moves
 * entries into m_running while there is room. Each process's standard output is copied into the
 * text file as it arrives. A running conversion leaves m_running through its finished handler, its
 * failed-to-start handler, or end (on cancel or the time limit), and each of these reports the
 * ticket through complete. Except under cancelAll, each then calls launchQueued to fill the freed
 * slot.
 */
#include "conversion/processpool.h"

#include <QFile>
#include <QProcess>
#include <QTimer>

#include <memory>

ProcessPool::ProcessPool(QString converterPath, int parallelism, QObject *parent)
    : ConversionService(parent), m_converterPath(std::move(converterPath)),
      m_parallelism(std::max(1, parallelism)) {}

namespace {

// True when the file names an encryption dictionary, in its trailer (the end) or in a
// cross-reference stream near the start.
bool looksEncrypted(const QString &pdfPath) {
    // The first MiB is searched, then, for a larger file, the last MiB, starting no earlier than
    // Span so that nothing is read twice. For a 1.5 MiB file, the seek goes to max(1 MiB, 0.5 MiB)
    // = 1 MiB. A file that cannot be opened counts as not encrypted.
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

} // namespace

ConversionFailure ProcessPool::failureFor(int exitCode, const QString &pdfPath) {
    // pdftotext: 1 the PDF could not be opened, 2 the text file could not be written, 3 the
    // document forbids copying its text, 99 anything else.
    switch (exitCode) {
    case 0:
        return ConversionFailure::None;
    case 2:
        return ConversionFailure::TextNotWritten;
    case 3:
        return ConversionFailure::Protected;
    // Exit code 1, exit code 99 and any other code fall through to looking at the file.
    default:
        break;
    }
    // pdftotext does not say why: the file itself tells a protected PDF from another.
    if (!looksLikePdf(pdfPath))
        return ConversionFailure::NotPdf;
    return looksEncrypted(pdfPath) ? ConversionFailure::Protected : ConversionFailure::Damaged;
}

QByteArray ProcessPool::identityOf(const QString &converterPath) {
    const QByteArray program = programIdentity(converterPath);
    // The '\0' keeps the fixed label apart from the program's identity. With no program, the
    // result is empty rather than the bare label.
    return program.isEmpty() ? QByteArray() : "pdftotext arguments" + ('\0' + program);
}

ProcessPool::~ProcessPool() {
    cancelAll();
}

quint64 ProcessPool::start(const ConversionRequest &request, const QString &textPath) {
    const quint64 ticket = newTicket();
    // pdftotext reads no scanned page: OCR is the workers' alone.
    if (!request.ocrLanguage.isEmpty()) {
        // Completed at once, before start returns the ticket: nothing is queued and no process
        // runs.
        complete(ticket, ConversionFailure::OcrUnavailable);
        return ticket;
    }
    // A password on a command line can be read by every user of the machine: the file is
    // converted without it, and only one that turns out to need it is left to the workers.
    ConversionRequest withoutPassword = request;
    withoutPassword.password.clear();
    QStringList arguments = converterArguments(withoutPassword, textPath);
    // The last argument becomes "-", so pdftotext writes the text to standard output, which drain
    // copies into textPath.
    arguments.last() = QStringLiteral("-");
    // passwordWithheld lets a Protected ending be reported as PasswordNotPassed.
    Pending pending{ticket, arguments, textPath, request.pdfPath, !request.password.isEmpty()};
    if (request.urgent)
        m_queue.prepend(std::move(pending));
    else
        m_queue.enqueue(std::move(pending));
    launchQueued();
    return ticket;
}

void ProcessPool::cancel(quint64 ticket) {
    // A queued ticket has no process yet: it is removed and reported as Cancelled.
    for (auto queued = m_queue.begin(); queued != m_queue.end(); ++queued) {
        if (queued->ticket == ticket) {
            m_queue.erase(queued);
            complete(ticket, ConversionFailure::Cancelled);
            return;
        }
    }
    if (m_running.count(ticket)) {
        end(ticket, ConversionFailure::Cancelled);
        launchQueued();
        return;
    }
    // A ticket that is neither queued nor running is handed to forget.
    forget(ticket);
}

void ProcessPool::cancelAll() {
    // The queue is emptied first, and end here is not followed by launchQueued, so no cancelled
    // entry can take a freed slot.
    while (!m_queue.isEmpty())
        complete(m_queue.dequeue().ticket, ConversionFailure::Cancelled);
    while (!m_running.empty())
        end(m_running.begin()->first, ConversionFailure::Cancelled);
}

void ProcessPool::end(quint64 ticket, ConversionFailure failure) {
    const auto found = m_running.find(ticket);
    if (found == m_running.end())
        return;
    const Running running = found->second;
    m_running.erase(found);
    // Disconnecting first keeps the finished and errorOccurred handlers from reporting the killed
    // process a second time.
    running.process->disconnect(this);
    running.process->kill();
    running.process->waitForFinished(-1);
    running.process->deleteLater();
    delete running.text;
    complete(ticket, failure);
}

// After one short write, later output is dropped and writeFailed stays set; on a clean exit it
// turns into TextNotWritten.
void ProcessPool::drain(Running &running) {
    const QByteArray text = running.process->readAllStandardOutput();
    if (running.writeFailed || text.isEmpty())
        return;
    if (running.text->write(text) != text.size())
        running.writeFailed = true;
}

void ProcessPool::launchQueued() {
    while (int(m_running.size()) < m_parallelism && !m_queue.isEmpty()) {
        const Pending next = m_queue.dequeue();
        const quint64 ticket = next.ticket;
        auto text = std::make_unique<QFile>(next.textPath);
        // NewOnly makes an existing file at textPath fail to open; that ticket ends as
        // TextNotWritten and the loop goes on to the next queued one.
        if (!text->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            complete(ticket, ConversionFailure::TextNotWritten);
            continue;
        }
        auto *process = new QProcess(this);
        process->setProgram(m_converterPath);
        process->setArguments(next.arguments);
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        limitChild(*process);
        m_running.emplace(
            ticket, Running{process, text.release(), false, next.pdfPath, next.passwordWithheld});
        connect(process, &QProcess::readyReadStandardOutput, this,
                [this, ticket] { drain(m_running.at(ticket)); });
        connect(process, &QProcess::finished, this,
                [this, ticket, process](int exitCode, QProcess::ExitStatus status) {
                    // A copy is taken because the entry is erased before the file is flushed; the
                    // copy still carries writeFailed and the file.
                    Running running = m_running.at(ticket);
                    drain(running);
                    m_running.erase(ticket);
                    // Flush and close errors each count as failed writes, so a text cut short on
                    // disk is never reported as None.
                    running.writeFailed = !running.text->flush() || running.writeFailed;
                    running.text->close();
                    running.writeFailed =
                        running.text->error() != QFileDevice::NoError || running.writeFailed;
                    delete running.text;
                    process->deleteLater();
                    // A crash overrides the exit code. Exit code 3 with a password given becomes
                    // Protected, and then PasswordNotPassed.
                    ConversionFailure failure = status == QProcess::NormalExit
                                                    ? failureFor(exitCode, running.pdfPath)
                                                    : ConversionFailure::Crashed;
                    if (failure == ConversionFailure::None && running.writeFailed)
                        failure = ConversionFailure::TextNotWritten;
                    if (failure == ConversionFailure::Protected && running.passwordWithheld)
                        failure = ConversionFailure::PasswordNotPassed;
                    complete(ticket, failure);
                    launchQueued();
                });
        connect(process, &QProcess::errorOccurred, this,
                [this, ticket, process](QProcess::ProcessError error) {
                    // Only a process that never started is ended here, because such a process
                    // never emits finished.
                    if (error != QProcess::FailedToStart)
                        return;
                    delete m_running.at(ticket).text;
                    m_running.erase(ticket);
                    process->deleteLater();
                    complete(ticket, ConversionFailure::NotStarted);
                    launchQueued();
                });
        process->start();
        if (timeLimit() > 0) {
            // The timer is a child of the process, so it goes when the process is deleted. If it
            // fires first, end kills the process and reports TimedOut.
            auto *limit = new QTimer(process);
            limit->setSingleShot(true);
            connect(limit, &QTimer::timeout, this, [this, ticket] {
                end(ticket, ConversionFailure::TimedOut);
                launchQueued();
            });
            limit->start(std::chrono::seconds(timeLimit()));
        }
    }
}
