#pragma once

#include "app/ui/mainwindow.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QtTest>

// Waits until the window's run, if one goes on, has ended (its final message included).
inline bool waitForRunEnd(MainWindow &window, int timeoutMs = 60000) {
    if (!window.isRunning())
        return true;
    QSignalSpy ended(&window, &MainWindow::runningChanged);
    while (window.isRunning()) {
        if (!ended.wait(timeoutMs))
            return false;
    }
    return true;
}

// Clicks a button of the window (or of one of its dialogs) and waits for the run it starts.
inline bool clickAndWait(MainWindow &window, QAbstractButton *button) {
    QTest::mouseClick(button, Qt::LeftButton);
    return waitForRunEnd(window);
}
