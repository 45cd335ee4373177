#pragma once

#include "conversion/jobconversions.h"
#include "engine/conversionwait.h"
#include "engine/failuretext.h"
#include "engine/rowsink.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class ExtractionMode;
class ProgressModel;
class Procedure;
class Prompts;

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
    QString message; // the final message, empty when the run did not start
};

// The final message of a run: "Done." (or "Stopped.") and the files that could not be read.
QString finalMessage(const std::vector<RunFailure> &failures, bool stopped = false);

// One pass of a mode over a list of files, driven by the ends of its conversions. Conversions
// start ahead of the file being read so that several run at once, and are read in list order;
// with password prompts, each file's password is asked while the caption names that file, and
// its conversion starts then. Rows go to the sink, the bar shows which file is read, and the
// job's end comes as finished(). A prompt open inside the job holds it: nothing ends it under
// the prompt, and it goes on once the prompt is answered.
class ExtractionJob final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExtractionJob)

public:
    ExtractionJob(std::unique_ptr<ExtractionMode> mode, RunSettings settings,
                  ConverterSetup converter, Prompts &prompts, RowSink &rows,
                  ProgressModel &progress, QObject *parent = nullptr);
    ~ExtractionJob() override;

    // The mode's input checks and "No files added." come at once (a refused run is finished
    // when this returns); the files are then read from the event loop.
    void start();
    // Stops the run: its conversions end, the rows so far stay, the final message says so.
    void cancel();
    // Stops the run without a final message, because the program is going.
    void abandon();

    bool isFinished() const { return m_phase == Phase::Finished; }
    const RunReport &report() const { return m_report; }
    const RunSettings &settings() const { return m_settings; }
    ExtractionMode &mode() { return *m_mode; }

Q_SIGNALS:
    // The busy pointer of the window the run belongs to.
    void busyChanged(bool busy);
    void fileFailed(const RunFailure &failure);
    // Reading file position (from 1) of count begins.
    void fileBegun(int position, int count);
    void finished(const RunReport &report);

private:
    enum class Phase { Idle, BeginFile, Convert, Wait, Finished };

    void schedule();
    void step();
    void advance();
    void beginFile();
    void startConversions();
    void readFile();
    void finishFiles();
    void fail(const QString &path, const QString &reason);
    int fileCount() const { return int(m_settings.files.size()); }

    std::unique_ptr<ExtractionMode> m_mode;
    RunSettings m_settings;
    Prompts &m_prompts;
    RowSink &m_rows;
    ProgressModel &m_progress;
    JobConversions m_conversions;
    std::unique_ptr<Procedure> m_procedure;
    RunReport m_report;

    Phase m_phase = Phase::Idle;
    int m_position = 0;           // the file being read, from 1
    int m_nextToStart = 1;        // the first file whose conversion has not started
    std::map<int, int> m_started; // position -> conversion id, for files not read yet
    int m_current = 0;            // the conversion of the file being read
    bool m_stopRequested = false;
    std::optional<QString> m_passwordForRemaining; // chosen at a prompt for the files after it
    bool m_quiet = false;
    bool m_scheduled = false;
    bool m_stepping = false;
    bool m_stepAgain = false;

    // The "Please wait.. " feedback while a file's conversion is waited for.
    ConversionWait m_wait;
};
