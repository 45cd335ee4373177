#include "app/ui/mainwindow.h"

#include "app/ui/foldcolumn.h"
#include "base/applicationtitle.h"
#include "base/errorreport.h"
#include "base/filepaths.h"
#include "base/legacynames.h"
#include "base/prompts.h"
#include "conversion/conversionservice.h"
#include "conversion/converterchoice.h"
#include "conversion/pagerenderer.h"
#include "conversion/workerpool.h"
#include "engine/progressmodel.h"
#include "engine/runcontrol.h"
#include "engine/ui/conversionpanel.h"
#include "engine/ui/dialogpointer.h"
#include "engine/ui/extractcommands.h"
#include "engine/ui/extractionhost.h"
#include "engine/ui/extractionpanel.h"
#include "engine/ui/ocroption.h"
#include "engine/ui/resultoptionspanel.h"
#include "engine/ui/runbar.h"
#include "filelist/sourcefilelist.h"
#include "filelist/ui/filelisthost.h"
#include "filelist/ui/foldercommands.h"
#include "filelist/ui/sourcelistcommands.h"
#include "filelist/ui/sourcelistpanel.h"
#include "filelist/ui/sourcelistview.h"
#include "help/ui/helpcommands.h"
#include "help/ui/helphost.h"
#include "help/ui/samplecommands.h"
#include "results/resulttable.h"
#include "results/ui/exportcommands.h"
#include "results/ui/pageview.h"
#include "results/ui/previewcommand.h"
#include "results/ui/previewpanel.h"
#include "results/ui/resultlistcommands.h"
#include "results/ui/resultshost.h"
#include "results/ui/resultspanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStringListModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

int pixelsForTwips(int twips, const QWidget *widget) {
    const int dpi = widget ? widget->logicalDpiX() : 96;
    return twips * dpi / 1440;
}

MainWindow::MainWindow(Prompts &prompts, QWidget *parent)
    : QMainWindow(parent), m_prompts(prompts), m_sources(new SourceFileList(this)),
      m_results(new ResultTable(this)), m_progress(new ProgressModel(this)) {
    RunControl::Sources runSources;
    runSources.settings = [this] {
        return RunSettings{m_sources->paths(), m_resultOptions->asksForPasswords(),
                           m_resultOptions->showsSources(), m_resultOptions->keepsDuplicates(),
                           m_resultOptions->showsPages()};
    };
    runSources.converter = [this] { return converterSetup(); };
    m_runs = new RunControl(std::move(runSources), m_prompts, *m_results, *m_progress, this);
    connect(m_runs, &RunControl::runningChanged, this, [this](bool running) {
        Q_EMIT runningChanged(running);
        if (!running)
            closeWhenIdle();
    });

    // The window's state is written shortly after it changes, as every setting is.
    m_stateSaver = new QTimer(this);
    m_stateSaver->setSingleShot(true);
    m_stateSaver->setInterval(300);
    connect(m_stateSaver, &QTimer::timeout, this, &MainWindow::saveWindowState);

    buildPanels();
    placePanels();
    setTabOrder();
    connectConveniences();
    connectStatusBar();

    m_fileListHost = std::make_unique<FileListHost>(
        *this, *m_sources, *m_sourcePanel, [this] { return m_extractionPanel->matchOptions(); });
    m_helpHost =
        std::make_unique<HelpHost>(*this, *m_sources,
                                   HelpHost::Buttons{m_extractionPanel->helpButton(),
                                                     m_extractionPanel->lineNumbersHelpButton(),
                                                     m_extractionPanel->betweenHelpButton(),
                                                     m_extractionPanel->textSetHelpButton(),
                                                     m_sourcePanel->loadSamplesButton()});
    m_extractionHost =
        std::make_unique<ExtractionHost>(*this, *m_runs, *m_extractionPanel, resultView());
    m_resultsHost = std::make_unique<ResultsHost>(
        *this, ResultsHost::Parts{*m_results, *m_resultsPanel, *m_progress, *m_sources,
                                  *m_sourcePanel, *m_previewPanel, *m_resultOptions});
    connectSourceListCommands(*m_fileListHost);
    connectFolderCommands(*m_fileListHost);
    connectSampleCommands(*m_helpHost);
    connectExtractionCommands(*m_extractionHost);
    connectHelpCommands(*m_helpHost);
    connectResultListCommands(*m_resultsHost, [this](int row) { showPageOf(row); });
    connectExportCommands(*m_resultsHost);
    m_previewCommand = new PreviewCommand(*m_resultsHost, this);
    connect(m_previewCommand, &PreviewCommand::idle, this, [this] {
        Q_EMIT previewFinished();
        closeWhenIdle();
    });
    installPointerConventions();
    load();
}

MainWindow::~MainWindow() {
    // Runs, previews and pages go before what they convert with.
    delete m_previewCommand;
    delete m_runs;
    delete m_pageView;
    m_pageRenderer.reset();
}

QPushButton *MainWindow::button(const QString &name) const {
    return findChild<QPushButton *>(name);
}

QStringListModel &MainWindow::preview() {
    return m_previewPanel->model();
}

OcrOption *MainWindow::ocrOption() const {
    return m_conversionPanel->ocrOption();
}

QTableView *MainWindow::sourceView() const {
    return m_sourcePanel->view();
}

SourceListView *MainWindow::sourceListView() const {
    return m_sourcePanel->view();
}

QTableView *MainWindow::resultView() const {
    return m_resultsPanel->view();
}

void MainWindow::buildPanels() {
    m_sourcePanel = new SourceListPanel(*m_sources);
    m_previewPanel = new PreviewPanel;
    m_extractionPanel = new ExtractionPanel(m_settings);
    m_resultOptions = new ResultOptionsPanel(m_settings);
    m_conversionPanel =
        new ConversionPanel(m_settings, findOcrLanguages(WorkerPool::installedWorker()));
    connect(m_conversionPanel, &ConversionPanel::keepTextChanged, this,
            &MainWindow::useCacheFolder);
    connect(m_conversionPanel, &ConversionPanel::clearCacheRequested, this,
            &MainWindow::clearCache);
    useCacheFolder(m_conversionPanel->keepsText());
    m_resultsPanel = new ResultsPanel(*m_results);
    m_resultsPanel->setHighlights([this] { return m_runs->highlights(); });
    m_runBar = new RunBar(*m_runs, *m_progress);
    // Opened rows would mix with a run's.
    connect(m_runs, &RunControl::runningChanged, m_resultsPanel->openButton(),
            [this](bool running) { m_resultsPanel->openButton()->setEnabled(!running); });

    m_pageRenderer = std::make_unique<PageRenderer>(
        PageRenderer::makePageService(storedConversionSettings(m_settings)), m_converterPaths);
    m_pageView = new PageView(*m_pageRenderer);
    m_pageView->hide();
    connect(m_pageView, &PageView::closed, this, &MainWindow::closePage);
    // The previewed file's first page, from the preview's menu.
    QTableView *previewList = m_previewPanel->view();
    previewList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(previewList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QString pdf = m_previewPanel->shownPath();
        if (pdf.isEmpty())
            return;
        auto *menu = new QMenu(m_previewPanel->view());
        menu->setObjectName(QStringLiteral("PreviewMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(QStringLiteral("Show Page"), this, [this, pdf] { showPageOfFile(pdf); });
        menu->popup(m_previewPanel->view()->viewport()->mapToGlobal(pos));
    });

    // A preview of a file that is no longer listed goes when the list is emptied.
    connect(m_sources, &QAbstractItemModel::modelReset, this, [this] {
        if (m_sources->count() == 0)
            m_previewPanel->show(QString(), {});
    });
}

void MainWindow::placePanels() {
    auto *central = new QWidget;
    central->setObjectName(ObjectNames::MainForm);
    setCentralWidget(central);

    // Left, top to bottom as the work goes: the files, how to extract, what the rows show.
    // Right: the results, the preview of a file, how files are converted. Groups fold to their
    // titles when the window is too short for them, so nothing scrolls; the run's progress and
    // Stop stay in sight along the bottom.
    auto *left = new FoldColumn(QStringLiteral("LeftSide"));
    left->addStretch(m_sourcePanel, 1);
    left->addGroup(m_extractionPanel);
    left->addGroup(m_resultOptions);
    auto *right = new FoldColumn(QStringLiteral("RightSide"));
    right->addStretch(m_resultsPanel, 4);
    right->addGroup(m_previewPanel, 1);
    right->addGroup(m_conversionPanel);

    m_sides = new QSplitter(Qt::Horizontal);
    m_sides->setObjectName(QStringLiteral("Sides"));
    m_sides->setChildrenCollapsible(false);
    // The page of a row shows beside the results when asked for.
    m_resultSides = new QSplitter(Qt::Horizontal);
    m_resultSides->setObjectName(QStringLiteral("ResultSides"));
    m_resultSides->setChildrenCollapsible(false);
    m_resultSides->addWidget(right);
    m_resultSides->addWidget(m_pageView);
    m_resultSides->setStretchFactor(0, 1);
    m_resultSides->setStretchFactor(1, 1);
    m_sides->addWidget(left);
    m_sides->addWidget(m_resultSides);
    // Extra width goes to the results.
    m_sides->setStretchFactor(0, 0);
    m_sides->setStretchFactor(1, 1);
    connect(m_sides, &QSplitter::splitterMoved, this, [this] { m_stateSaver->start(); });
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->setSpacing(6);
    layout->addWidget(m_sides, 1);
    layout->addWidget(m_runBar);

    // Column widths follow the result table's layout; widths the user set are kept for their
    // layout, across runs.
    const auto applyResultWidths = [this] {
        m_applyingWidths = true;
        const QList<int> kept = m_userWidths.value(int(m_results->layout()));
        for (int c = 0; c < m_results->columnCount(); ++c)
            resultView()->setColumnWidth(
                c,
                c < kept.size() ? kept[c] : pixelsForTwips(m_results->column(c).widthTwips, this));
        m_applyingWidths = false;
    };
    // While the table resets for a layout, the header's own resizing is not the user's.
    connect(m_results, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_applyingWidths = true; });
    connect(m_results, &QAbstractItemModel::modelReset, this, applyResultWidths);
    connect(resultView()->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (m_applyingWidths || section >= m_results->columnCount() - 1)
                    return;
                QList<int> &kept = m_userWidths[int(m_results->layout())];
                while (kept.size() <= section)
                    kept << resultView()->columnWidth(int(kept.size()));
                kept[section] = size;
                m_stateSaver->start();
            });
    applyResultWidths();
    // Wide enough that the results show whole beside the options; a small screen (or a large
    // scale) gets a window that fits it.
    resize(pixelsForTwips(17700, this), pixelsForTwips(10500, this));
    if (const QScreen *shown = screen())
        resize(size().boundedTo(shown->availableGeometry().size() * 19 / 20));
    const int leftWidth = left->minimumSizeHint().width() + 12;
    m_sides->setSizes({leftWidth, std::max(1, width() - leftWidth)});
}

// Tab follows the work from top to bottom: the list and its commands, how to extract (each
// command before its text), how the results are kept, then the results and theirs.
void MainWindow::setTabOrder() {
    QList<QWidget *> order = m_sourcePanel->tabOrder();
    order << m_previewPanel->foldButton() << m_previewPanel->view();
    order << m_extractionPanel->tabOrder() << m_resultOptions->tabOrder()
          << m_conversionPanel->tabOrder();
    order << m_runBar->stopButton();
    order << m_resultsPanel->tabOrder();
    order.removeAll(nullptr);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// What people expect of a window beyond its commands: every button says what it does, the
// commands people use most have keys, and the results follow new rows.
void MainWindow::connectConveniences() {
    SourceListPanel &list = *m_sourcePanel;
    ExtractionPanel &modes = *m_extractionPanel;
    ResultsPanel &results = *m_resultsPanel;
    const std::pair<QPushButton *, const char *> tips[] = {
        {list.addFilesButton(), "Choose PDF files to add to the list."},
        {list.addFolderButton(),
         "Add every file with an extension you type, in a folder and all its sub-folders."},
        {list.clearButton(), "Remove every file from the list of PDF files."},
        {list.loadSamplesButton(), "Add the sample PDFs that come with Tessaline."},
        {list.removeContainingButton(), "Remove the listed files whose path holds a text."},
        {list.removeNotContainingButton(),
         "Remove the listed files whose path does not hold a text."},
        {modes.allLinesButton(), "Extract every line of every listed file."},
        {modes.helpButton(), "How Tessaline works."},
        {modes.containingButton(), "Extract the lines that hold the text beside it."},
        {modes.notContainingButton(), "Extract the lines that do not hold the text beside it."},
        {modes.lineNumbersButton(), "Extract the lines with the numbers beside it (1,5,7)."},
        {modes.lineNumbersHelpButton(), "How to extract lines by number."},
        {modes.betweenButton(), "Extract every piece between a start text and an end text."},
        {modes.betweenHelpButton(), "How to extract between two texts."},
        {modes.textSetButton(), "Extract the lines that hold any text of a set."},
        {modes.textSetHelpButton(), "How to extract with a set of texts."},
        {results.saveSpacedButton(), "Save the results as a text file with aligned columns."},
        {results.saveCommaButton(), "Save the first cell of each result, comma-delimited."},
        {results.clearButton(), "Remove every row from the results."},
        {results.copyButton(), "Copy the results to the clipboard, TAB-separated."},
        {results.openButton(),
         "Add the rows of a results file written by tessaline-cli --jsonl to the results."},
    };
    for (const auto &[pushButton, tip] : tips) {
        if (pushButton->toolTip().isEmpty())
            pushButton->setToolTip(QString::fromLatin1(tip));
    }

    // Standard keys for the commands people use most; each does what its button does, and only
    // when the button may be pressed.
    const std::pair<QKeySequence, QPushButton *> keys[] = {
        {QKeySequence::Open, list.addFilesButton()},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), list.addFolderButton()},
        {QKeySequence::Save, results.saveSpacedButton()},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), results.saveCommaButton()},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), results.copyButton()},
        {QKeySequence(Qt::Key_F5), modes.allLinesButton()},
        {QKeySequence::HelpContents, modes.helpButton()},
        {QKeySequence(Qt::Key_Escape), m_runBar->stopButton()},
    };
    const auto pressWith = [this](const QKeySequence &key, QPushButton *pushButton) {
        auto *shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, pushButton, [this, key, pushButton] {
            if (pushButton->isEnabled())
                pushButton->click();
            // Escape with no run to stop closes the page (the page itself takes it first).
            else if (key == QKeySequence(Qt::Key_Escape) && m_pageView->isVisible())
                closePage();
        });
        pushButton->setToolTip(pushButton->toolTip() + QStringLiteral(" (") +
                               key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
    };
    for (const auto &[key, pushButton] : keys)
        pressWith(key, pushButton);
    // Alt and a letter press the commands, as mnemonics do (the captions keep their text).
    const std::pair<char, QPushButton *> letters[] = {
        {'A', list.addFilesButton()},     {'F', list.addFolderButton()},
        {'L', list.loadSamplesButton()},  {'E', modes.allLinesButton()},
        {'C', modes.containingButton()},  {'N', modes.notContainingButton()},
        {'B', modes.lineNumbersButton()}, {'X', modes.betweenButton()},
        {'T', modes.textSetButton()},     {'S', results.saveSpacedButton()},
        {'D', results.saveCommaButton()}, {'P', results.copyButton()},
        {'R', results.clearButton()},     {'H', modes.helpButton()},
    };
    for (const auto &[letter, pushButton] : letters)
        pressWith(QKeySequence(Qt::ALT | Qt::Key(letter)), pushButton);
    auto *quit = new QShortcut(QKeySequence::Quit, this);
    connect(quit, &QShortcut::activated, this, &QWidget::close);

    // The results follow new rows while the view is at their end; a user who scrolled away is
    // left where they are.
    connect(m_results, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        const QScrollBar *bar = resultView()->verticalScrollBar();
        m_followResults = bar->value() == bar->maximum();
    });
    connect(m_results, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_followResults)
            resultView()->scrollToBottom();
    });
}

// The status bar counts the listed files and the rows, and follows a run file by file.
void MainWindow::connectStatusBar() {
    auto *status = new QLabel;
    status->setObjectName(QStringLiteral("StatusCounts"));
    statusBar()->addWidget(status, 1);
    const auto showCounts = [this, status] {
        QString text = QStringLiteral("%1 file(s) listed, %2 row(s) in the results")
                           .arg(m_sources->count())
                           .arg(m_results->count());
        if (m_runs->isRunning() && m_runFile > 0)
            text += QStringLiteral(" | file %1 of %2, %3 row(s) so far")
                        .arg(m_runFile)
                        .arg(m_runFiles)
                        .arg(m_results->count() - m_rowsBeforeRun);
        else if (!m_lastRunSummary.isEmpty())
            text += QStringLiteral(" | ") + m_lastRunSummary;
        status->setText(text);
    };
    const auto countsChanged = throttledWhileRunning(*m_runs, status, showCounts);
    for (QAbstractItemModel *model :
         std::initializer_list<QAbstractItemModel *>{m_sources, m_results}) {
        connect(model, &QAbstractItemModel::rowsInserted, status, countsChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, status, countsChanged);
        connect(model, &QAbstractItemModel::modelReset, status, countsChanged);
    }
    connect(m_runs, &RunControl::fileBegun, status, [this, countsChanged](int position, int count) {
        m_runFile = position;
        m_runFiles = count;
        countsChanged();
    });
    // A run refused before it read a file (an input missing, no files) leaves the summary of
    // the last run that did.
    auto earlierSummary = std::make_shared<QString>();
    connect(m_runs, &RunControl::runningChanged, status,
            [this, showCounts, earlierSummary](bool running) {
                if (running) {
                    m_rowsBeforeRun = m_results->count();
                    m_runFile = 0;
                    *earlierSummary = m_lastRunSummary;
                    m_lastRunSummary.clear();
                } else if (!m_runs->lastRunStarted()) {
                    m_lastRunSummary = *earlierSummary;
                } else {
                    m_lastRunSummary = QStringLiteral("the last run added %1 row(s)")
                                           .arg(std::max(0, m_results->count() - m_rowsBeforeRun));
                }
                showCounts();
            });
    showCounts();
}

// The hand over push buttons, the arrow over the window's background, its frames, lists and
// options; the hourglass of a working command is never replaced.
void MainWindow::installPointerConventions() {
    const QList<QPushButton *> buttons = findChildren<QPushButton *>();
    for (QPushButton *pushButton : buttons) {
        pushButton->installEventFilter(this);
        m_handAreas.insert(pushButton);
    }
    QList<QWidget *> arrowAreas{centralWidget(),
                                m_sides,
                                findChild<QWidget *>(QStringLiteral("LeftSide")),
                                findChild<QWidget *>(QStringLiteral("RightSide")),
                                m_sourcePanel,
                                m_previewPanel,
                                m_extractionPanel,
                                m_resultOptions,
                                m_conversionPanel,
                                m_resultsPanel,
                                m_runBar,
                                m_runBar->progressBar(),
                                m_runBar->secondProgressBar()};
    for (QCheckBox *box : m_resultOptions->findChildren<QCheckBox *>())
        arrowAreas << box;
    for (QTableView *list : {sourceView(), resultView(), m_previewPanel->view()})
        arrowAreas << list << list->viewport();
    for (QWidget *area : std::as_const(arrowAreas)) {
        if (!area)
            continue;
        area->setMouseTracking(true);
        area->installEventFilter(this);
        m_arrowAreas.insert(area);
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Enter || type == QEvent::MouseMove) && !isBusy()) {
        if (m_handAreas.contains(watched)) {
            if (m_handCursor)
                setCursor(*m_handCursor);
            else
                unsetCursor();
        } else if (m_arrowAreas.contains(watched)) {
            // A move over a button inside a frame reaches the frame too; the button decides.
            auto *area = static_cast<QWidget *>(watched);
            QPoint position;
            if (type == QEvent::MouseMove)
                position = static_cast<QMouseEvent *>(event)->position().toPoint();
            else
                position = area->mapFromGlobal(QCursor::pos());
            if (!qobject_cast<QPushButton *>(area->childAt(position)))
                unsetCursor();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::load() {
    Procedure load(m_prompts,
                   ErrorReport::location(ObjectNames::MainForm, ErrorLocations::FormLoad));
    const QDir programFolder(QCoreApplication::applicationDirPath());
    load.step(1, [&] { m_closing = false; });
    // The window keeps Qt's plain look: there is no skin to load.
    load.step(3, [&] {
        const QString path = programFolder.filePath(QStringLiteral("HAND-M.CUR"));
        if (!fileExists(path))
            return;
        // The pointer's hotspot is the one its file names, not the middle of its picture.
        const std::optional<QCursor> hand = pointerFromFile(path);
        if (!hand)
            throw StepError(QStringLiteral("The pointer file ") + path +
                            QStringLiteral(" could not be read."));
        m_handCursor = hand;
    });
    // The list of samples that earlier versions recorded at their first start is not the user's
    // choice, and the samples are now found beside the program each time.
    load.step(4, [&] { m_settings.remove(SettingKeys::Snapshot); });
    load.step(5, [&] { setWindowTitle(productName()); });
    load.step(6, [&] { setWindowIcon(QIcon(QStringLiteral(":/icons/tessaline.png"))); });
    load.step(7, [&] { setApplicationTitle(applicationTitleFor(productName())); });
    load.step(8, [&] {
        sourceView()->setColumnWidth(0, pixelsForTwips(SourceFileList::ColumnWidthTwips, this));
        resultView()->setColumnWidth(0, pixelsForTwips(m_results->column(0).widthTwips, this));
        m_previewPanel->view()->setColumnWidth(0, pixelsForTwips(7700, this));
    });
    load.step(9, [&] {
        m_extractionPanel->load();
        m_resultOptions->load();
    });
    load.step(9, [&] { restoreWindowState(); });
    load.step(10, [&] {
        if (!m_converterPaths.locate())
            throw StepError(m_converterPaths.problem());
    });
}

void MainWindow::useCacheFolder(bool on) {
    ConversionSettings settings = storedConversionSettings(m_settings);
    settings.keepText = on;
    if (!useCacheFolderAsSet(m_textCache, settings))
        m_prompts.message(QStringLiteral("Converted text is not kept between sessions: the "
                                         "folder ") +
                          TextCache::defaultDiskFolder() +
                          QStringLiteral(" is not used, because ") + m_textCache.diskProblem() +
                          QLatin1Char('.'));
}

void MainWindow::clearCache() {
    m_textCache.clear();
    qint64 freed = 0;
    if (m_textCache.usesDisk()) {
        freed = m_textCache.clearDisk();
    } else if (QFileInfo(TextCache::defaultDiskFolder()).isDir()) {
        // What earlier sessions kept goes too when the option is off now.
        TextCache earlier;
        if (earlier.setDiskFolder(TextCache::defaultDiskFolder()))
            freed = earlier.clearDisk();
    }
    m_prompts.message(QStringLiteral("The cache of converted text is cleared: %1 freed.")
                          .arg(QLocale::system().formattedDataSize(freed)));
}

ConverterSetup MainWindow::converterSetup() {
    // Without its private folder, or while the window closes, nothing converts.
    if (!m_converterPaths.hasFolder() || m_closing) {
        ConverterSetup setup;
        setup.paths = &m_converterPaths;
        setup.cache = &m_textCache;
        return setup;
    }
    ConversionSettings settings = storedConversionSettings(m_settings);
    settings.ocrLanguage = m_conversionPanel->ocrOption()->language();
    return makeConverterSetup(settings, m_converterPaths, &m_textCache, &m_service);
}

void MainWindow::saveWindowState() {
    m_settings.save(SettingKeys::WindowGeometry, QString::fromLatin1(saveGeometry().toBase64()));
    m_settings.save(SettingKeys::WindowSplitter,
                    QString::fromLatin1(m_sides->saveState().toBase64()));
    QStringList layouts;
    for (auto kept = m_userWidths.cbegin(); kept != m_userWidths.cend(); ++kept) {
        QStringList widths;
        for (const int width : kept.value())
            widths << QString::number(width);
        layouts << QString::number(kept.key()) + QLatin1Char(':') + widths.join(QLatin1Char(','));
    }
    m_settings.save(SettingKeys::ResultColumnWidths, layouts.join(QLatin1Char(';')));
}

void MainWindow::restoreWindowState() {
    const QByteArray geometry =
        QByteArray::fromBase64(m_settings.get(SettingKeys::WindowGeometry).toLatin1());
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    // A state saved on a larger screen, or at a smaller scale, is fitted to this one.
    fitToScreen();
    const QRect area = screen() ? screen()->availableGeometry() : QRect();
    const QByteArray split =
        QByteArray::fromBase64(m_settings.get(SettingKeys::WindowSplitter).toLatin1());
    if (!split.isEmpty()) {
        m_sides->restoreState(split);
        // Neither side comes back narrower than its panels need.
        QList<int> sizes = m_sides->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        const int leftLeast = m_sides->widget(0)->minimumSizeHint().width();
        const int rightLeast = m_sides->widget(1)->minimumSizeHint().width();
        if (sizes.size() == 2 && (sizes[0] < leftLeast || sizes[1] < rightLeast)) {
            sizes[0] = std::clamp(sizes[0], leftLeast, std::max(leftLeast, total - rightLeast));
            sizes[1] = std::max(1, total - sizes[0]);
            m_sides->setSizes(sizes);
        }
    }
    // Widths that would push the text column past the screen's edge (saved at a smaller scale)
    // are dropped: that layout starts again from its own widths.
    const int widthRoom = (area.isEmpty() ? width() : area.width()) -
                          m_sides->widget(0)->minimumSizeHint().width() -
                          fontMetrics().averageCharWidth() * 12;
    const QStringList layouts =
        m_settings.get(SettingKeys::ResultColumnWidths).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &layout : layouts) {
        const QStringList parts = layout.split(QLatin1Char(':'));
        bool ok = false;
        const int key = parts.value(0).toInt(&ok);
        if (!ok || parts.size() != 2)
            continue;
        QList<int> widths;
        for (const QString &width : parts[1].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int pixels = width.toInt(&ok);
            if (ok && pixels > 0 && pixels < 100000)
                widths << pixels;
        }
        if (std::accumulate(widths.cbegin(), widths.cend(), 0) > widthRoom)
            continue;
        m_userWidths.insert(key, widths);
    }
    m_applyingWidths = true;
    const QList<int> kept = m_userWidths.value(int(m_results->layout()));
    for (int c = 0; c < m_results->columnCount() - 1 && c < kept.size(); ++c)
        resultView()->setColumnWidth(c, kept[c]);
    m_applyingWidths = false;
}

void MainWindow::fitToScreen() {
    const QRect area = screen() ? screen()->availableGeometry() : QRect();
    if (area.isEmpty())
        return;
    const QSize frame = frameGeometry().size() - size();
    const QSize fitting = size().boundedTo(area.size() - frame).expandedTo(minimumSizeHint());
    if (fitting != size())
        resize(fitting);
    QRect placed = frameGeometry();
    placed.moveLeft(std::clamp(placed.left(), area.left(),
                               std::max(area.left(), area.right() + 1 - placed.width())));
    placed.moveTop(std::clamp(placed.top(), area.top(),
                              std::max(area.top(), area.bottom() + 1 - placed.height())));
    if (placed.topLeft() != frameGeometry().topLeft())
        move(placed.topLeft());
}

void MainWindow::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // The frame is known once the window shows: what was fitted without it is fitted again.
    if (!m_shownOnce) {
        m_shownOnce = true;
        fitToScreen();
    }
}

void MainWindow::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    if (m_stateSaver && isVisible())
        m_stateSaver->start();
}

void MainWindow::moveEvent(QMoveEvent *event) {
    QMainWindow::moveEvent(event);
    if (m_stateSaver && isVisible())
        m_stateSaver->start();
}

void MainWindow::showPageOf(int row) {
    if (row < 0 || row >= m_results->count())
        return;
    const ResultRow &result = m_results->row(row);
    PageTarget target;
    target.pdfPath = m_results->sourceOf(row);
    target.page = std::max(1, result.page);
    target.highlight = resultTextOf(*m_results, result);
    // Matched as the last run matched, else as the options are now; the row's text is found as
    // it is, never as a pattern.
    target.options = m_runs->highlights().empty() ? m_extractionPanel->matchOptions()
                                                  : m_runs->highlights().front().options();
    target.options.regularExpression = false;
    showPageTarget(std::move(target));
    if (result.page <= 0)
        statusBar()->showMessage(
            QStringLiteral("The page of row %1 is not known: the first page is shown.")
                .arg(row + 1),
            10000);
}

void MainWindow::showPageOfFile(const QString &pdf) {
    PageTarget target;
    target.pdfPath = pdf;
    showPageTarget(std::move(target));
}

void MainWindow::showPageTarget(PageTarget target) {
    if (target.pdfPath.isEmpty())
        return;
    target.layout = storedConversionSettings(m_settings).layout;
    target.ocrLanguage = m_conversionPanel->ocrOption()->language();
    m_pageView->showPage(target);
    if (!m_pageView->isVisible()) {
        m_pageView->show();
        // The page takes as much of the room as the results can give, up to half.
        const QList<int> sizes = m_resultSides->sizes();
        const int total = std::accumulate(sizes.cbegin(), sizes.cend(), 0);
        const int least = m_resultSides->widget(0)->minimumSizeHint().width();
        const int results = std::max(least, total / 2);
        m_resultSides->setSizes({results, std::max(1, total - results)});
    }
    // Its keys are at hand; Escape gives the focus back to the results.
    m_pageView->setFocus();
}

void MainWindow::closePage() {
    m_pageView->stopRendering();
    const bool hadFocus = m_pageView->isAncestorOf(focusWidget()) || m_pageView->hasFocus();
    m_pageView->hide();
    if (hadFocus)
        resultView()->setFocus();
}

bool MainWindow::isRunning() const {
    return m_runs->isRunning();
}

void MainWindow::addPaths(const QStringList &paths) {
    addDroppedPaths(*m_fileListHost, paths);
}

bool MainWindow::hasWork() const {
    return m_runs->isRunning() || m_previewCommand->isPreviewing();
}

void MainWindow::stopRun() {
    m_runs->stop();
}

bool MainWindow::isBusy() const {
    return cursor().shape() == Qt::WaitCursor;
}

void MainWindow::setBusy(bool busy) {
    m_busy = busy;
    showBusy();
}

void MainWindow::showSaved(const QString &message) {
    statusBar()->showMessage(message, 10000);
}

void MainWindow::setPreviewBusy(bool busy) {
    m_previewBusy = busy;
    showBusy();
}

void MainWindow::showBusy() {
    if (m_busy || m_previewBusy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void MainWindow::whenClosing(std::function<void()> action) {
    m_closingActions.push_back(std::move(action));
}

void MainWindow::dismissOpenPrompts() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    }
}

void MainWindow::closeWhenIdle() {
    if (m_closing && !hasWork())
        QTimer::singleShot(0, this, &QWidget::close);
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (!m_closing) {
        Procedure close(m_prompts, ErrorReport::location(ObjectNames::MainForm,
                                                         ErrorLocations::FormQueryUnload));
        close.step(1, [&] { m_closing = true; });
        close.step(3, [&] {
            for (const auto &action : m_closingActions)
                action();
        });
    }
    // The close is never refused, only put off until the run or preview under way has ended:
    // each is told to end without a word, and a box that holds it is closed.
    m_runs->abandon();
    m_previewCommand->cancel();
    dismissOpenPrompts();
    if (hasWork()) {
        event->ignore();
        return;
    }
    // Nothing else is saved here: every input was stored when it changed.
    if (m_stateSaver->isActive()) {
        m_stateSaver->stop();
        saveWindowState();
    }
    m_service.reset();
    m_pageView->stopRendering();
    m_pageRenderer->cancelAll();
    m_converterPaths.remove();
    event->accept();
    Q_EMIT closed();
}
