#include "engine/extractionrun.h"

#include "app/errorreport.h"
#include "app/prompts.h"
#include "engine/conversionjob.h"
#include "engine/extractionmode.h"
#include "engine/progressmodel.h"
#include "filelist/sourcefilelist.h"
#include "results/resulttable.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <memory>

namespace {

// Collects one file's rows and hands them to the table in batches, judging duplicates against
// the table and the rows still waiting.
class RowAppender final {
public:
    RowAppender(ResultTable &results, const RunOptions &options, QString path)
        : m_results(results), m_options(options), m_path(std::move(path)) {}
    ~RowAppender() { flush(); }

    void add(const QString &line) {
        const bool twoColumns = m_options.sourceColumn();
        if (!m_options.keepDuplicates()) {
            if (twoColumns ? isKnownPair(line) : isKnownText(line))
                return;
        }
        if (twoColumns) {
            m_pending.push_back({m_path, line});
            m_pendingPairs.insert(line);
            m_pendingFirsts.insert(m_path);
        } else {
            m_pending.push_back({line, QString()});
            m_pendingFirsts.insert(line);
        }
        if (m_pending.size() >= BatchSize)
            flush();
    }

    void flush() {
        if (m_pending.empty())
            return;
        m_results.appendRows(std::move(m_pending));
        m_pending.clear();
        m_pendingFirsts.clear();
        m_pendingPairs.clear();
    }

private:
    static constexpr size_t BatchSize = 4096;

    bool isKnownText(const QString &line) const {
        return m_pendingFirsts.contains(line) || m_results.containsText(line);
    }
    // Pairs waiting here all have this file's path as their first cell.
    bool isKnownPair(const QString &line) const {
        return m_pendingPairs.contains(line) || m_results.containsPair(m_path, line);
    }

    ResultTable &m_results;
    const RunOptions &m_options;
    QString m_path;
    std::vector<ResultRow> m_pending;
    QSet<QString> m_pendingFirsts;
    QSet<QString> m_pendingPairs;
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

RunReport ExtractionRun::run(ExtractionMode &mode) {
    RunReport report;
    if (m_inProgress)
        return report;
    m_inProgress = true;

    Procedure procedure(m_env.prompts, mode.location());
    const RunShape shape = mode.shape();
    const auto refuse = [&](RunEnd end, const QString &text) {
        m_env.prompts.message(text);
        report.end = end;
    };
    bool go = true;
    if (shape.checks != RunShape::Checks::FilesThenInput) {
        procedure.step(1, [&] {
            const QString missing = mode.missingInput();
            if (!missing.isEmpty()) {
                refuse(RunEnd::MissingInput, missing);
                go = false;
            }
        });
    }
    if (go && shape.checks != RunShape::Checks::InputOnly) {
        procedure.step(2, [&] {
            if (m_env.sources.count() == 0) {
                refuse(RunEnd::NoFiles, QStringLiteral("No files added."));
                go = false;
            }
        });
    }
    if (!go) {
        m_inProgress = false;
        return report;
    }
    if (shape.busyBeforeLayout)
        procedure.step(3, [&] { m_env.setBusy(true); });
    procedure.step(3, [&] {
        m_env.results.setLayout(m_env.options.sourceColumn() ? ResultTable::Layout::TwoColumns
                                                             : ResultTable::Layout::OneColumn);
    });
    if (shape.checks == RunShape::Checks::FilesThenInput) {
        procedure.step(3, [&] {
            const QString missing = mode.missingInput();
            if (!missing.isEmpty()) {
                m_env.setBusy(false);
                refuse(RunEnd::MissingInput, missing);
                go = false;
            }
        });
        if (!go) {
            m_inProgress = false;
            return report;
        }
    }
    report.started = true;
    m_env.setRunning(true);
    procedure.step(3, [&] { mode.prepare(m_env.prompts); });
    const int fileCount = m_env.sources.count();
    m_fileCount = fileCount;
    m_started.clear();
    m_nextToStart = 1;
    bool stopped = false;
    for (int position = 1; position <= fileCount; ++position) {
        if (m_env.stopRequested()) {
            stopped = true;
            break;
        }
        procedure.step(4, [&] { processFile(position, shape, mode, report); });
    }
    stopped = stopped || m_env.stopRequested();
    procedure.step(4, [&] { dropStarted(); });
    if (shape.idleBeforeFinalMessage)
        procedure.step(5, [&] { m_env.setBusy(false); });
    if (shape.windowProgress)
        procedure.step(6, [&] { m_env.progress.reset(); });
    procedure.step(7, [&] {
        report.message = finalMessage(report.failures, stopped);
        m_env.prompts.message(report.message);
    });
    if (!shape.idleBeforeFinalMessage)
        procedure.step(8, [&] { m_env.setBusy(false); });
    report.end = stopped ? RunEnd::Stopped : RunEnd::Done;
    m_env.setRunning(false);
    m_inProgress = false;
    return report;
}

void ExtractionRun::startAhead(int lastPosition, int fileCount) {
    lastPosition = std::min({lastPosition, fileCount, m_env.sources.count()});
    for (; m_nextToStart <= lastPosition; ++m_nextToStart) {
        if (m_env.stopRequested())
            return;
        const QString path = m_env.sources.entry(m_nextToStart);
        ConversionRequest request{path, QString(), false};
        if (m_env.options.promptForPassword())
            request.password = promptForPassword(m_env.prompts, path);
        m_started[m_nextToStart] = {path, m_env.conversion.start(request)};
    }
}

void ExtractionRun::dropStarted() {
    m_env.conversion.cancel();
    for (auto &[position, started] : m_started) {
        Q_UNUSED(position);
        // A conversion the runner would only begin now is not begun at all.
        if (started.conversion.ticket == 0)
            deleteFileQuietly(started.conversion.textPath);
        else
            ConversionJob::finish(
                m_env.conversion.collect(started.conversion, m_env.prompts, nullptr, 0));
    }
    m_started.clear();
}

void ExtractionRun::processFile(int position, const RunShape &shape, ExtractionMode &mode,
                                RunReport &report) {
    // Entries removed during the run leave nothing to process at their positions.
    if (position > m_env.sources.count())
        return;
    const int listed = m_env.sources.count();
    if (shape.windowProgress)
        m_env.progress.setValue(int(qint64(position) * 100 / listed));
    const QString path = m_env.sources.entry(position);
    mode.beginFile(path);
    if (shape.windowProgress) {
        m_env.progress.setCaption(QStringLiteral("Processing: ") + fileNameOfPath(path));
        QCoreApplication::processEvents();
    }
    m_env.setBusy(true);

    // This file's conversion, and those of the next few, start now if they have not.
    // A few more than can run at once are queued, so no converter waits for the run to move on.
    const int parallelism = m_env.conversion.parallelism();
    startAhead(parallelism > 1 ? position + 4 * parallelism : position, m_fileCount);
    auto started = m_started.find(position);
    if (started == m_started.end())
        return; // stopped before it began
    Started mine = std::move(started->second);
    m_started.erase(started);
    if (mine.path != path) {
        // The list changed under the run: convert what stands here now.
        ConversionJob::finish(m_env.conversion.collect(mine.conversion, m_env.prompts, nullptr, 0));
        ConversionRequest request{path, mine.conversion.request.password, false};
        mine = {path, m_env.conversion.start(request)};
    }
    const ConversionRequest &request = mine.conversion.request;
    const ConversionResult converted = m_env.conversion.collect(
        mine.conversion, m_env.prompts, &m_env.progress, m_env.sources.count());
    if (m_env.stopRequested() && converted.outcome == TextOutcome::TextMissing)
        return; // ended by the stop, not by the file

    if (converted.timedOut) {
        report.failures.push_back({path, RunReasons::TimedOut});
    } else if (converted.crashed) {
        report.failures.push_back({path, RunReasons::Crashed});
    } else if (converted.outcome == TextOutcome::TextMissing) {
        report.failures.push_back(
            {path, request.password.isEmpty() ? RunReasons::Protected : RunReasons::WrongPassword});
    } else if (converted.outcome == TextOutcome::TextUnreadable) {
        report.failures.push_back({path, RunReasons::Unreadable});
    }
    if (converted.textPath.isEmpty())
        return;
    const std::unique_ptr<const ConversionResult, void (*)(const ConversionResult *)> cleanup(
        &converted, [](const ConversionResult *done) { ConversionJob::finish(*done); });
    RowAppender rows(m_env.results, m_env.options, path);
    mode.extract(converted.textPath, m_env.prompts,
                 [&rows](const QString &stored) { rows.add(stored); });
}
