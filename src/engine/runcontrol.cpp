/*
 * Owns at most one extraction job at a time. prepare() builds it from the current settings and
 * converter, and its finished() clears the slot and schedules the job's deletion.
 */
#include "engine/runcontrol.h"

#include "engine/extractionmode.h"

RunControl::RunControl(Sources sources, Prompts &prompts, RowSink &rows, ProgressModel &progress,
                       QObject *parent)
    : QObject(parent), m_sources(std::move(sources)), m_prompts(prompts), m_rows(rows),
      m_progress(progress) {}

ExtractionJob *RunControl::prepare(std::unique_ptr<ExtractionMode> mode) {
    if (m_run)
        return nullptr;
    // The highlights are taken before mode moves into the job.
    m_highlights = mode->highlights();
    auto *job = new ExtractionJob(std::move(mode), m_sources.settings(), m_sources.converter(),
                                  m_rows, m_progress, this);
    m_run = job;
    // The final message is shown before the run counts as over.
    showPromptsOf(*job, m_prompts);
    connect(job, &ExtractionJob::finished, this, [this, job](const RunReport &report) {
        m_lastRunStarted = report.started;
        // m_run is cleared only when it still points to this job. deleteLater() lets the
        // finished() handlers end before the job goes.
        if (m_run == job)
            m_run = nullptr;
        job->deleteLater();
        Q_EMIT runningChanged(false);
    });
    connect(job, &ExtractionJob::fileBegun, this, &RunControl::fileBegun);
    Q_EMIT runningChanged(true);
    return job;
}

void RunControl::stop() {
    if (m_run)
        m_run->cancel();
}

void RunControl::abandon() {
    if (m_run)
        m_run->abandon();
}
