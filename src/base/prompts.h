#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Everything a command may ask of the person in front of the screen. The widgets layer answers
// with Qt dialogs, the command line from its options, and tests with scripted answers.
class Prompts {
public:
    virtual ~Prompts() = default;

    // An informational box: OK only, no icon, the application title as caption.
    virtual void message(const QString &text) = 0;
    // A Yes/No question with the application title; true for Yes.
    virtual bool question(const QString &text) = 0;
    // The "Application Error" box: OK only, exclamation icon.
    virtual void errorReport(const QString &text) = 0;
    // An input box; std::nullopt when cancelled. An empty title means the application title.
    virtual std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                            const QString &preset) = 0;
    // Like inputBox, but what is typed is not shown; empty when left blank or cancelled.
    virtual QString password(const QString &prompt, const QString &title) = 0;
    // Open-file dialog allowing several files; empty when cancelled.
    virtual QStringList openFileNames(const QString &title, const QString &filters,
                                      const QString &folder) = 0;
    // Save-file dialog; empty when cancelled.
    virtual QString saveFileName(const QString &title, const QString &filters,
                                 const QString &folder) = 0;
    // Folder browser; empty when cancelled.
    virtual QString existingFolder(const QString &title, const QString &initialFolder) = 0;
};
