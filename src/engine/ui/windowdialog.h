#pragma once

#include <QDialog>

#include <functional>

class ExtractionHost;
class QPushButton;

// A dialog of the main window whose runs read the window's lists. Closing it only hides it, so
// its inputs stay for the next opening; once the main window closes, it closes for good.
class WindowDialog : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowDialog)

protected:
    // form: the name its error reports give it.
    WindowDialog(ExtractionHost &host, QString form);

    // The error-report location of one of its procedures.
    QString location(const QString &procedure) const;
    // A button that Enter does not press by itself; the dialog's run button is its default, so
    // Enter anywhere else starts the run.
    static QPushButton *makeButton(const QString &name, const QString &caption);
    // The hourglass over this dialog while its run works.
    void setBusy(bool busy);
    // The "Start Extracting" button: the dialog's default, disabled while any run goes on.
    void connectStartButton(QPushButton *start, std::function<void()> startRun);

    void closeEvent(QCloseEvent *event) override;

    ExtractionHost &m_host;

private:
    QString m_form;
};
