#pragma once

#include <QDialog>

class MainWindow;
class QPushButton;

// A dialog of the main window whose runs read the window's lists. Closing it only hides it, so
// its inputs stay for the next opening; once the main window closes, it closes for good.
class WindowDialog : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowDialog)

protected:
    // form: the name its error reports give it ("Form2", "Form3").
    WindowDialog(MainWindow &window, QString form);

    // The error-report location of one of its procedures.
    QString location(const QString &procedure) const;
    // A button that Enter does not press by itself.
    static QPushButton *makeButton(const QString &name, const QString &caption);

    void closeEvent(QCloseEvent *event) override;

    MainWindow &m_window;

private:
    QString m_form;
};
