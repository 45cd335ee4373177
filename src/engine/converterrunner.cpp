/*
 * Runs a converter as a child process, with its three standard streams tied to the null device,
 * and waits for it in a local event loop so the program keeps handling events. A timer ticking
 * every PollMilliseconds checks the flag that cancel() sets and advances the bar's poll feedback.
 * The loop quits when the process finishes or fails to start.
 */
#include "engine/converterrunner.h"

#include "engine/progressmodel.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

int ProcessRunner::runAndWait(const QString &program, const QStringList &arguments,
                              ProgressModel *bar, const QString &caption, int value,
                              int fileCount) {
    // Cleared here so that a cancel left over from an earlier run does not kill this one.
    m_cancelled = false;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });

    // The wait ends with the process; the 100 ms ticks only pace the progress feedback.
    int polls = 0;
    QTimer ticker;
    ticker.setInterval(PollMilliseconds);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        if (m_cancelled) {
            process.kill();
            return;
        }
        if (bar)
            bar->showPoll(++polls, caption, value, fileCount);
    });

    process.start();
    if (!process.waitForStarted(-1))
        return StartFailed + int(process.error());
    ticker.start();
    // The loop is skipped once the process has already ended, since nothing would be left to quit
    // it.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    ticker.stop();
    if (bar)
        bar->setCaption(caption.isEmpty() ? ProgressModel::restingCaption() : caption);
    // A crash, or a kill from cancel, gives -1 instead of an exit code.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
