#pragma once

#include "base/ui/appservices.h"
#include "conversion/jobconversions.h"
#include "engine/ui/resultoptionspanel.h"
#include "filelist/ui/sourcelistpanel.h"
#include "filelist/ui/sourcelistview.h"
#include "results/ui/previewpanel.h"
#include "results/ui/resultspanel.h"

class ProgressModel;
class ResultTable;
class SourceFileList;

// What the results' commands and the preview work with: the window's services, the results and
// their panel, the progress a save reports, and for the preview the listed files, the list a
// click comes from, the preview panel and the run's choices (passwords, page marks).
class ResultsHost {
public:
    struct Parts {
        ResultTable &results;
        ResultsPanel &panel;
        ProgressModel &progress;
        SourceFileList &sources;
        SourceListPanel &sourcePanel;
        PreviewPanel &preview;
        const ResultOptionsPanel &options;
    };

    ResultsHost(AppServices &app, Parts parts) : m_app(app), m_parts(parts) {}

    Prompts &prompts() { return m_app.prompts(); }
    ResultTable &results() { return m_parts.results; }
    ResultsPanel &panel() { return m_parts.panel; }
    QTableView *resultView() const { return m_parts.panel.view(); }
    ProgressModel &progress() { return m_parts.progress; }
    bool isBusy() const { return m_app.isBusy(); }
    void setBusy(bool busy) { m_app.setBusy(busy); }
    void showSaved(const QString &message) { m_app.showSaved(message); }

    SourceFileList &sources() { return m_parts.sources; }
    QTableView *sourceView() const { return m_parts.sourcePanel.view(); }
    PreviewPanel &previewPanel() { return m_parts.preview; }
    QStringListModel &preview() { return m_parts.preview.model(); }
    bool asksForPasswords() const { return m_parts.options.asksForPasswords(); }
    // Rows whose cells the table holds already are kept too.
    bool keepsDuplicates() const { return m_parts.options.keepsDuplicates(); }
    // The page column is on: the preview marks where each page begins.
    bool showsPages() const { return m_parts.options.showsPages(); }
    ConverterSetup converterSetup() { return m_app.converterSetup(); }
    void setPreviewBusy(bool busy) { m_app.setPreviewBusy(busy); }

private:
    AppServices &m_app;
    Parts m_parts;
};
