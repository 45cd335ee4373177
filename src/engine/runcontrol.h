#pragma once

#include "base/textmatching.h"
#include "engine/extractionjob.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class ExtractionMode;
class ProgressModel;
class Prompts;
class RowSink;

// The one extraction run a window may have at a time. A run is made with the options and files
// as they are at that moment; while it goes on no other can start, and the window's commands
// that would be refused are disabled through runningChanged.
class RunControl final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunControl)

public:
    struct Sources {
        std::function<RunSettings()> settings;
        std::function<ConverterSetup()> converter;
    };

    RunControl(Sources sources, Prompts &prompts, RowSink &rows, ProgressModel &progress,
               QObject *parent = nullptr);

    // A run of mode, made but not started (so that its signals can be connected first); nullptr
    // while another run goes on. runningChanged(true) comes now, runningChanged(false) when the
    // run has finished; the run is deleted after its finished() has been handled.
    ExtractionJob *prepare(std::unique_ptr<ExtractionMode> mode);
    bool isRunning() const { return m_run != nullptr; }
    ExtractionJob *run() const { return m_run; }
    // Asks the run under way, if any, to stop; its rows so far stay.
    void stop();
    // Ends the run under way, if any, without its final message.
    void abandon();
    // What the last run's rows were found by, for a view to mark in them.
    const std::vector<TextMatcher> &highlights() const { return m_highlights; }
    // False when the last run was refused (an input missing, no files) and read nothing.
    bool lastRunStarted() const { return m_lastRunStarted; }

Q_SIGNALS:
    void runningChanged(bool running);
    // The run under way has begun reading file position (from 1) of count.
    void fileBegun(int position, int count);

private:
    Sources m_sources;
    Prompts &m_prompts;
    RowSink &m_rows;
    ProgressModel &m_progress;
    QPointer<ExtractionJob> m_run;
    std::vector<TextMatcher> m_highlights;
    bool m_lastRunStarted = false;
};
