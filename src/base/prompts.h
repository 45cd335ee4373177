#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The answer to a run's password prompt.
struct PasswordAnswer {
    QString password;          // empty: none is passed (also when the prompt was cancelled)
    bool forRemaining = false; // use it for the files after this one, without asking again
    bool stopRun = false;      // the user asked to stop the run
};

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
    // A numbered statement of a procedure failed (see Procedure): by default the error report
    // with the description, the procedure's location and the statement's number.
    virtual void stepFailed(const QString &description, const QString &location, int line);
    // An input box; std::nullopt when cancelled. An empty title means the application title.
    virtual std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                            const QString &preset) = 0;
    // Like inputBox, but what is typed is not shown; empty when left blank or cancelled.
    virtual QString password(const QString &prompt, const QString &title) = 0;
    // The password prompt of a run, which may also offer to use the password for the remaining
    // files and to stop the run; by default it offers neither.
    virtual PasswordAnswer runPassword(const QString &prompt, const QString &title) {
        return {password(prompt, title), false, false};
    }
    // Open-file dialog allowing several files; empty when cancelled.
    virtual QStringList openFileNames(const QString &title, const QString &filters,
                                      const QString &folder) = 0;
    // Save-file dialog; empty when cancelled.
    virtual QString saveFileName(const QString &title, const QString &filters,
                                 const QString &folder) = 0;
    // Folder browser; empty when cancelled.
    virtual QString existingFolder(const QString &title, const QString &initialFolder) = 0;
};
