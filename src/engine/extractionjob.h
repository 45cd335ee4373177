#pragma once

#include "base/prompts.h"
#include "conversion/jobconversions.h"
#include "engine/conversionwait.h"
#include "engine/failuretext.h"
#include "engine/rowsink.h"
#include "engine/textfiles.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class ExtractionMode;
class JobWakeup;
class ReadingTasks;
class ProgressModel;
class Procedure;
class ReportRelay;

// What a run reads, taken by value when it starts: a click during the run changes the next run,
// not this one.
struct RunSettings {
    QStringList files;
    bool promptForPassword = false;
    bool sourceColumn = false;
    bool keepDuplicates = false;
    bool pageColumn = false;

    RowColumns columns() const { return {sourceColumn, pageColumn}; }
};

struct RunFailure {
    QString path;
    QString reason;
};

// Where a run ended.
enum class RunEnd {
    MissingInput, // the mode's input message was shown
    NoFiles,      // "No files added." was shown
    Done,         // the files were processed and the final message shown
    Stopped,      // the run was stopped; the rows so far stay, the final message says so
};

struct RunReport {
    bool started = false; // false: an input was missing, or there were no files
    RunEnd end = RunEnd::Done;
    std::vector<RunFailure> failures;
    // What the owner shows when the run has ended: the final message, or the message that
    // refused the run.
    QString message;
    bool abandoned = false; // ended because the program is going: nothing is shown
};

// The final message of a run: "Done." (or "Stopped.") and the files that could not be read.
QString finalMessage(const std::vector<RunFailure> &failures, bool stopped = false);

// One pass of a mode over a list of files, driven by the ends of its conversions and of its
// readings. Conversions start ahead of the file being read so that several run at once; texts
// are read and matched on the reading threads, several files at once and a large text in
// pieces, and their rows reach the sink in list order, in batches, so the thread that runs the
// job stays free. With password prompts, each file's password is asked (passwordWanted) while
// the caption names that file, and its conversion starts with the answer. The job opens no box
// of its own: what is to be shown comes as signals, and the end as finished() with the report.
class ExtractionJob final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExtractionJob)

public:
    ExtractionJob(std::unique_ptr<ExtractionMode> mode, RunSettings settings,
                  ConverterSetup converter, RowSink &rows, ProgressModel &progress,
                  QObject *parent = nullptr);
    ~ExtractionJob() override;

    // The mode's input checks and "No files added." come at once (a refused run is finished
    // when this returns); the files are then read from the event loop.
    void start();
    // Stops the run: its conversions and readings end, the rows so far stay, the final message
    // says so. While a password is asked, the run ends once it is answered.
    void cancel();
    // Stops the run without a final message, because the program is going.
    void abandon();
    // The answer to passwordWanted().
    void answerPassword(const PasswordAnswer &answer);

    bool isFinished() const { return m_phase == Phase::Finished; }
    const RunReport &report() const { return m_report; }
    const RunSettings &settings() const { return m_settings; }
    const ExtractionMode &mode() const { return *m_mode; }

Q_SIGNALS:
    // The busy pointer of the window the run belongs to.
    void busyChanged(bool busy);
    void fileFailed(const RunFailure &failure);
    // Reading file position (from 1) of count begins.
    void fileBegun(int position, int count);
    // The file's password is wanted before its conversion starts; the run waits for
    // answerPassword().
    void passwordWanted(const QString &pdfPath);
    // An error report to show (a text that could not be read whole); the run goes on.
    void errorReported(const QString &text);
    // The run has ended; the owner shows the report's message unless it was abandoned.
    void finished(const RunReport &report);

private:
    enum class Phase {
        Idle,
        BeginFile,
        Convert,
        AskPassword,
        Wait,
        Deliver,
        Reporting,
        Closing,
        Finished
    };
    struct Reading;

    void schedule();
    void step();
    void beginFile();
    void startConversions();
    void takeEndedConversions();
    void takeConversion(int position, int conversion);
    void startDueReadings();
    // Hands the current file's rows on for a while.
    enum class Delivery { Done, Paused, Waiting };
    Delivery deliver();
    void endFile();
    void finishFiles();
    void endRun();
    void fail(const QString &path, const QString &reason);
    int fileCount() const { return int(m_settings.files.size()); }

    std::shared_ptr<ExtractionMode> m_mode;
    RunSettings m_settings;
    RowSink &m_rows;
    ProgressModel &m_progress;
    JobConversions m_conversions;
    std::unique_ptr<ReportRelay> m_reports;
    std::unique_ptr<Procedure> m_procedure;
    RunReport m_report;

    Phase m_phase = Phase::Idle;
    int m_position = 0;           // the file being read, from 1
    int m_nextToStart = 1;        // the first file whose conversion has not started
    std::map<int, int> m_started; // position -> conversion id, for files not taken yet
    std::map<int, std::unique_ptr<Reading>> m_readings; // position -> its text and reading
    bool m_stopRequested = false;
    std::optional<QString> m_passwordForRemaining; // chosen at a prompt for the files after it
    std::shared_ptr<StopFlag> m_stopReading;
    std::shared_ptr<ReadingTasks> m_readingTasks;
    std::shared_ptr<JobWakeup> m_wakeup;
    bool m_scheduled = false;

    // The "Please wait.. " feedback while a file's conversion is waited for.
    ConversionWait m_wait;
};

// Shows what a job asks to be shown through prompts: its password prompts, error reports and
// the message it ends with. Connect it before anything else that handles finished(), so the
// final message comes first.
void showPromptsOf(ExtractionJob &job, Prompts &prompts);
