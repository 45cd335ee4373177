#pragma once

#include "base/ui/appservices.h"

class QPushButton;
class SourceFileList;

// What the help and sample commands work with: the window's services, the source list the
// samples go into, and the buttons that show help or load the samples.
class HelpHost {
public:
    struct Buttons {
        QPushButton *help = nullptr;
        QPushButton *lineNumbersHelp = nullptr;
        QPushButton *betweenHelp = nullptr;
        QPushButton *textSetHelp = nullptr;
        QPushButton *loadSamples = nullptr;
    };

    HelpHost(AppServices &app, SourceFileList &sources, Buttons buttons)
        : m_app(app), m_sources(sources), m_buttons(buttons) {}

    Prompts &prompts() { return m_app.prompts(); }
    SettingsStore &settings() { return m_app.settings(); }
    SourceFileList &sources() { return m_sources; }
    const Buttons &buttons() const { return m_buttons; }

private:
    AppServices &m_app;
    SourceFileList &m_sources;
    Buttons m_buttons;
};
