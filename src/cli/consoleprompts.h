#pragma once

#include "base/prompts.h"

#include <QTextStream>

#include <functional>

// Prompts for a script: messages go to stderr, questions are answered No, and every password
// prompt gets the one password given on the command line.
class ConsolePrompts final : public Prompts {
public:
    explicit ConsolePrompts(QTextStream &err) : m_err(err) {}

    void setPassword(const QString &password) { m_password = password; }
    // Called before a message or report is written, e.g. to clear a progress line first.
    void setBeforeWrite(std::function<void()> beforeWrite) {
        m_beforeWrite = std::move(beforeWrite);
    }

    void message(const QString &text) override;
    bool question(const QString &text) override;
    void errorReport(const QString &text) override;
    // One line naming what failed, "tessaline-cli: cannot write the file ...: ...", without the
    // window's report of where in the program it happened.
    void stepFailed(const QString &description, const QString &location, int line) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &preset) override;
    QString password(const QString &prompt, const QString &title) override;
    QStringList openFileNames(const QString &, const QString &, const QString &) override {
        return {};
    }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString existingFolder(const QString &, const QString &) override { return {}; }

private:
    QTextStream &m_err;
    QString m_password;
    std::function<void()> m_beforeWrite;
};
