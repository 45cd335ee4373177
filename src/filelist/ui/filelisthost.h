#pragma once

#include "base/textmatching.h"
#include "base/ui/appservices.h"
#include "filelist/ui/sourcelistpanel.h"

#include <functional>

class SourceFileList;

// What the source list's commands work with: the window's services, the list and its panel, and
// how the filename filters match (as the window's matching options are set).
class FileListHost {
public:
    FileListHost(AppServices &app, SourceFileList &sources, SourceListPanel &panel,
                 std::function<MatchOptions()> matchOptions)
        : m_app(app), m_sources(sources), m_panel(panel), m_matchOptions(std::move(matchOptions)) {}

    Prompts &prompts() { return m_app.prompts(); }
    SettingsStore &settings() { return m_app.settings(); }
    SourceFileList &sources() { return m_sources; }
    SourceListPanel &panel() { return m_panel; }
    SourceListView *sourceListView() const { return m_panel.view(); }
    MatchOptions matchOptions() const { return m_matchOptions(); }
    bool isBusy() const { return m_app.isBusy(); }
    void setBusy(bool busy) { m_app.setBusy(busy); }

private:
    AppServices &m_app;
    SourceFileList &m_sources;
    SourceListPanel &m_panel;
    std::function<MatchOptions()> m_matchOptions;
};
