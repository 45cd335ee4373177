#pragma once

#include "base/prompts.h"

#include <QQueue>
#include <QStringList>

#include <functional>

// Prompts that answer from queues and remember everything they were asked.
class ScriptedPrompts final : public Prompts {
public:
    QStringList messages;
    QStringList questions;
    QStringList errorReports;
    QStringList inputPrompts;
    QStringList passwordPrompts;
    QStringList saveFolders; // where each save dialog was asked to open

    QQueue<bool> questionAnswers;                // empty: No
    QQueue<std::optional<QString>> inputAnswers; // empty: cancelled
    QQueue<QString> passwordAnswers;             // empty: left blank
    QQueue<PasswordAnswer> runPasswordAnswers;   // empty: from passwordAnswers
    QQueue<QStringList> openAnswers;
    QQueue<QString> saveAnswers;
    QQueue<QString> folderAnswers;
    // Called while a message box would be open, e.g. to look at the window behind it.
    std::function<void(const QString &)> onMessage;
    // Called while a password prompt would be open.
    std::function<void(const QString &)> onPassword;

    void message(const QString &text) override {
        messages << text;
        if (onMessage)
            onMessage(text);
    }
    bool question(const QString &text) override {
        questions << text;
        return questionAnswers.isEmpty() ? false : questionAnswers.dequeue();
    }
    void errorReport(const QString &text) override { errorReports << text; }
    std::optional<QString> inputBox(const QString &prompt, const QString &,
                                    const QString &) override {
        inputPrompts << prompt;
        return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.dequeue();
    }
    PasswordAnswer runPassword(const QString &prompt, const QString &title) override {
        if (runPasswordAnswers.isEmpty())
            return {password(prompt, title), false, false};
        passwordPrompts << prompt;
        if (onPassword)
            onPassword(prompt);
        return runPasswordAnswers.dequeue();
    }
    QString password(const QString &prompt, const QString &) override {
        passwordPrompts << prompt;
        if (onPassword)
            onPassword(prompt);
        return passwordAnswers.isEmpty() ? QString() : passwordAnswers.dequeue();
    }
    QStringList openFileNames(const QString &, const QString &, const QString &) override {
        return openAnswers.isEmpty() ? QStringList() : openAnswers.dequeue();
    }
    QString saveFileName(const QString &, const QString &, const QString &folder) override {
        saveFolders << folder;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.dequeue();
    }
    QString existingFolder(const QString &, const QString &) override {
        return folderAnswers.isEmpty() ? QString() : folderAnswers.dequeue();
    }
};
