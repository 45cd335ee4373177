#pragma once

#include "app/settingsstore.h"
#include "engine/conversionjob.h"
#include "engine/conversionservice.h"
#include "engine/converterinstallation.h"
#include "engine/converterrunner.h"
#include "engine/extractionrun.h"
#include "engine/textcache.h"

#include <QCursor>
#include <QMainWindow>

#include <QSet>
#include <memory>

#include <optional>

class QCheckBox;
class QVBoxLayout;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStringListModel;
class QTableView;
class ProgressModel;
class Prompts;
class ResultTable;
class SourceFileList;
class SourceListView;

// The main window: the source list and preview on the left with the extraction options, the
// results on the right. Commands live beside their subsystems and are wired in here; controls
// carry the names the commands know them by (objectName "PushButton13", "Text1", ...).
class MainWindow final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    explicit MainWindow(Prompts &prompts, QWidget *parent = nullptr);
    ~MainWindow() override;

    Prompts &prompts() { return m_prompts; }
    SettingsStore &settings() { return m_settings; }
    SourceFileList &sources() { return *m_sources; }
    ResultTable &results() { return *m_results; }
    ProgressModel &progress() { return *m_progress; }
    QStringListModel &preview() { return *m_preview; }
    ConverterInstallation &converter() { return m_converter; }
    ConversionJob &conversion() { return m_conversion; }
    // Shared by the four extraction commands of this window.
    bool &runInProgress() { return m_runInProgress; }
    // The environment of a run over this window's lists, reading its option boxes live.
    RunEnvironment runEnvironment();
    // Asks the run under way, if any, to stop; its rows so far stay.
    void stopRun();
    bool isRunning() const { return m_runsGoing > 0; }
    TextCache &textCache() { return m_textCache; }

    // The hourglass is the busy sign other commands read.
    bool isBusy() const;
    void setBusy(bool busy);
    // Set once the window has been asked to close; hidden dialogs then close for good.
    bool isClosing() const { return m_closing; }
    // The pointer shown over push buttons, when "HAND-M.CUR" beside the program could be read.
    const std::optional<QCursor> &handCursor() const { return m_handCursor; }

    QPushButton *button(const QString &name) const;
    QLineEdit *text1() const { return m_text1; }
    QLineEdit *text2() const { return m_text2; }
    QLineEdit *text5() const { return m_text5; }
    QCheckBox *check1() const { return m_check1; }
    QCheckBox *check15() const { return m_check15; }
    QCheckBox *check2() const { return m_check2; }
    QTableView *sourceView() const;
    SourceListView *sourceListView() const { return m_listView1; }
    QTableView *resultView() const { return m_listView2; }
    QTableView *previewView() const { return m_listView3; }
    QProgressBar *progressBar1() const { return m_progressBar1; }
    QProgressBar *progressBar2() const { return m_progressBar2; }

Q_SIGNALS:
    // Emitted when the window is asked to close, before the converter copy goes.
    void closing();
    // Emitted when a run of this window or of one of its dialogs begins or ends.
    void runningChanged(bool running);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectSettings();
    void installPointerConventions();
    void formLoad();
    // Makes the conversion service the settings ask for, unless a run is using the present one.
    void prepareConversions();
    void buildConversionOptions(QVBoxLayout *layout);
    QPushButton *makeButton(const QString &name, const QString &caption);

    Prompts &m_prompts;
    SettingsStore m_settings;
    SourceFileList *m_sources = nullptr;
    ResultTable *m_results = nullptr;
    ProgressModel *m_progress = nullptr;
    QStringListModel *m_preview = nullptr;
    ConverterInstallation m_converter;
    ProcessRunner m_runner;
    ConversionJob m_conversion{m_converter, m_runner};
    std::unique_ptr<ConversionService> m_service;
    QString m_serviceKind; // what m_service was made for: converter, jobs, time limit
    TextCache m_textCache;
    int m_runsGoing = 0;
    bool m_stopRequested = false;
    bool m_runInProgress = false;
    bool m_closing = false;
    std::optional<QCursor> m_handCursor;
    // Widgets over which the pointer becomes the hand, and those over which it becomes the arrow.
    QSet<QObject *> m_handAreas;
    QSet<QObject *> m_arrowAreas;

    SourceListView *m_listView1 = nullptr;
    QTableView *m_listView2 = nullptr;
    QTableView *m_listView3 = nullptr;
    QLineEdit *m_text1 = nullptr;
    QLineEdit *m_text2 = nullptr;
    QLineEdit *m_text5 = nullptr;
    QCheckBox *m_check1 = nullptr;
    QCheckBox *m_check15 = nullptr;
    QCheckBox *m_check2 = nullptr;
    QProgressBar *m_progressBar1 = nullptr;
    QProgressBar *m_progressBar2 = nullptr;
};

// A "Stop" button for the runs over this window's lists, enabled only while one goes on.
QPushButton *makeStopButton(MainWindow &window);

// Pixels for a width in twips at the screen's logical dpi.
int pixelsForTwips(int twips, const QWidget *widget);
