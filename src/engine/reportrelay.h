#pragma once

#include "base/prompts.h"

#include <functional>
#include <utility>

// The prompts a job's own statements report through: an error report is passed on to report, so
// the job's owner shows it; a job asks nothing else through here.
class ReportRelay final : public Prompts {
public:
    explicit ReportRelay(std::function<void(const QString &text)> report)
        : m_report(std::move(report)) {}

    void errorReport(const QString &text) override { m_report(text); }
    void message(const QString &) override {}
    bool question(const QString &) override { return false; }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override {
        return std::nullopt;
    }
    QString password(const QString &, const QString &) override { return {}; }
    QStringList openFileNames(const QString &, const QString &, const QString &) override {
        return {};
    }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString existingFolder(const QString &, const QString &) override { return {}; }

private:
    std::function<void(const QString &text)> m_report;
};
