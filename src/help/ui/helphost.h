#pragma once

#include <QString>

class Prompts;
class QPushButton;
class SettingsStore;
class SourceFileList;

// What the help and sample commands need of the window they live in.
class HelpHost {
public:
    virtual Prompts &prompts() = 0;
    virtual SettingsStore &settings() = 0;
    virtual SourceFileList &sources() = 0;
    // A push button of the window by its object name.
    virtual QPushButton *button(const QString &objectName) const = 0;

protected:
    ~HelpHost() = default;
};
