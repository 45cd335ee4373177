#pragma once

#include <QString>

#include <functional>
#include <optional>

class Prompts;
class QCursor;
class QWidget;
class SettingsStore;
struct ConverterSetup;

// What the window offers every feature beyond its own panel: the prompts, the settings, the
// busy sign, the closing hooks and what converts. The features' commands reach the window
// through this and nothing else.
class AppServices {
public:
    virtual Prompts &prompts() = 0;
    virtual SettingsStore &settings() = 0;
    // The window that dialogs and boxes belong to.
    virtual QWidget &dialogParent() = 0;
    // The hourglass: the busy sign that removals read.
    virtual bool isBusy() const = 0;
    virtual void setBusy(bool busy) = 0;
    // The hourglass while a preview converts; a run's hourglass stays.
    virtual void setPreviewBusy(bool busy) = 0;
    // Confirms a finished command where the user looks, without a box to dismiss.
    virtual void showSaved(const QString &message) = 0;
    // Set once the window has been asked to close; hidden dialogs then close for good.
    virtual bool isClosing() const = 0;
    // Called when the window is asked to close.
    virtual void whenClosing(std::function<void()> action) = 0;
    // The pointer shown over push buttons, when there is one.
    virtual const std::optional<QCursor> &handCursor() const = 0;
    // What converts for the next run or preview, made afresh when its settings changed.
    virtual ConverterSetup converterSetup() = 0;

protected:
    ~AppServices() = default;
};
