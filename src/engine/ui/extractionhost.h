#pragma once

#include "base/textmatching.h"
#include "base/ui/appservices.h"
#include "engine/ui/extractionpanel.h"

class QTableView;
class RunControl;

// What the extraction commands and their two dialogs work with: the window's services, the runs,
// the panel of the window's own modes, and the results list a dialog's run captions.
class ExtractionHost {
public:
    ExtractionHost(AppServices &app, RunControl &runs, ExtractionPanel &panel,
                   QTableView *resultView)
        : m_app(app), m_runs(runs), m_panel(panel), m_resultView(resultView) {}

    Prompts &prompts() { return m_app.prompts(); }
    SettingsStore &settings() { return m_app.settings(); }
    // The window the dialogs belong to.
    QWidget &dialogParent() { return m_app.dialogParent(); }
    ExtractionPanel &panel() { return m_panel; }
    MatchOptions matchOptions() const { return m_panel.matchOptions(); }
    RunControl &runs() { return m_runs; }
    void setBusy(bool busy) { m_app.setBusy(busy); }
    QTableView *resultView() const { return m_resultView; }
    const std::optional<QCursor> &handCursor() const { return m_app.handCursor(); }
    bool isClosing() const { return m_app.isClosing(); }
    void whenClosing(std::function<void()> action) { m_app.whenClosing(std::move(action)); }

private:
    AppServices &m_app;
    RunControl &m_runs;
    ExtractionPanel &m_panel;
    QTableView *m_resultView;
};
