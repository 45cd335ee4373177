#pragma once

#include "base/prompts.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

// The prompts as Qt dialogs, owned by a parent window.
class QtPrompts final : public Prompts {
public:
    explicit QtPrompts(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void message(const QString &text) override;
    bool question(const QString &text) override;
    void errorReport(const QString &text) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &preset) override;
    QString password(const QString &prompt, const QString &title) override;
    PasswordAnswer runPassword(const QString &prompt, const QString &title) override;
    QStringList openFileNames(const QString &title, const QString &filters,
                              const QString &folder) override;
    QString saveFileName(const QString &title, const QString &filters,
                         const QString &folder) override;
    QString existingFolder(const QString &title, const QString &initialFolder) override;

private:
    QPointer<QWidget> m_parent;
    // Where the last run password prompt was left, for the next one; invalid before the first.
    QRect m_passwordPlace;
};
