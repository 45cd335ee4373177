#pragma once

#include <QString>
#include <QStringList>

class ProgressModel;

// Runs the converter for one conversion and waits for its end while the event loop goes on.
class ConverterRunner {
public:
    virtual ~ConverterRunner() = default;

    // The converter's exit code, or a negative code when it could not be started. A bar, when
    // given, shows the "Please wait.. " feedback for long conversions and gets its caption back.
    virtual int runAndWait(const QString &program, const QStringList &arguments, ProgressModel *bar,
                           const QString &caption, int value, int fileCount) = 0;
    // Ends the conversion under way, if any; its runAndWait returns soon after.
    virtual void cancel() = 0;
};

// The converter as a child process of this one, with an argument list and no shell.
class ProcessRunner final : public ConverterRunner {
public:
    static constexpr int StartFailed = -2147221504;
    static constexpr int PollMilliseconds = 100;

    int runAndWait(const QString &program, const QStringList &arguments, ProgressModel *bar,
                   const QString &caption, int value, int fileCount) override;
    void cancel() override { m_cancelled = true; }

private:
    bool m_cancelled = false;
};
