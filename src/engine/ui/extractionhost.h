#pragma once

#include "base/textmatching.h"

#include <QCursor>
#include <QString>

#include <functional>
#include <optional>

class Prompts;
class QPushButton;
class QTableView;
class QWidget;
class RunControl;
class SettingsStore;

// What the extraction commands and their two dialogs need of the window they live in.
class ExtractionHost {
public:
    virtual Prompts &prompts() = 0;
    virtual SettingsStore &settings() = 0;
    // The window the dialogs belong to.
    virtual QWidget &dialogParent() = 0;
    // A push button of the window by its object name.
    virtual QPushButton *button(const QString &objectName) const = 0;
    // The inputs of the window's own modes.
    virtual QString containingText() const = 0;
    virtual QString notContainingText() const = 0;
    virtual QString lineNumbersText() const = 0;
    // How "Containing", "Not Contain." and the text sets match.
    virtual MatchOptions matchOptions() const = 0;
    virtual RunControl &runs() = 0;
    virtual void setBusy(bool busy) = 0;
    virtual QTableView *resultView() const = 0;
    // The pointer shown over push buttons, when there is one.
    virtual const std::optional<QCursor> &handCursor() const = 0;
    // Set once the window has been asked to close; hidden dialogs then close for good.
    virtual bool isClosing() const = 0;
    // Called when the window is asked to close.
    virtual void whenClosing(std::function<void()> action) = 0;

protected:
    ~ExtractionHost() = default;
};
