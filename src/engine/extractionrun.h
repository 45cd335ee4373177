#pragma once

#include "engine/conversionjob.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

class ConversionJob;
class ExtractionMode;
struct RunShape;
class ProgressModel;
class Prompts;
class ResultTable;
class SourceFileList;

// The options a run reads from its window, afresh each time it needs them.
struct RunOptions {
    std::function<bool()> promptForPassword = [] { return false; };
    std::function<bool()> sourceColumn = [] { return false; };
    std::function<bool()> keepDuplicates = [] { return false; };
};

// What a run works on and reports to.
struct RunEnvironment {
    RunEnvironment(Prompts &prompts, SourceFileList &sources, ResultTable &results,
                   ProgressModel &progress, ConversionJob &conversion)
        : prompts(prompts), sources(sources), results(results), progress(progress),
          conversion(conversion) {}

    Prompts &prompts;
    SourceFileList &sources;
    ResultTable &results;
    ProgressModel &progress;
    ConversionJob &conversion;
    RunOptions options;
    // Shows or clears the busy pointer of the window the run belongs to.
    std::function<void(bool)> setBusy = [](bool) {};
    // Called with true when the run begins its files and with false when it has ended.
    std::function<void(bool)> setRunning = [](bool) {};
    // True once the user asked the run to stop.
    std::function<bool()> stopRequested = [] { return false; };
};

struct RunFailure {
    QString path;
    QString reason;
};

// Where a run ended.
enum class RunEnd {
    Busy,         // another run of the same flag was going; nothing was shown
    MissingInput, // the mode's input message was shown
    NoFiles,      // "No files added." was shown
    Done,         // the files were processed and the final message shown
    Stopped,      // the user stopped the run; the rows so far stay, the final message says so
};

struct RunReport {
    bool started = false; // false: another run was going, an input was missing, or no files
    RunEnd end = RunEnd::Busy;
    std::vector<RunFailure> failures;
    QString message; // the final message as shown, empty when none was
};

namespace RunReasons {
inline const QString WrongPassword =
    QStringLiteral("  - invalid password or no password protected.");
inline const QString Protected = QStringLiteral("  - password protected or text is protected.");
inline const QString Unreadable = QStringLiteral(
    "  - text unreadable. Please view the file yourself to see if it is really a scanned image "
    "of text and not proper PDF text.");
inline const QString Crashed = QStringLiteral("  - the converter failed on this file.");
inline const QString TimedOut = QStringLiteral("  - conversion took too long and was stopped.");
} // namespace RunReasons

// The final message of a run: "Done." (or "Stopped.") and the files that could not be read.
QString finalMessage(const std::vector<RunFailure> &failures, bool stopped = false);

// One pass of a mode over every listed file. The busy flag is shared by the commands that must
// not run at the same time.
class ExtractionRun final {
public:
    ExtractionRun(RunEnvironment environment, bool &inProgress)
        : m_env(std::move(environment)), m_inProgress(inProgress) {}

    RunReport run(ExtractionMode &mode);

private:
    void processFile(int position, const RunShape &shape, ExtractionMode &mode, RunReport &report);
    // Starts the conversions of the files up to lastPosition that are not started yet, asking
    // for their passwords in list order, so that several convert while one is read.
    void startAhead(int lastPosition, int fileCount);
    // Collects and discards conversions started for files the run did not get to.
    void dropStarted();

    struct Started {
        QString path;
        StartedConversion conversion;
    };

    RunEnvironment m_env;
    bool &m_inProgress;
    std::map<int, Started> m_started;
    int m_nextToStart = 1;
    int m_fileCount = 0;
};
