#pragma once

#include "base/settingsstore.h"
#include "conversion/conversionsettings.h"
#include "conversion/converterpaths.h"
#include "conversion/jobconversions.h"
#include "conversion/textcache.h"
#include "engine/ui/extractionhost.h"
#include "filelist/ui/filelisthost.h"
#include "help/ui/helphost.h"
#include "results/ui/resultshost.h"

#include <QCursor>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ConversionService;
class OcrOption;
class PreviewCommand;
class ProgressModel;
class Prompts;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStringListModel;
class QTableView;
class QTimer;
class QVBoxLayout;
class ResultTable;
class RunControl;
class SourceFileList;
class SourceListView;

// The main window: the source list and preview on the left with the extraction options, the
// results on the right. It composes the features: each feature's commands see it through the
// narrow interface they need. Controls carry the object names people and scripts know them by.
class MainWindow final : public QMainWindow,
                         public FileListHost,
                         public ResultsHost,
                         public HelpHost,
                         public ExtractionHost {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    explicit MainWindow(Prompts &prompts, QWidget *parent = nullptr);
    ~MainWindow() override;

    Prompts &prompts() override { return m_prompts; }
    SettingsStore &settings() override { return m_settings; }
    SourceFileList &sources() override { return *m_sources; }
    ResultTable &results() override { return *m_results; }
    ProgressModel &progress() override { return *m_progress; }
    QStringListModel &preview() override { return *m_preview; }
    ConverterPaths &converterPaths() { return m_converterPaths; }
    TextCache &textCache() { return m_textCache; }
    RunControl &runs() override { return *m_runs; }
    // What converts for the next run or preview, made afresh when its settings changed.
    ConverterSetup converterSetup() override;

    // True while an extraction run goes on (its final message included).
    bool isRunning() const;
    // Asks the run under way, if any, to stop; its rows so far stay.
    void stopRun();
    // True while a run or a preview is under way.
    bool hasWork() const;
    // Lists files and folders as a drop onto the source list does.
    void addPaths(const QStringList &paths);

    // The hourglass is the busy sign other commands read.
    bool isBusy() const override;
    void setBusy(bool busy) override;
    void setPreviewBusy(bool busy) override;
    void showSaved(const QString &message) override;
    bool isClosing() const override { return m_closing; }
    void whenClosing(std::function<void()> action) override;
    const std::optional<QCursor> &handCursor() const override { return m_handCursor; }

    QPushButton *button(const QString &objectName) const override;
    QWidget &dialogParent() override { return *this; }
    QString containingText() const override;
    QString notContainingText() const override;
    QString lineNumbersText() const override;
    bool asksForPasswords() const override;
    MatchOptions matchOptions() const override;
    bool showsPages() const override;

    OcrOption *ocrOption() const { return m_ocrOption; }
    QTableView *sourceView() const override;
    SourceListView *sourceListView() const override { return m_sourceList; }
    QTableView *resultView() const override { return m_resultList; }

Q_SIGNALS:
    // A run of this window or of one of its dialogs has begun or ended.
    void runningChanged(bool running);
    // A preview has been shown, or cancelled by a later click or by the window's close.
    void previewFinished();
    // The window has closed for good: its runs and previews have ended, the private folder is
    // gone.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectSettings();
    void connectConveniences();
    void installPointerConventions();
    void load();
    void buildConversionOptions(QVBoxLayout *layout);
    // Keeps converted text in the user's cache folder, or stops keeping it.
    void useCacheFolder(bool on);
    // "Clear Cache": every kept text and remembered failure goes, and the window says how much
    // that freed.
    void clearCache();
    QPushButton *makeButton(const QString &name, const QString &caption);
    void showBusy();
    void saveWindowState();
    void restoreWindowState();
    // Closes the modal boxes open over the window, so that the work they hold can end.
    void dismissOpenPrompts();
    // Closes the window once the last run or preview has ended, when a close waits for it.
    void closeWhenIdle();

    Prompts &m_prompts;
    SettingsStore m_settings;
    SourceFileList *m_sources = nullptr;
    ResultTable *m_results = nullptr;
    ProgressModel *m_progress = nullptr;
    QStringListModel *m_preview = nullptr;
    ConverterPaths m_converterPaths;
    TextCache m_textCache;
    KeptConversionService m_service;
    RunControl *m_runs = nullptr;
    PreviewCommand *m_previewCommand = nullptr;
    std::vector<std::function<void()>> m_closingActions;
    bool m_busy = false;
    bool m_followResults = true;
    // Result column widths the user set, per layout (the last column stretches).
    QHash<int, QList<int>> m_userWidths;
    bool m_applyingWidths = false;
    QTimer *m_stateSaver = nullptr;
    // The status bar's counts of the run under way and of the last one.
    int m_runFile = 0;
    int m_runFiles = 0;
    int m_rowsBeforeRun = 0;
    QString m_lastRunSummary;
    bool m_previewBusy = false;
    bool m_closing = false;
    std::optional<QCursor> m_handCursor;
    // Widgets over which the pointer becomes the hand, and those over which it becomes the arrow.
    QSet<QObject *> m_handAreas;
    QSet<QObject *> m_arrowAreas;

    SourceListView *m_sourceList = nullptr;
    QTableView *m_resultList = nullptr;
    QTableView *m_previewList = nullptr;
    QLineEdit *m_containingText = nullptr;
    QLineEdit *m_notContainingText = nullptr;
    QLineEdit *m_lineNumbersText = nullptr;
    QCheckBox *m_passwordPrompt = nullptr;
    QCheckBox *m_sourceColumn = nullptr;
    QCheckBox *m_keepDuplicates = nullptr;
    QCheckBox *m_pageColumn = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QCheckBox *m_wholeWords = nullptr;
    QCheckBox *m_regularExpression = nullptr;
    QCheckBox *m_ignoreAccents = nullptr;
    OcrOption *m_ocrOption = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QProgressBar *m_secondProgressBar = nullptr;
};

// Pixels for a width in twips at the screen's logical dpi.
int pixelsForTwips(int twips, const QWidget *widget);
