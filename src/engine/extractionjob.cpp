#include "engine/extractionjob.h"

#include "base/errorreport.h"
#include "engine/extractionmode.h"
#include "engine/failuretext.h"
#include "engine/filereading.h"
#include "engine/progressmodel.h"
#include "engine/reportrelay.h"
#include "engine/rowsink.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

// Lets the reading threads wake the job on its own thread, and nothing once the job is gone.
class JobWakeup final {
public:
    explicit JobWakeup(QObject *job, std::function<void()> wake)
        : m_job(job), m_wake(std::move(wake)) {}

    // From any thread: the job's wake runs soon on the job's thread, once however often this
    // is called meanwhile.
    void post() {
        if (m_pending.exchange(true))
            return;
        const std::lock_guard lock(m_mutex);
        if (m_job)
            QMetaObject::invokeMethod(
                m_job,
                [this] {
                    m_pending = false;
                    m_wake();
                },
                Qt::QueuedConnection);
    }
    // The job is going: nothing more is posted to it.
    void forget() {
        const std::lock_guard lock(m_mutex);
        m_job = nullptr;
    }

private:
    std::mutex m_mutex;
    QObject *m_job;
    std::function<void()> m_wake;
    std::atomic<bool> m_pending{false};
};

namespace {

// Rows of one file go to the sink at least this often, so the window keeps answering.
constexpr qint64 DeliverySliceMilliseconds = 10;

// Collects one file's rows and hands them to the sink in batches; the sink judges duplicates.
class RowAppender final {
public:
    RowAppender(RowSink &rows, const RunSettings &settings, QString path)
        : m_rows(rows), m_settings(settings), m_path(std::move(path)),
          m_match(rowMatchFor(settings.columns())) {}
    ~RowAppender() { flush(); }

    void add(const QString &line, int page) {
        ResultRow row;
        if (m_settings.sourceColumn) {
            row.first = m_path;
            row.second = line;
        } else {
            row.first = line;
        }
        row.page = page;
        m_pending.push_back(std::move(row));
    }

    void flush() {
        if (m_pending.empty())
            return;
        if (m_settings.keepDuplicates)
            m_rows.appendRowsFrom(m_path, std::move(m_pending));
        else
            m_rows.appendNewRowsFrom(m_path, std::move(m_pending), m_match);
        m_pending.clear();
    }

private:
    RowSink &m_rows;
    const RunSettings &m_settings;
    QString m_path;
    RowMatch m_match;
    std::vector<ResultRow> m_pending;
};

} // namespace

// A file taken from its conversion: the result, and its reading once it has text.
struct ExtractionJob::Reading {
    ConversionResult converted;
    bool withPassword = false;
    bool hasText = false;                 // the conversion gave a text to read
    std::unique_ptr<FileReading> reading; // once its reading has started
    std::unique_ptr<RowAppender> rows;    // while its rows are handed on
    bool named = false;                   // already in the list of files not read
    bool checked = false;                 // its readability has been looked at

    std::shared_ptr<ReadingTasks> tasks; // where the text's removal is counted

    // A long text takes a while to remove: a reading thread does it, and the run ends after.
    ~Reading() {
        if (converted.textPath.isEmpty() || !tasks) {
            finishConversion(converted);
            return;
        }
        tasks->begin();
        readingThreads().start([done = std::move(converted), tasks = tasks] {
            finishConversion(done);
            tasks->end();
        });
    }
};

QString finalMessage(const std::vector<RunFailure> &failures, bool stopped) {
    QString list;
    for (const RunFailure &failure : failures)
        list += QStringLiteral("\r\n") + failure.path + failure.reason;
    if (!list.trimmed().isEmpty())
        list.prepend(QStringLiteral("\r\n") + RunReasons::ListHeading);
    return (stopped ? QStringLiteral("Stopped.") : QStringLiteral("Done.")) + list;
}

ExtractionJob::ExtractionJob(std::unique_ptr<ExtractionMode> mode, RunSettings settings,
                             ConverterSetup converter, RowSink &rows, ProgressModel &progress,
                             QObject *parent)
    : QObject(parent), m_mode(std::move(mode)), m_settings(std::move(settings)), m_rows(rows),
      m_progress(progress), m_conversions(std::move(converter)),
      m_reports(std::make_unique<ReportRelay>(
          [this](const QString &text) { Q_EMIT errorReported(text); })),
      m_stopReading(std::make_shared<StopFlag>(false)),
      m_readingTasks(std::make_shared<ReadingTasks>([this] { m_wakeup->post(); })),
      m_wakeup(std::make_shared<JobWakeup>(this, [this] { schedule(); })), m_wait(progress) {
    connect(&m_conversions, &JobConversions::ended, this, [this] { schedule(); });
    connect(&m_conversions, &JobConversions::ocrPageBegun, this,
            [this](int id, int page, int pages) {
                const auto current = m_started.find(m_position);
                if (m_phase == Phase::Wait && current != m_started.end() && current->second == id)
                    m_wait.showOcrPage(page, pages);
            });
}

ExtractionJob::~ExtractionJob() {
    m_wakeup->forget();
    // The readings stop at their next block; nothing of the job's is used once it is gone.
    m_stopReading->store(true);
    m_readings.clear(); // their texts' removal is counted with the readings
    m_readingTasks->waitForAll();
}

void ExtractionJob::start() {
    if (m_phase != Phase::Idle)
        return;
    m_procedure = std::make_unique<Procedure>(*m_reports, m_mode->location());
    Procedure &procedure = *m_procedure;
    const RunShape shape = m_mode->shape();
    const auto refuse = [&](RunEnd end, const QString &text) {
        m_report.message = text;
        m_report.end = end;
        m_phase = Phase::Finished;
    };
    if (shape.checks != RunShape::Checks::FilesThenInput) {
        procedure.step(1, [&] {
            const QString missing = m_mode->missingInput();
            if (!missing.isEmpty())
                refuse(RunEnd::MissingInput, missing);
        });
    }
    if (m_phase != Phase::Finished && shape.checks != RunShape::Checks::InputOnly) {
        procedure.step(2, [&] {
            if (fileCount() == 0)
                refuse(RunEnd::NoFiles, QStringLiteral("No files added."));
        });
    }
    if (m_phase == Phase::Finished) {
        Q_EMIT finished(m_report);
        return;
    }
    if (shape.busyBeforeLayout)
        procedure.step(3, [&] { Q_EMIT busyChanged(true); });
    procedure.step(3, [&] { m_rows.useColumns(m_settings.columns()); });
    if (shape.checks == RunShape::Checks::FilesThenInput) {
        procedure.step(3, [&] {
            const QString missing = m_mode->missingInput();
            if (!missing.isEmpty()) {
                Q_EMIT busyChanged(false);
                refuse(RunEnd::MissingInput, missing);
            }
        });
        if (m_phase == Phase::Finished) {
            Q_EMIT finished(m_report);
            return;
        }
    }
    m_report.started = true;
    procedure.step(3, [&] { m_mode->prepare(); });
    m_phase = Phase::BeginFile;
    schedule();
}

void ExtractionJob::cancel() {
    if (m_phase == Phase::Finished || m_stopRequested)
        return;
    m_stopRequested = true;
    m_stopReading->store(true);
    // The last started first: queued conversions leave the queue before a running one frees its
    // converter, so no converter starts only to be ended.
    for (auto started = m_started.rbegin(); started != m_started.rend(); ++started)
        m_conversions.cancel(started->second);
    m_started.clear();
    // The rows of the file being handed on so far stay; the files read ahead are not shown.
    for (auto reading = m_readings.begin(); reading != m_readings.end();) {
        if (reading->first != m_position || m_phase != Phase::Deliver)
            reading = m_readings.erase(reading);
        else
            ++reading;
    }
    schedule();
}

void ExtractionJob::abandon() {
    m_report.abandoned = true;
    cancel();
}

void ExtractionJob::answerPassword(const PasswordAnswer &answer) {
    if (m_phase != Phase::AskPassword)
        return;
    m_phase = Phase::Wait;
    if (answer.stopRun) {
        cancel();
        return;
    }
    if (answer.forRemaining)
        m_passwordForRemaining = answer.password;
    if (!m_stopRequested) {
        ConversionRequest request(m_settings.files.at(m_position - 1));
        request.password = answer.password;
        m_procedure->step(4, [&] { m_started[m_position] = m_conversions.start(request); });
        m_wait.begin(fileCount());
    }
    schedule();
}

void ExtractionJob::schedule() {
    if (m_scheduled || m_phase == Phase::Idle || m_phase == Phase::Finished)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &ExtractionJob::step, Qt::QueuedConnection);
}

void ExtractionJob::step() {
    m_scheduled = false;
    if (m_phase != Phase::Finished && m_phase != Phase::Idle)
        takeEndedConversions();
    for (;;) {
        switch (m_phase) {
        case Phase::BeginFile:
            if (m_stopRequested || m_position >= fileCount()) {
                finishFiles();
                return;
            }
            ++m_position;
            m_procedure->step(4, [&] { beginFile(); });
            // Back to the event loop, so the caption shows before the conversion is waited for.
            m_phase = Phase::Convert;
            schedule();
            return;
        case Phase::Convert:
            Q_EMIT busyChanged(true);
            if (m_settings.promptForPassword) {
                // Nothing is started ahead: each file's password is asked while the caption
                // names it, unless the user chose one for the remaining files.
                m_phase = Phase::AskPassword;
                if (m_passwordForRemaining)
                    answerPassword(PasswordAnswer{*m_passwordForRemaining, false, false});
                else
                    Q_EMIT passwordWanted(m_settings.files.at(m_position - 1));
                return;
            }
            m_procedure->step(4, [&] { startConversions(); });
            m_phase = Phase::Wait;
            m_wait.begin(fileCount());
            takeEndedConversions();
            // OCR may have begun while the files before this one were read.
            if (const auto current = m_started.find(m_position); current != m_started.end()) {
                if (const auto page = m_conversions.ocrPage(current->second))
                    m_wait.showOcrPage(page->first, page->second);
            }
            break;
        case Phase::Wait:
            if (!m_readings.count(m_position)) {
                const auto current = m_started.find(m_position);
                if (m_stopRequested || current == m_started.end() ||
                    !m_conversions.isStarted(current->second)) {
                    m_wait.stop();
                    finishFiles();
                    return;
                }
                m_wait.poll();
                return;
            }
            m_wait.end();
            m_phase = Phase::Deliver;
            break;
        case Phase::Deliver:
            switch (deliver()) {
            case Delivery::Waiting:
                return; // the reading wakes the job
            case Delivery::Paused:
                schedule();
                return;
            case Delivery::Done:
                break;
            }
            endFile();
            break;
        case Phase::Closing:
            endRun();
            return;
        case Phase::AskPassword:
        case Phase::Reporting:
        case Phase::Idle:
        case Phase::Finished:
            return;
        }
    }
}

void ExtractionJob::beginFile() {
    const RunShape shape = m_mode->shape();
    const QString &path = m_settings.files.at(m_position - 1);
    if (shape.windowProgress) {
        m_progress.setValue(int(qint64(m_position) * 100 / fileCount()));
        m_progress.setCaption(QStringLiteral("Processing: ") + fileNameOfPath(path));
    }
    m_mode->beginFile(path);
    Q_EMIT fileBegun(m_position, fileCount());
}

void ExtractionJob::startConversions() {
    // This file's conversion, and those of the next few, start now if they have not. A few
    // more than can run at once are queued, so no converter waits for the run to move on.
    const int parallelism = m_conversions.parallelism();
    const int last =
        std::min(fileCount(), parallelism > 1 ? m_position + 4 * parallelism : m_position);
    m_nextToStart = std::max(m_nextToStart, m_position);
    for (; m_nextToStart <= last && !m_stopRequested; ++m_nextToStart) {
        m_started[m_nextToStart] =
            m_conversions.start(ConversionRequest(m_settings.files.at(m_nextToStart - 1)));
    }
}

void ExtractionJob::takeEndedConversions() {
    for (auto started = m_started.begin(); started != m_started.end();) {
        if (!m_conversions.isDone(started->second)) {
            ++started;
            continue;
        }
        const int position = started->first;
        const int conversion = started->second;
        started = m_started.erase(started);
        takeConversion(position, conversion);
    }
    startDueReadings();
}

void ExtractionJob::takeConversion(int position, int conversion) {
    auto reading = std::make_unique<Reading>();
    reading->withPassword = m_conversions.isStarted(conversion) &&
                            !m_conversions.request(conversion).password.isEmpty();
    reading->converted = m_conversions.take(conversion);
    reading->tasks = m_readingTasks;
    const ConversionFailure failure = reading->converted.failure;
    reading->hasText = failure == ConversionFailure::None &&
                       (!reading->converted.textPath.isEmpty() || reading->converted.fromCache);
    m_readings[position] = std::move(reading);
}

void ExtractionJob::startDueReadings() {
    // Texts are read a little ahead of the file whose rows are handed on: enough to keep every
    // reading thread busy, not so many that rows pile up waiting.
    const int ahead = std::max(1, readingThreads().maxThreadCount());
    for (auto &[position, file] : m_readings) {
        if (position > m_position + ahead)
            break;
        if (!file->hasText || file->reading)
            continue;
        std::shared_ptr<JobWakeup> wakeup = m_wakeup;
        file->reading = std::make_unique<FileReading>(
            m_mode, file->converted.text(), m_stopReading, [wakeup] { wakeup->post(); },
            m_readingTasks);
        file->reading->start();
    }
}

ExtractionJob::Delivery ExtractionJob::deliver() {
    Reading &file = *m_readings.at(m_position);
    const QString &path = m_settings.files.at(m_position - 1);
    if (file.converted.failure == ConversionFailure::Cancelled)
        return Delivery::Done; // ended by the stop, not by the file
    if (file.converted.failure != ConversionFailure::None && !file.named) {
        file.named = true;
        fail(path, RunReasons::forFailure(file.converted.failure, file.withPassword));
    }
    if (!file.hasText)
        return Delivery::Done;
    if (!file.reading)
        startDueReadings(); // the file whose rows are handed on is always due
    if (!file.checked) {
        const std::optional<TextOutcome> outcome = file.reading->outcome();
        if (!outcome)
            return Delivery::Waiting;
        file.checked = true;
        if (*outcome == TextOutcome::TextUnreadable && !file.named) {
            file.named = true;
            fail(path, RunReasons::Unreadable);
        }
        file.rows = std::make_unique<RowAppender>(m_rows, m_settings, path);
    }
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        std::vector<ReadRow> rows = file.reading->takeRows();
        if (rows.empty())
            break;
        for (const ReadRow &row : rows)
            file.rows->add(row.text, row.page);
        file.rows->flush();
        if (slice.elapsed() >= DeliverySliceMilliseconds)
            return Delivery::Paused;
    }
    return file.reading->isFinished() ? Delivery::Done : Delivery::Waiting;
}

void ExtractionJob::endFile() {
    const QString path = m_settings.files.at(m_position - 1);
    std::unique_ptr<Reading> file = std::move(m_readings.at(m_position));
    m_readings.erase(m_position);
    const std::vector<ReadError> errors =
        file->reading ? file->reading->errors() : std::vector<ReadError>();
    const bool named = file->named;
    file.reset();
    m_phase = Phase::BeginFile;
    if (errors.empty())
        return;
    // What is shown here holds the run until it is answered.
    m_phase = Phase::Reporting;
    for (const ReadError &error : errors)
        Q_EMIT errorReported(error.reportText());
    m_phase = Phase::BeginFile;
    // An error while the text was read means rows may be missing: the file is named for it.
    if (!named)
        fail(path, RunReasons::ReadError);
}

void ExtractionJob::fail(const QString &path, const QString &reason) {
    m_report.failures.push_back({path, reason});
    Q_EMIT fileFailed(m_report.failures.back());
}

void ExtractionJob::finishFiles() {
    Procedure &procedure = *m_procedure;
    m_wait.stop();
    m_stopReading->store(true);
    procedure.step(4, [&] {
        m_conversions.cancelAll();
        m_started.clear();
        m_readings.clear();
    });
    // The run ends once its readings have stopped and its texts are removed.
    m_phase = Phase::Closing;
    endRun();
}

void ExtractionJob::endRun() {
    if (m_phase != Phase::Closing || !m_readingTasks->isIdle())
        return;
    const RunShape shape = m_mode->shape();
    Procedure &procedure = *m_procedure;
    const bool stopped = m_stopRequested;
    if (shape.idleBeforeFinalMessage)
        procedure.step(5, [&] { Q_EMIT busyChanged(false); });
    if (shape.windowProgress)
        procedure.step(6, [&] { m_progress.reset(); });
    m_report.message = finalMessage(m_report.failures, stopped);
    m_report.end = stopped ? RunEnd::Stopped : RunEnd::Done;
    m_phase = Phase::Finished;
    // The owner shows the final message while it handles finished().
    Q_EMIT finished(m_report);
    if (!shape.idleBeforeFinalMessage)
        procedure.step(8, [&] { Q_EMIT busyChanged(false); });
}

void showPromptsOf(ExtractionJob &job, Prompts &prompts) {
    const QPointer<ExtractionJob> asking(&job);
    QObject::connect(&job, &ExtractionJob::passwordWanted, &job,
                     [asking, &prompts](const QString &pdfPath) {
                         const PasswordAnswer answer = promptForRunPassword(prompts, pdfPath);
                         // The prompt may have outlived the run.
                         if (asking)
                             asking->answerPassword(answer);
                     });
    QObject::connect(&job, &ExtractionJob::errorReported, &job,
                     [&prompts](const QString &text) { prompts.errorReport(text); });
    QObject::connect(&job, &ExtractionJob::finished, &job, [&prompts](const RunReport &report) {
        if (!report.abandoned && !report.message.isEmpty())
            prompts.message(report.message);
    });
}
