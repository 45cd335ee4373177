#pragma once

#include <QWidget>

#include <functional>

class ProgressModel;
class QObject;
class QProgressBar;
class QPushButton;
class RunControl;

// The run's progress and its Stop button, in a bar along the bottom of the window that nothing
// scrolls away: the file bar, Stop, and the bar of the file's pages.
class RunBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunBar)

public:
    RunBar(RunControl &runs, ProgressModel &progress, QWidget *parent = nullptr);

    QProgressBar *progressBar() const { return m_progressBar; }
    QProgressBar *secondProgressBar() const { return m_secondProgressBar; }
    QPushButton *stopButton() const { return m_stop; }

private:
    QProgressBar *m_progressBar = nullptr;
    QProgressBar *m_secondProgressBar = nullptr;
    QPushButton *m_stop = nullptr;
};

// What shows a run's progress in a widget, at most twenty times a second while a run goes: over
// texts already converted, files follow each other faster than a screen shows them. The first
// change and the last are shown at once.
std::function<void()> throttledWhileRunning(RunControl &runs, QObject *widget,
                                            std::function<void()> show);
