/*
 * Turns a click, or a keyboard move on the source list, into a PreviewJob for that entry and shows
 * the job's rows in the host's preview panel. Only the latest job is followed: m_job is a QPointer
 * to it, a new click cancels the old one, and a finished signal from any other job only deletes
 * that job. The busy state is set when a preview starts and cleared when it ends or when no path
 * is found, and idle() is emitted after the followed job finishes.
 */
#include "results/ui/previewcommand.h"

#include "base/errorreport.h"
#include "base/legacynames.h"
#include "engine/previewjob.h"
#include "filelist/sourcefilelist.h"
#include "results/ui/resultshost.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QStringListModel>
#include <QTableView>

PreviewCommand::PreviewCommand(ResultsHost &host, QObject *parent) : QObject(parent), m_host(host) {
    connect(host.sourceView(), &QTableView::clicked, this, &PreviewCommand::clicked);
    // Moving through the list with the keyboard previews each entry reached; a click does that
    // through clicked(), and the list changing under the cursor does not preview.
    host.sourceView()->installEventFilter(this);
    if (QItemSelectionModel *selection = host.sourceView()->selectionModel()) {
        // A current-row change previews only while the event filter records a key down.
        connect(selection, &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &current) {
                    if (current.isValid() && m_keyPressed)
                        clicked(current);
                });
    }
}

bool PreviewCommand::eventFilter(QObject *watched, QEvent *event) {
    // Key events set or clear the flag and are passed on, never consumed.
    if (event->type() == QEvent::KeyPress)
        m_keyPressed = true;
    else if (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusOut)
        m_keyPressed = false;
    return QObject::eventFilter(watched, event);
}

void PreviewCommand::cancel() {
    // The QPointer is null once the job is deleted, so a finished job is not cancelled again.
    if (m_job)
        m_job->cancel();
}

void PreviewCommand::clicked(const QModelIndex &index) {
    Procedure command(m_host.prompts(), ErrorReport::location(ObjectNames::MainForm,
                                                              ErrorLocations::SourceListClick));
    // With no sources nothing changes, including the busy state.
    if (m_host.sources().count() == 0)
        return;
    // The later click is the one shown.
    cancel();
    command.step(2, [&] { m_host.setPreviewBusy(true); });
    // The panel is emptied before the new job, so an ended or cancelled job leaves it blank.
    command.step(3, [&] { m_host.previewPanel().show(QString(), {}); });
    QString path;
    command.step(4, [&] {
        // Source entries are numbered from 1 and view rows from 0, so row 0 reads entry(1).
        if (index.isValid() && index.row() < m_host.sources().count())
            path = m_host.sources().entry(index.row() + 1);
    });
    if (path.isEmpty()) {
        // No job will finish here, so busy is cleared directly.
        command.step(10, [&] { m_host.setPreviewBusy(false); });
        return;
    }
    auto *job = new PreviewJob(path, m_host.asksForPasswords(), m_host.converterSetup(),
                               &m_host.progress(), this);
    showPromptsOf(*job, m_host.prompts());
    job->setPageMarkers(m_host.showsPages());
    m_job = job;
    connect(job, &PreviewJob::finished, this, [this, job, path](const FilePreview &preview) {
        // Every finished job is deleted; only the current one updates the panel.
        job->deleteLater();
        if (m_job != job)
            return;
        m_job = nullptr;
        if (!preview.cancelled)
            m_host.previewPanel().show(path, preview.rows);
        // A new Procedure is made because command is out of scope when the signal arrives.
        Procedure end(m_host.prompts(), ErrorReport::location(ObjectNames::MainForm,
                                                              ErrorLocations::SourceListClick));
        end.step(10, [&] { m_host.setPreviewBusy(false); });
        Q_EMIT idle();
    });
    job->start();
}
