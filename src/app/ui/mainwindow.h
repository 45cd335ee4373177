#pragma once

#include "base/settingsstore.h"
#include "base/ui/appservices.h"
#include "conversion/conversionsettings.h"
#include "conversion/converterpaths.h"
#include "conversion/jobconversions.h"
#include "conversion/textcache.h"
#include "results/ui/pageview.h"

#include <QCursor>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ConversionPanel;
class ExtractionHost;
class ExtractionPanel;
class FileListHost;
class HelpHost;
class OcrOption;
class PageRenderer;
class PreviewCommand;
class PreviewPanel;
class ProgressModel;
class Prompts;
class QPushButton;
class QSplitter;
class QStringListModel;
class QTableView;
class QTimer;
class ResultOptionsPanel;
class ResultTable;
class ResultsHost;
class ResultsPanel;
class RunBar;
class RunControl;
class SourceFileList;
class SourceListPanel;
class SourceListView;

// The main window: the source list and how to extract on the left, the results on the right,
// the run's progress along the bottom. Each feature's panel builds and owns its controls; the
// window places the panels, gives them its services, and keeps the keys, the tooltips, the
// status bar and the closing. Controls carry the object names people and scripts know them by.
class MainWindow final : public QMainWindow, public AppServices {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    explicit MainWindow(Prompts &prompts, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The services every feature gets.
    Prompts &prompts() override { return m_prompts; }
    SettingsStore &settings() override { return m_settings; }
    QWidget &dialogParent() override { return *this; }
    // The hourglass is the busy sign other commands read.
    bool isBusy() const override;
    void setBusy(bool busy) override;
    void setPreviewBusy(bool busy) override;
    void showSaved(const QString &message) override;
    bool isClosing() const override { return m_closing; }
    void whenClosing(std::function<void()> action) override;
    const std::optional<QCursor> &handCursor() const override { return m_handCursor; }
    ConverterSetup converterSetup() override;

    SourceFileList &sources() { return *m_sources; }
    ResultTable &results() { return *m_results; }
    ProgressModel &progress() { return *m_progress; }
    QStringListModel &preview();
    ConverterPaths &converterPaths() { return m_converterPaths; }
    TextCache &textCache() { return m_textCache; }
    RunControl &runs() { return *m_runs; }

    // True while an extraction run goes on (its final message included).
    bool isRunning() const;
    // Asks the run under way, if any, to stop; its rows so far stay.
    void stopRun();
    // True while a run or a preview is under way.
    bool hasWork() const;
    // Lists files and folders as a drop onto the source list does.
    void addPaths(const QStringList &paths);

    // A push button by its object name, for scripts and tests that know the buttons by name.
    QPushButton *button(const QString &objectName) const;
    OcrOption *ocrOption() const;
    QTableView *sourceView() const;
    SourceListView *sourceListView() const;
    QTableView *resultView() const;
    // The page beside the results: hidden until a row's page is asked for.
    PageView *pageView() const { return m_pageView; }
    // Shows the page of a 0-based result row with its text highlighted: its own PDF, its page
    // (the first when not known), matched as the last run matched.
    void showPageOf(int row);
    // Shows the first page of a PDF, nothing highlighted.
    void showPageOfFile(const QString &pdf);
    void closePage();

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
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanels();
    void placePanels();
    void setTabOrder();
    void connectConveniences();
    void connectStatusBar();
    void installPointerConventions();
    void load();
    // Keeps converted text in the user's cache folder, or stops keeping it.
    void useCacheFolder(bool on);
    // "Clear Cache": every kept text and remembered failure goes, and the window says how much
    // that freed.
    void clearCache();
    void showBusy();
    void saveWindowState();
    void restoreWindowState();
    // Brings the window within the screen's free area, no smaller than it may be.
    void fitToScreen();
    // Closes the modal boxes open over the window, so that the work they hold can end.
    void dismissOpenPrompts();
    // Closes the window once the last run or preview has ended, when a close waits for it.
    void closeWhenIdle();
    // Shows a page in the page view, converted as the settings say, and gives it the focus.
    void showPageTarget(PageTarget target);

    Prompts &m_prompts;
    SettingsStore m_settings;
    SourceFileList *m_sources = nullptr;
    ResultTable *m_results = nullptr;
    ProgressModel *m_progress = nullptr;
    ConverterPaths m_converterPaths;
    TextCache m_textCache;
    KeptConversionService m_service;
    // Draws the pages the page view shows, in a worker of its own; goes before the private folder.
    std::unique_ptr<PageRenderer> m_pageRenderer;
    PageView *m_pageView = nullptr;
    // The results and the page beside them.
    QSplitter *m_resultSides = nullptr;
    RunControl *m_runs = nullptr;
    PreviewCommand *m_previewCommand = nullptr;
    std::vector<std::function<void()>> m_closingActions;
    bool m_busy = false;
    bool m_previewBusy = false;
    bool m_closing = false;
    bool m_followResults = true;
    bool m_shownOnce = false;
    // Result column widths the user set, per layout (the last column stretches).
    QHash<int, QList<int>> m_userWidths;
    bool m_applyingWidths = false;
    QTimer *m_stateSaver = nullptr;
    // The status bar's counts of the run under way and of the last one.
    int m_runFile = 0;
    int m_runFiles = 0;
    int m_rowsBeforeRun = 0;
    QString m_lastRunSummary;
    std::optional<QCursor> m_handCursor;
    // Widgets over which the pointer becomes the hand, and those over which it becomes the arrow.
    QSet<QObject *> m_handAreas;
    QSet<QObject *> m_arrowAreas;

    // The features' panels, and what their commands work with.
    SourceListPanel *m_sourcePanel = nullptr;
    PreviewPanel *m_previewPanel = nullptr;
    ExtractionPanel *m_extractionPanel = nullptr;
    ResultOptionsPanel *m_resultOptions = nullptr;
    ConversionPanel *m_conversionPanel = nullptr;
    ResultsPanel *m_resultsPanel = nullptr;
    RunBar *m_runBar = nullptr;
    QSplitter *m_sides = nullptr;
    std::unique_ptr<FileListHost> m_fileListHost;
    std::unique_ptr<HelpHost> m_helpHost;
    std::unique_ptr<ExtractionHost> m_extractionHost;
    std::unique_ptr<ResultsHost> m_resultsHost;
};

// Pixels for a width in twips at the screen's logical dpi.
int pixelsForTwips(int twips, const QWidget *widget);
