#pragma once

#include "base/textmatching.h"

#include <QString>

class Prompts;
class QPushButton;
class SettingsStore;
class SourceFileList;
class SourceListView;

// What the source list's commands need of the window they live in.
class FileListHost {
public:
    virtual Prompts &prompts() = 0;
    virtual SettingsStore &settings() = 0;
    virtual SourceFileList &sources() = 0;
    virtual SourceListView *sourceListView() const = 0;
    // A push button of the window by its object name.
    virtual QPushButton *button(const QString &objectName) const = 0;
    // How the filename filters match, as the window's matching options are set.
    virtual MatchOptions matchOptions() const = 0;
    // The hourglass: the busy sign that removals read.
    virtual bool isBusy() const = 0;
    virtual void setBusy(bool busy) = 0;

protected:
    ~FileListHost() = default;
};
