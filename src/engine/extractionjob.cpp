#include "engine/extractionjob.h"

#include "base/errorreport.h"
#include "base/prompts.h"
#include "engine/extractionmode.h"
#include "engine/progressmodel.h"
#include "engine/rowsink.h"

#include <QSet>

#include <algorithm>

namespace {

// Collects one file's rows and hands them to the sink in batches, judging duplicates against
// the sink and the rows still waiting.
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
        // Rows waiting here all have this file's path as their first cell when it is shown.
        const std::pair<QString, int> key{line, m_settings.pageColumn ? page : 0};
        if (!m_settings.keepDuplicates) {
            if (m_pendingKeys.contains(key) || m_rows.containsRow(row, m_match))
                return;
        }
        m_pending.push_back(std::move(row));
        m_pendingKeys.insert(key);
        if (m_pending.size() >= BatchSize)
            flush();
    }

    void flush() {
        if (m_pending.empty())
            return;
        m_rows.appendRowsFrom(m_path, std::move(m_pending));
        m_pending.clear();
        m_pendingKeys.clear();
    }

private:
    static constexpr size_t BatchSize = 4096;

    RowSink &m_rows;
    const RunSettings &m_settings;
    QString m_path;
    RowMatch m_match;
    std::vector<ResultRow> m_pending;
    QSet<std::pair<QString, int>> m_pendingKeys;
};

// Passes everything on, counting the error reports, so the run can tell a file whose reading
// went wrong.
class CountingPrompts final : public Prompts {
public:
    explicit CountingPrompts(Prompts &prompts) : m_prompts(prompts) {}

    int errorReports() const { return m_errorReports; }

    void message(const QString &text) override { m_prompts.message(text); }
    bool question(const QString &text) override { return m_prompts.question(text); }
    void errorReport(const QString &text) override {
        ++m_errorReports;
        m_prompts.errorReport(text);
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &preset) override {
        return m_prompts.inputBox(prompt, title, preset);
    }
    QString password(const QString &prompt, const QString &title) override {
        return m_prompts.password(prompt, title);
    }
    QStringList openFileNames(const QString &title, const QString &filters,
                              const QString &folder) override {
        return m_prompts.openFileNames(title, filters, folder);
    }
    QString saveFileName(const QString &title, const QString &filters,
                         const QString &folder) override {
        return m_prompts.saveFileName(title, filters, folder);
    }
    QString existingFolder(const QString &title, const QString &initialFolder) override {
        return m_prompts.existingFolder(title, initialFolder);
    }

private:
    Prompts &m_prompts;
    int m_errorReports = 0;
};

} // namespace

QString finalMessage(const std::vector<RunFailure> &failures, bool stopped) {
    QString list;
    for (const RunFailure &failure : failures)
        list += QStringLiteral("\r\n") + failure.path + failure.reason;
    if (!list.trimmed().isEmpty())
        list.prepend(QStringLiteral("\r\nThe following files could not be read:"));
    return (stopped ? QStringLiteral("Stopped.") : QStringLiteral("Done.")) + list;
}

ExtractionJob::ExtractionJob(std::unique_ptr<ExtractionMode> mode, RunSettings settings,
                             ConverterSetup converter, Prompts &prompts, RowSink &rows,
                             ProgressModel &progress, QObject *parent)
    : QObject(parent), m_mode(std::move(mode)), m_settings(std::move(settings)), m_prompts(prompts),
      m_rows(rows), m_progress(progress), m_conversions(std::move(converter)), m_wait(progress) {
    connect(&m_conversions, &JobConversions::ended, this, [this](int id) {
        if (id == m_current)
            schedule();
    });
    connect(&m_conversions, &JobConversions::ocrPageBegun, this,
            [this](int id, int page, int pages) {
                if (id == m_current && m_phase == Phase::Wait)
                    m_wait.showOcrPage(page, pages);
            });
}

ExtractionJob::~ExtractionJob() = default;

void ExtractionJob::start() {
    if (m_phase != Phase::Idle)
        return;
    m_procedure = std::make_unique<Procedure>(m_prompts, m_mode->location());
    Procedure &procedure = *m_procedure;
    const RunShape shape = m_mode->shape();
    const auto refuse = [&](RunEnd end, const QString &text) {
        m_prompts.message(text);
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
    procedure.step(3, [&] { m_mode->prepare(m_prompts); });
    m_phase = Phase::BeginFile;
    schedule();
}

void ExtractionJob::cancel() {
    if (m_phase == Phase::Finished || m_stopRequested)
        return;
    m_stopRequested = true;
    // A file whose text is ready is still read; everything else ends now.
    const int keep = m_conversions.isDone(m_current) ? m_current : 0;
    // The last started first: queued conversions leave the queue before a running one frees its
    // converter, so no converter starts only to be ended.
    for (auto started = m_started.rbegin(); started != m_started.rend(); ++started)
        m_conversions.cancel(started->second);
    m_started.clear();
    if (keep == 0 && m_current != 0) {
        m_conversions.cancel(m_current);
        m_current = 0;
    }
    schedule();
}

void ExtractionJob::abandon() {
    m_quiet = true;
    cancel();
}

void ExtractionJob::schedule() {
    if (m_scheduled || m_phase == Phase::Idle || m_phase == Phase::Finished)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &ExtractionJob::step, Qt::QueuedConnection);
}

void ExtractionJob::step() {
    m_scheduled = false;
    // Called again from inside a prompt of this job: go on once the prompt is answered.
    if (m_stepping) {
        m_stepAgain = true;
        return;
    }
    m_stepping = true;
    advance();
    m_stepping = false;
    if (m_stepAgain) {
        m_stepAgain = false;
        schedule();
    }
}

void ExtractionJob::advance() {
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
            m_procedure->step(4, [&] { startConversions(); });
            m_phase = Phase::Wait;
            m_wait.begin(fileCount());
            // OCR may have begun while the files before this one were read.
            if (const auto page = m_conversions.ocrPage(m_current);
                page && !m_conversions.isDone(m_current))
                m_wait.showOcrPage(page->first, page->second);
            break;
        case Phase::Wait:
            if (!m_conversions.isDone(m_current)) {
                if (m_stopRequested || !m_conversions.isStarted(m_current)) {
                    m_wait.stop();
                    finishFiles();
                    return;
                }
                m_wait.poll();
                return;
            }
            m_wait.end();
            m_procedure->step(4, [&] { readFile(); });
            m_phase = Phase::BeginFile;
            break;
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
    Q_EMIT busyChanged(true);
    const QString &path = m_settings.files.at(m_position - 1);
    if (m_settings.promptForPassword) {
        // Nothing is started ahead: each file's password is asked while the caption names it,
        // unless the user chose one for the remaining files.
        ConversionRequest request(path);
        if (m_passwordForRemaining) {
            request.password = *m_passwordForRemaining;
        } else {
            const PasswordAnswer answer = promptForRunPassword(m_prompts, path);
            if (answer.stopRun) {
                cancel();
                return;
            }
            request.password = answer.password;
            if (answer.forRemaining)
                m_passwordForRemaining = answer.password;
        }
        if (!m_stopRequested)
            m_current = m_conversions.start(request);
        return;
    }
    // This file's conversion, and those of the next few, start now if they have not. A few
    // more than can run at once are queued, so no converter waits for the run to move on.
    const int parallelism = m_conversions.parallelism();
    const int last =
        std::min(fileCount(), parallelism > 1 ? m_position + 4 * parallelism : m_position);
    for (; m_nextToStart <= last && !m_stopRequested; ++m_nextToStart) {
        m_started[m_nextToStart] =
            m_conversions.start(ConversionRequest(m_settings.files.at(m_nextToStart - 1)));
    }
    const auto mine = m_started.find(m_position);
    if (mine == m_started.end())
        return;
    m_current = mine->second;
    m_started.erase(mine);
}

void ExtractionJob::readFile() {
    const QString &path = m_settings.files.at(m_position - 1);
    const bool withPassword =
        m_conversions.isStarted(m_current) && !m_conversions.request(m_current).password.isEmpty();
    CountingPrompts prompts(m_prompts);
    const CheckedText converted = checkText(m_conversions.take(m_current), prompts);
    m_current = 0;
    if (converted.failure == ConversionFailure::Cancelled)
        return; // ended by the stop, not by the file

    bool named = true;
    if (converted.failure != ConversionFailure::None)
        fail(path, RunReasons::forFailure(converted.failure, withPassword));
    else if (converted.outcome == TextOutcome::TextUnreadable)
        fail(path, RunReasons::Unreadable);
    else
        named = false;
    if (converted.textPath.isEmpty() && !converted.fromCache)
        return;
    const std::unique_ptr<const ConversionResult, void (*)(const ConversionResult *)> cleanup(
        &converted, [](const ConversionResult *done) { finishConversion(*done); });
    // An error while the text is read means rows may be missing: the file is named for it.
    const auto nameOnce = [&] {
        if (!named)
            fail(path, RunReasons::ReadError);
        named = true;
    };
    {
        RowAppender rows(m_rows, m_settings, path);
        try {
            m_mode->extract(converted.text(), prompts,
                            [&rows](const QString &stored, int page) { rows.add(stored, page); });
        } catch (...) {
            nameOnce();
            throw;
        }
    }
    if (prompts.errorReports() > 0)
        nameOnce();
}

void ExtractionJob::fail(const QString &path, const QString &reason) {
    m_report.failures.push_back({path, reason});
    Q_EMIT fileFailed(m_report.failures.back());
}

void ExtractionJob::finishFiles() {
    const RunShape shape = m_mode->shape();
    Procedure &procedure = *m_procedure;
    m_wait.stop();
    procedure.step(4, [&] {
        m_conversions.cancelAll();
        m_started.clear();
        m_current = 0;
    });
    const bool stopped = m_stopRequested;
    if (shape.idleBeforeFinalMessage)
        procedure.step(5, [&] { Q_EMIT busyChanged(false); });
    if (shape.windowProgress)
        procedure.step(6, [&] { m_progress.reset(); });
    procedure.step(7, [&] {
        m_report.message = finalMessage(m_report.failures, stopped);
        if (!m_quiet)
            m_prompts.message(m_report.message);
    });
    if (!shape.idleBeforeFinalMessage)
        procedure.step(8, [&] { Q_EMIT busyChanged(false); });
    m_report.end = stopped ? RunEnd::Stopped : RunEnd::Done;
    m_phase = Phase::Finished;
    Q_EMIT finished(m_report);
}
