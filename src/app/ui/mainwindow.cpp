#include "app/ui/mainwindow.h"

#include "base/applicationtitle.h"
#include "base/errorreport.h"
#include "base/filepaths.h"
#include "base/legacynames.h"
#include "base/prompts.h"
#include "conversion/conversionservice.h"
#include "conversion/converterchoice.h"
#include "conversion/workerpool.h"
#include "engine/progressmodel.h"
#include "engine/runcontrol.h"
#include "engine/ui/extractcommands.h"
#include "engine/ui/ocroption.h"
#include "engine/ui/stopbutton.h"
#include "filelist/sourcefilelist.h"
#include "filelist/ui/foldercommands.h"
#include "filelist/ui/sourcelistcommands.h"
#include "filelist/ui/sourcelistview.h"
#include "help/ui/helpcommands.h"
#include "help/ui/samplecommands.h"
#include "results/resulttable.h"
#include "results/ui/exportcommands.h"
#include "results/ui/previewcommand.h"
#include "results/ui/resultlistcommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStringListModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Ctrl+Tab leaves a list as Tab does, the way out of a control that people try when Tab is
// taken.
class ControlTabLeaves final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                key->modifiers().testFlag(Qt::ControlModifier)) {
                QKeyEvent plain(QEvent::KeyPress, key->key(),
                                key->modifiers() & ~Qt::ControlModifier);
                QCoreApplication::sendEvent(watched, &plain);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Report-style lists: whole rows, one selected at a time, every row as high as the next so that
// a million rows scroll as smoothly as ten. Tab goes on to the next control, as everywhere else:
// the arrow keys move within a list.
void setUpList(QTableView *view, const QString &name, const QString &tooltip) {
    view->setTabKeyNavigation(false);
    view->installEventFilter(new ControlTabLeaves(view));
    view->setObjectName(name);
    view->setToolTip(tooltip);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setCornerButtonEnabled(false);
    view->setShowGrid(false);
    // Paths are cut in the middle, so the file name shows; the last column takes the rest of
    // the width; the list with the focus says so.
    view->setTextElideMode(Qt::ElideMiddle);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setStyleSheet(
        QStringLiteral("QTableView:focus { border: 1px solid palette(highlight); }"));
}

QTableView *makeList(const QString &name, QAbstractItemModel *model, const QString &tooltip) {
    auto *view = new QTableView;
    view->setModel(model);
    setUpList(view, name, tooltip);
    return view;
}

// Captions may hold "%", which the bar would read as a placeholder.
QString barFormat(const QString &caption) {
    QString format = caption;
    return format.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

// QStringListModel keeps no header texts; the preview list's column title lives here.
class TitledListModel final : public QStringListModel {
public:
    TitledListModel(QString title, QObject *parent)
        : QStringListModel(parent), m_title(std::move(title)) {}

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
            return m_title;
        return QStringListModel::headerData(section, orientation, role);
    }

private:
    QString m_title;
};

} // namespace

namespace {

// What shows a run's progress in a widget, at most twenty times a second while a run goes:
// over texts already converted, files follow each other faster than a screen shows them. The
// first change and the last are shown at once.
std::function<void()> throttledWhileRunning(RunControl &runs, QObject *widget,
                                            std::function<void()> show) {
    auto *timer = new QTimer(widget);
    timer->setSingleShot(true);
    timer->setInterval(50);
    auto pending = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, widget, [timer, pending, show] {
        if (!*pending)
            return;
        *pending = false;
        show();
        timer->start();
    });
    QObject::connect(&runs, &RunControl::runningChanged, widget, [timer, pending, show] {
        timer->stop();
        if (*pending) {
            *pending = false;
            show();
        }
    });
    RunControl *control = &runs;
    return [control, timer, pending, show] {
        if (!control->isRunning()) {
            show();
            return;
        }
        if (timer->isActive()) {
            *pending = true;
            return;
        }
        show();
        timer->start();
    };
}

} // namespace

int pixelsForTwips(int twips, const QWidget *widget) {
    const int dpi = widget ? widget->logicalDpiX() : 96;
    return twips * dpi / 1440;
}

MainWindow::MainWindow(Prompts &prompts, QWidget *parent)
    : QMainWindow(parent), m_prompts(prompts), m_sources(new SourceFileList(this)),
      m_results(new ResultTable(this)), m_progress(new ProgressModel(this)),
      m_preview(new TitledListModel(QStringLiteral("Click on file above - This is how your file "
                                                   "appears to this software"),
                                    this)) {
    RunControl::Sources runSources;
    runSources.settings = [this] {
        return RunSettings{m_sources->paths(), m_passwordPrompt->isChecked(),
                           m_sourceColumn->isChecked(), m_keepDuplicates->isChecked(),
                           m_pageColumn->isChecked()};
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

    buildControls();
    connectSettings();
    connectConveniences();
    connectSourceListCommands(*this);
    connectFolderCommands(*this);
    connectSampleCommands(*this);
    connectExtractionCommands(*this);
    connectHelpCommands(*this);
    connectResultListCommands(*this);
    connectExportCommands(*this);
    m_previewCommand = new PreviewCommand(*this, this);
    connect(m_previewCommand, &PreviewCommand::idle, this, [this] {
        Q_EMIT previewFinished();
        closeWhenIdle();
    });
    installPointerConventions();
    load();
}

MainWindow::~MainWindow() {
    // Runs and previews go before what they convert with.
    delete m_previewCommand;
    delete m_runs;
}

QPushButton *MainWindow::makeButton(const QString &name, const QString &caption) {
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    // Enter on a focused button presses it.
    button->setAutoDefault(true);
    return button;
}

QPushButton *MainWindow::button(const QString &name) const {
    return findChild<QPushButton *>(name);
}

QTableView *MainWindow::sourceView() const {
    return m_sourceList;
}

void MainWindow::buildControls() {
    auto *central = new QWidget;
    central->setObjectName(ObjectNames::MainForm);
    setCentralWidget(central);

    // Left: source list, its commands, the preview.
    m_sourceList = new SourceListView;
    m_sourceList->setSourceList(m_sources);
    setUpList(m_sourceList, ObjectNames::SourceList,
              QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | "
                             "line to right and out of window to reveal full names."));
    m_previewList = makeList(ObjectNames::PreviewList, m_preview,
                             QStringLiteral("Move | line to right and out of window to reveal full "
                                            "names."));
    auto *sourceButtons = new QGridLayout;
    sourceButtons->addWidget(
        makeButton(ObjectNames::AddFilesButton, QStringLiteral("Add PDF Files")), 0, 0);
    sourceButtons->addWidget(
        makeButton(ObjectNames::AddFolderButton, QStringLiteral("Add All PDF Files In Folder")), 0,
        1);
    sourceButtons->addWidget(
        makeButton(ObjectNames::ClearSourcesButton, QStringLiteral("Clear List")), 0, 2);
    sourceButtons->addWidget(
        makeButton(ObjectNames::LoadSamplesButton, QStringLiteral("Load Sample/Example Files")), 1,
        0);
    sourceButtons->addWidget(makeButton(ObjectNames::RemoveContainingButton,
                                        QStringLiteral("Remove Filenames Containing X")),
                             1, 1);
    sourceButtons->addWidget(makeButton(ObjectNames::RemoveNotContainingButton,
                                        QStringLiteral("Remove Filenames Not Contain. X")),
                             1, 2);

    // The extraction commands and their inputs.
    auto *option = new QGroupBox(QStringLiteral("Option"));
    option->setObjectName(ObjectNames::OptionFrame);
    auto *optionGrid = new QGridLayout(option);
    m_containingText = new QLineEdit;
    m_containingText->setObjectName(ObjectNames::ContainingText);
    m_notContainingText = new QLineEdit;
    m_notContainingText->setObjectName(ObjectNames::NotContainingText);
    m_lineNumbersText = new QLineEdit;
    m_lineNumbersText->setObjectName(ObjectNames::LineNumbersText);
    optionGrid->addWidget(
        makeButton(ObjectNames::AllLinesButton, QStringLiteral("Extract All Lines")), 0, 0);
    optionGrid->addWidget(makeButton(ObjectNames::HelpButton, QStringLiteral("Help")), 0, 2);
    optionGrid->addWidget(makeButton(ObjectNames::ContainingButton,
                                     QStringLiteral("Extract All Lines Containing This Text:")),
                          1, 0);
    optionGrid->addWidget(m_containingText, 1, 1, 1, 2);
    optionGrid->addWidget(makeButton(ObjectNames::NotContainingButton,
                                     QStringLiteral("Extract All Lines Not Contain. This Text:")),
                          2, 0);
    optionGrid->addWidget(m_notContainingText, 2, 1, 1, 2);
    // How the texts above, the text sets and the filename filters are matched.
    const auto matchBox = [](const QString &name, const QString &caption, const QString &tip) {
        auto *box = new QCheckBox(caption);
        box->setObjectName(name);
        box->setToolTip(tip + QStringLiteral(" For \"Containing\", \"Not Contain.\", the text "
                                             "sets and the filename filters."));
        return box;
    };
    m_matchCase = matchBox(ObjectNames::MatchCaseBox, QStringLiteral("Match case"),
                           QStringLiteral("Upper and lower case letters differ."));
    m_wholeWords = matchBox(ObjectNames::WholeWordsBox, QStringLiteral("Whole words"),
                            QStringLiteral("The text may not run on into a letter, digit or "
                                           "underscore on either side."));
    m_regularExpression = matchBox(
        ObjectNames::RegularExpressionBox, QStringLiteral("Regular expression"),
        QStringLiteral("The text is a regular expression (Perl syntax), such as \\d+[.,]\\d\\d."));
    m_ignoreAccents =
        matchBox(ObjectNames::IgnoreAccentsBox, QStringLiteral("Ignore accents and ligatures"),
                 QStringLiteral("\"é\" finds \"e\", \"ﬁ\" finds \"fi\", \"ß\" "
                                "finds \"ss\"."));
    auto *matching = new QHBoxLayout;
    matching->setContentsMargins(0, 0, 0, 0);
    for (QCheckBox *box : {m_matchCase, m_wholeWords, m_regularExpression, m_ignoreAccents})
        matching->addWidget(box);
    matching->addStretch(1);
    optionGrid->addLayout(matching, 3, 0, 1, 3);
    optionGrid->addWidget(
        makeButton(ObjectNames::LineNumbersButton, QStringLiteral("Extract Lines By Number:")), 4,
        0);
    optionGrid->addWidget(m_lineNumbersText, 4, 1);
    optionGrid->addWidget(makeButton(ObjectNames::LineNumbersHelpButton, QStringLiteral("Help >")),
                          4, 2);
    optionGrid->addWidget(makeButton(ObjectNames::BetweenButton,
                                     QStringLiteral("Extract Between X and Y (Repeatedly)")),
                          5, 0, 1, 2);
    optionGrid->addWidget(makeButton(ObjectNames::BetweenHelpButton, QStringLiteral("Help >")), 5,
                          2);
    optionGrid->addWidget(makeButton(ObjectNames::TextSetButton,
                                     QStringLiteral("Extract Lines Containing These Text Sets")),
                          6, 0, 1, 2);
    optionGrid->addWidget(makeButton(ObjectNames::TextSetHelpButton, QStringLiteral("Help >")), 6,
                          2);
    optionGrid->setColumnStretch(1, 1);

    auto *resultOption = new QGroupBox(QStringLiteral("Results Option"));
    resultOption->setObjectName(ObjectNames::ResultsOptionFrame);
    auto *resultOptionLayout = new QVBoxLayout(resultOption);
    m_sourceColumn = new QCheckBox(QStringLiteral("Show source filename next to extracted text"));
    m_sourceColumn->setObjectName(ObjectNames::SourceColumnBox);
    m_passwordPrompt = new QCheckBox(
        QStringLiteral("Prompt for password because PDF files are password protected"));
    m_passwordPrompt->setObjectName(ObjectNames::PasswordPromptBox);
    m_keepDuplicates = new QCheckBox(QStringLiteral("Keep duplicate results"));
    m_keepDuplicates->setObjectName(ObjectNames::KeepDuplicatesBox);
    m_pageColumn = new QCheckBox(QStringLiteral("Show page number next to extracted text"));
    m_pageColumn->setObjectName(ObjectNames::PageColumnBox);
    resultOptionLayout->addWidget(m_sourceColumn);
    resultOptionLayout->addWidget(m_pageColumn);
    resultOptionLayout->addWidget(m_passwordPrompt);
    resultOptionLayout->addWidget(m_keepDuplicates);
    buildConversionOptions(resultOptionLayout);

    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(ObjectNames::ProgressBar);
    m_secondProgressBar = new QProgressBar;
    m_secondProgressBar->setObjectName(ObjectNames::SecondProgressBar);
    for (QProgressBar *bar : {m_progressBar, m_secondProgressBar}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(true);
        bar->setAlignment(Qt::AlignCenter);
        bar->setFormat(ProgressModel::restingCaption());
    }
    // A caption wider than the bar (a long file name) is cut in the middle and shown whole in
    // the bar's tooltip, so it never wraps onto clipped lines.
    const auto showProgress = [this] {
        m_progressBar->setValue(m_progress->value());
        const QString caption = m_progress->caption();
        const int room = std::max(40, m_progressBar->width() - 16);
        const QString shown =
            m_progressBar->fontMetrics().elidedText(caption, Qt::ElideMiddle, room);
        m_progressBar->setFormat(barFormat(shown));
        m_progressBar->setToolTip(shown == caption ? QString() : caption);
    };
    connect(m_progress, &ProgressModel::changed, this,
            throttledWhileRunning(*m_runs, m_progressBar, showProgress));

    // However small the screen, the lists show a few rows; the options scroll instead.
    const int row = m_sourceList->verticalHeader()->defaultSectionSize();
    m_sourceList->setMinimumHeight(row * 6 + m_sourceList->horizontalHeader()->sizeHint().height());
    m_previewList->setMinimumHeight(row * 4 +
                                    m_previewList->horizontalHeader()->sizeHint().height());

    auto *left = new QWidget;
    left->setObjectName(QStringLiteral("LeftSide"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_sourceList, 3);
    leftLayout->addLayout(sourceButtons);
    leftLayout->addWidget(m_previewList, 2);
    leftLayout->addWidget(option);
    leftLayout->addWidget(resultOption);
    auto *stop = makeStopButton(*m_runs);
    auto *barRow = new QHBoxLayout;
    barRow->addWidget(m_progressBar, 1);
    barRow->addWidget(stop);
    leftLayout->addLayout(barRow);
    leftLayout->addWidget(m_secondProgressBar);

    // Right: the results and their commands.
    m_resultList = makeList(ObjectNames::ResultList, m_results,
                            QStringLiteral("Double-click item to remove it. Move | line to right "
                                           "and out of window to reveal full names."));
    auto *resultButtons = new QGridLayout;
    resultButtons->addWidget(
        makeButton(ObjectNames::SaveSpacedButton, QStringLiteral("Save Results As Text File")), 0,
        0);
    resultButtons->addWidget(
        makeButton(ObjectNames::SaveCommaButton, QStringLiteral("Save As Comma Delim. Text File")),
        0, 1);
    resultButtons->addWidget(
        makeButton(ObjectNames::ClearResultsButton, QStringLiteral("Clear List")), 1, 0);
    resultButtons->addWidget(
        makeButton(ObjectNames::CopyResultsButton, QStringLiteral("Copy Results To Clipboard")), 1,
        1);
    auto *right = new QWidget;
    right->setObjectName(QStringLiteral("RightSide"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_resultList, 1);
    rightLayout->addLayout(resultButtons);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("Sides"));
    splitter->setChildrenCollapsible(false);
    // The options scroll when the screen is too small for them, so every control stays in reach.
    auto *leftScroll = new QScrollArea;
    leftScroll->setObjectName(QStringLiteral("LeftScroll"));
    leftScroll->setWidget(left);
    leftScroll->setWidgetResizable(true);
    leftScroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the controls it holds, and it scrolls to show them.
    leftScroll->setFocusPolicy(Qt::NoFocus);
    splitter->addWidget(leftScroll);
    splitter->addWidget(right);
    // Extra width goes to the results; the left side keeps what its options need.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    connect(splitter, &QSplitter::splitterMoved, this, [this] { m_stateSaver->start(); });
    auto *layout = new QHBoxLayout(central);
    layout->addWidget(splitter);

    // Column widths follow the result table's layout; widths the user set are kept for their
    // layout, across runs.
    const auto applyResultWidths = [this] {
        m_applyingWidths = true;
        const QList<int> kept = m_userWidths.value(int(m_results->layout()));
        for (int c = 0; c < m_results->columnCount(); ++c)
            m_resultList->setColumnWidth(
                c,
                c < kept.size() ? kept[c] : pixelsForTwips(m_results->column(c).widthTwips, this));
        m_applyingWidths = false;
    };
    // While the table resets for a layout, the header's own resizing is not the user's.
    connect(m_results, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_applyingWidths = true; });
    connect(m_results, &QAbstractItemModel::modelReset, this, applyResultWidths);
    connect(m_resultList->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (m_applyingWidths || section >= m_results->columnCount() - 1)
                    return;
                QList<int> &kept = m_userWidths[int(m_results->layout())];
                while (kept.size() <= section)
                    kept << m_resultList->columnWidth(int(kept.size()));
                kept[section] = size;
                m_stateSaver->start();
            });
    applyResultWidths();
    // Wide enough that the results column shows whole beside the options at their natural size;
    // the options get the width they ask for, as long as the window has it.
    resize(pixelsForTwips(17700, this), pixelsForTwips(10500, this));
    // A small screen (or a large scale) gets a window that fits it.
    if (const QScreen *shown = screen())
        resize(size().boundedTo(shown->availableGeometry().size() * 19 / 20));
    const int optionsWidth =
        left->sizeHint().width() + leftScroll->verticalScrollBar()->sizeHint().width();
    splitter->setSizes({optionsWidth, std::max(1, width() - optionsWidth)});

    // Tab follows the work from top to bottom: the list and its commands, how to extract (each
    // command before its text), how the results are kept, then the results and theirs.
    QList<QWidget *> order{m_sourceList};
    const auto named = [&](std::initializer_list<QString> names) {
        for (const QString &name : names)
            order << findChild<QWidget *>(name);
    };
    named({ObjectNames::AddFilesButton, ObjectNames::AddFolderButton,
           ObjectNames::ClearSourcesButton, ObjectNames::LoadSamplesButton,
           ObjectNames::RemoveContainingButton, ObjectNames::RemoveNotContainingButton});
    order << m_previewList;
    named({ObjectNames::AllLinesButton, ObjectNames::HelpButton, ObjectNames::ContainingButton});
    order << m_containingText;
    named({ObjectNames::NotContainingButton});
    order << m_notContainingText << m_matchCase << m_wholeWords << m_regularExpression
          << m_ignoreAccents;
    named({ObjectNames::LineNumbersButton});
    order << m_lineNumbersText;
    named({ObjectNames::LineNumbersHelpButton, ObjectNames::BetweenButton,
           ObjectNames::BetweenHelpButton, ObjectNames::TextSetButton,
           ObjectNames::TextSetHelpButton});
    order << m_sourceColumn << m_pageColumn << m_passwordPrompt << m_keepDuplicates;
    named({ObjectNames::FilesAtOnce, ObjectNames::TimeLimit, ObjectNames::UsePdftotext});
    for (QWidget *widget : m_ocrOption->findChildren<QWidget *>()) {
        if (widget->focusPolicy() & Qt::TabFocus && widget->window() == this)
            order << widget;
    }
    named({ObjectNames::KeepConvertedTextBox, ObjectNames::ClearCacheButton,
           ObjectNames::StopButton});
    order << m_resultList;
    named({ObjectNames::SaveSpacedButton, ObjectNames::SaveCommaButton,
           ObjectNames::ClearResultsButton, ObjectNames::CopyResultsButton});
    order.removeAll(nullptr);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// What people expect of a window beyond its commands: Enter in a mode's field runs that mode,
// every button says what it does, the preview goes with the list, and a status bar counts.
void MainWindow::connectConveniences() {
    const auto runOnEnter = [this](QLineEdit *edit, const QString &button) {
        connect(edit, &QLineEdit::returnPressed, this, [this, button] {
            if (QPushButton *run = this->button(button); run && run->isEnabled())
                run->click();
        });
    };
    runOnEnter(m_containingText, ObjectNames::ContainingButton);
    runOnEnter(m_notContainingText, ObjectNames::NotContainingButton);
    runOnEnter(m_lineNumbersText, ObjectNames::LineNumbersButton);

    const std::pair<QString, const char *> tips[] = {
        {ObjectNames::AddFilesButton, "Choose PDF files to add to the list."},
        {ObjectNames::AddFolderButton,
         "Add every file with an extension you type, in a folder and all its sub-folders."},
        {ObjectNames::ClearSourcesButton, "Remove every file from the list of PDF files."},
        {ObjectNames::LoadSamplesButton, "Add the sample PDFs that come with Tessaline."},
        {ObjectNames::RemoveContainingButton, "Remove the listed files whose path holds a text."},
        {ObjectNames::RemoveNotContainingButton,
         "Remove the listed files whose path does not hold a text."},
        {ObjectNames::AllLinesButton, "Extract every line of every listed file."},
        {ObjectNames::HelpButton, "How Tessaline works."},
        {ObjectNames::ContainingButton, "Extract the lines that hold the text beside it."},
        {ObjectNames::NotContainingButton,
         "Extract the lines that do not hold the text beside it."},
        {ObjectNames::LineNumbersButton, "Extract the lines with the numbers beside it (1,5,7)."},
        {ObjectNames::LineNumbersHelpButton, "How to extract lines by number."},
        {ObjectNames::BetweenButton, "Extract every piece between a start text and an end text."},
        {ObjectNames::BetweenHelpButton, "How to extract between two texts."},
        {ObjectNames::TextSetButton, "Extract the lines that hold any text of a set."},
        {ObjectNames::TextSetHelpButton, "How to extract with a set of texts."},
        {ObjectNames::SaveSpacedButton, "Save the results as a text file with aligned columns."},
        {ObjectNames::SaveCommaButton, "Save the first cell of each result, comma-delimited."},
        {ObjectNames::ClearResultsButton, "Remove every row from the results."},
        {ObjectNames::CopyResultsButton, "Copy the results to the clipboard, TAB-separated."},
    };
    for (const auto &[name, tip] : tips) {
        if (QPushButton *pushButton = button(name); pushButton && pushButton->toolTip().isEmpty())
            pushButton->setToolTip(QString::fromLatin1(tip));
    }

    // Standard keys for the commands people use most; each does what its button does, and only
    // when the button may be pressed.
    const std::pair<QKeySequence, QString> keys[] = {
        {QKeySequence::Open, ObjectNames::AddFilesButton},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), ObjectNames::AddFolderButton},
        {QKeySequence::Save, ObjectNames::SaveSpacedButton},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), ObjectNames::SaveCommaButton},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), ObjectNames::CopyResultsButton},
        {QKeySequence(Qt::Key_F5), ObjectNames::AllLinesButton},
        {QKeySequence::HelpContents, ObjectNames::HelpButton},
        {QKeySequence(Qt::Key_Escape), ObjectNames::StopButton},
    };
    const auto pressWith = [this](const QKeySequence &key, const QString &name) {
        auto *shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, [this, name] {
            if (QPushButton *pushButton = button(name); pushButton && pushButton->isEnabled())
                pushButton->click();
        });
        if (QPushButton *pushButton = button(name))
            pushButton->setToolTip(pushButton->toolTip() + QStringLiteral(" (") +
                                   key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
    };
    for (const auto &[key, name] : keys)
        pressWith(key, name);
    // Alt and a letter press the commands, as mnemonics do (the captions keep their text).
    const std::pair<char, QString> letters[] = {
        {'A', ObjectNames::AddFilesButton},     {'F', ObjectNames::AddFolderButton},
        {'L', ObjectNames::LoadSamplesButton},  {'E', ObjectNames::AllLinesButton},
        {'C', ObjectNames::ContainingButton},   {'N', ObjectNames::NotContainingButton},
        {'B', ObjectNames::LineNumbersButton},  {'X', ObjectNames::BetweenButton},
        {'T', ObjectNames::TextSetButton},      {'S', ObjectNames::SaveSpacedButton},
        {'D', ObjectNames::SaveCommaButton},    {'P', ObjectNames::CopyResultsButton},
        {'R', ObjectNames::ClearResultsButton}, {'H', ObjectNames::HelpButton},
    };
    for (const auto &[letter, name] : letters)
        pressWith(QKeySequence(Qt::ALT | Qt::Key(letter)), name);
    auto *quit = new QShortcut(QKeySequence::Quit, this);
    connect(quit, &QShortcut::activated, this, &QWidget::close);

    // The results follow new rows while the view is at their end; a user who scrolled away is
    // left where they are.
    connect(m_results, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        const QScrollBar *bar = m_resultList->verticalScrollBar();
        m_followResults = bar->value() == bar->maximum();
    });
    connect(m_results, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_followResults)
            m_resultList->scrollToBottom();
    });

    // A preview of a file that is no longer listed goes when the list is emptied.
    connect(m_sources, &QAbstractItemModel::modelReset, this, [this] {
        if (m_sources->count() == 0)
            m_preview->setStringList({});
    });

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
    connect(m_runs, &RunControl::runningChanged, status, [this, showCounts](bool running) {
        if (running) {
            m_rowsBeforeRun = m_results->count();
            m_runFile = 0;
            m_lastRunSummary.clear();
        } else {
            m_lastRunSummary = QStringLiteral("the last run added %1 row(s)")
                                   .arg(std::max(0, m_results->count() - m_rowsBeforeRun));
        }
        showCounts();
    });
    showCounts();
}

// Every input is written the moment it changes, so nothing needs saving at exit.
void MainWindow::connectSettings() {
    const auto saveText = [this](QLineEdit *edit, const QString &key) {
        connect(edit, &QLineEdit::textChanged, this,
                [this, key](const QString &text) { m_settings.save(key, text); });
    };
    saveText(m_containingText, SettingKeys::ContainingText);
    saveText(m_notContainingText, SettingKeys::NotContainingText);
    saveText(m_lineNumbersText, SettingKeys::LineNumbersText);
    const auto saveCheck = [this](QCheckBox *box, const QString &key) {
        connect(box, &QCheckBox::toggled, this,
                [this, key](bool checked) { m_settings.saveNumber(key, checked ? 1 : 0); });
    };
    saveCheck(m_sourceColumn, SettingKeys::SourceColumn);
    saveCheck(m_passwordPrompt, SettingKeys::PasswordPrompt);
    saveCheck(m_pageColumn, SettingKeys::PageColumn);
    saveCheck(m_matchCase, SettingKeys::MatchCase);
    saveCheck(m_wholeWords, SettingKeys::WholeWords);
    saveCheck(m_regularExpression, SettingKeys::RegularExpression);
    saveCheck(m_ignoreAccents, SettingKeys::IgnoreAccents);
    // "Keep duplicate results" starts unticked every time and is never stored.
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
                                findChild<QWidget *>(QStringLiteral("Sides")),
                                findChild<QWidget *>(QStringLiteral("LeftSide")),
                                findChild<QWidget *>(QStringLiteral("RightSide")),
                                findChild<QWidget *>(ObjectNames::OptionFrame),
                                findChild<QWidget *>(ObjectNames::ResultsOptionFrame),
                                m_sourceColumn,
                                m_passwordPrompt,
                                m_keepDuplicates,
                                m_progressBar,
                                m_secondProgressBar};
    for (QTableView *list : {sourceView(), m_resultList, m_previewList})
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
        const QPixmap image(path);
        if (image.isNull())
            throw StepError(QStringLiteral("The pointer file ") + path +
                            QStringLiteral(" could not be read."));
        m_handCursor = QCursor(image);
    });
    // The list of samples that earlier versions recorded at their first start is not the user's
    // choice, and the samples are now found beside the program each time.
    load.step(4, [&] { m_settings.remove(SettingKeys::Snapshot); });
    load.step(5, [&] { setWindowTitle(productName()); });
    load.step(6, [&] { setWindowIcon(QIcon(QStringLiteral(":/icons/tessaline.png"))); });
    load.step(7, [&] { setApplicationTitle(applicationTitleFor(productName())); });
    load.step(8, [&] {
        m_sourceList->setColumnWidth(0, pixelsForTwips(SourceFileList::ColumnWidthTwips, this));
        m_resultList->setColumnWidth(0, pixelsForTwips(m_results->column(0).widthTwips, this));
        m_previewList->setColumnWidth(0, pixelsForTwips(7700, this));
    });
    load.step(9, [&] {
        m_containingText->setText(m_settings.get(SettingKeys::ContainingText));
        m_notContainingText->setText(m_settings.get(SettingKeys::NotContainingText));
        m_lineNumbersText->setText(m_settings.get(SettingKeys::LineNumbersText));
        m_sourceColumn->setChecked(m_settings.getNumber(SettingKeys::SourceColumn, 0) == 1);
        m_passwordPrompt->setChecked(m_settings.getNumber(SettingKeys::PasswordPrompt, 0) == 1);
        m_pageColumn->setChecked(m_settings.getNumber(SettingKeys::PageColumn, 0) == 1);
        m_matchCase->setChecked(m_settings.getNumber(SettingKeys::MatchCase, 0) == 1);
        m_wholeWords->setChecked(m_settings.getNumber(SettingKeys::WholeWords, 0) == 1);
        m_regularExpression->setChecked(m_settings.getNumber(SettingKeys::RegularExpression, 0) ==
                                        1);
        m_ignoreAccents->setChecked(m_settings.getNumber(SettingKeys::IgnoreAccents, 0) == 1);
    });
    load.step(9, [&] { restoreWindowState(); });
    load.step(10, [&] {
        if (!m_converterPaths.locate())
            throw StepError(m_converterPaths.problem());
    });
}

void MainWindow::buildConversionOptions(QVBoxLayout *layout) {
    const ConversionSettings stored = storedConversionSettings(m_settings);
    auto *row = new QHBoxLayout;
    auto *jobs = new QSpinBox;
    jobs->setObjectName(ObjectNames::FilesAtOnce);
    jobs->setRange(ConversionSettings::JobsRange.minimum, ConversionSettings::JobsRange.maximum);
    jobs->setValue(stored.jobs);
    jobs->setToolTip(QStringLiteral("How many files are converted at the same time."));
    auto *limit = new QSpinBox;
    limit->setObjectName(ObjectNames::TimeLimit);
    limit->setRange(ConversionSettings::TimeLimitRange.minimum,
                    ConversionSettings::TimeLimitRange.maximum);
    limit->setSuffix(QStringLiteral(" s"));
    limit->setSpecialValueText(QStringLiteral("none"));
    limit->setValue(stored.timeLimitSeconds);
    limit->setToolTip(QStringLiteral("A file whose conversion takes longer is skipped and named "
                                     "at the end."));
    auto *external = new QCheckBox(QStringLiteral("Convert with pdftotext processes"));
    external->setObjectName(ObjectNames::UsePdftotext);
    external->setChecked(stored.converter == ConversionSettings::Converter::Pdftotext);
    external->setToolTip(QStringLiteral("Slower; for comparison or when the built-in workers "
                                        "cannot start."));
    connect(jobs, &QSpinBox::valueChanged, this,
            [this](int value) { m_settings.saveNumber(SettingKeys::Jobs, value); });
    connect(limit, &QSpinBox::valueChanged, this,
            [this](int value) { m_settings.saveNumber(SettingKeys::TimeLimit, value); });
    connect(external, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.save(SettingKeys::Converter,
                        on ? QStringLiteral("pdftotext") : QStringLiteral("workers"));
    });
    row->addWidget(new QLabel(QStringLiteral("Files at once:")));
    row->addWidget(jobs);
    row->addWidget(new QLabel(QStringLiteral("Time limit per file:")));
    row->addWidget(limit);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(external);
    // OCR runs in the workers: pdftotext processes read no scanned page.
    m_ocrOption = new OcrOption(m_settings, findOcrLanguages(WorkerPool::installedWorker()));
    m_ocrOption->setWorkersChosen(!external->isChecked());
    connect(external, &QCheckBox::toggled, m_ocrOption,
            [this](bool on) { m_ocrOption->setWorkersChosen(!on); });
    layout->addWidget(m_ocrOption);

    auto *keep = new QCheckBox(QStringLiteral("Keep converted text between sessions"));
    keep->setObjectName(ObjectNames::KeepConvertedTextBox);
    keep->setChecked(stored.keepText);
    keep->setToolTip(QStringLiteral("The text of each PDF read without a password is kept in %1 "
                                    "(at most %2 MB, the texts used longest ago go first), so a "
                                    "later run over the same files converts nothing.")
                         .arg(TextCache::defaultDiskFolder())
                         .arg(stored.cacheLimitMegabytes));
    auto *clearButton = makeButton(ObjectNames::ClearCacheButton, QStringLiteral("Clear Cache"));
    clearButton->setToolTip(QStringLiteral("Removes the converted text kept so far."));
    connect(keep, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.saveNumber(SettingKeys::KeepConvertedText, on ? 1 : 0);
        useCacheFolder(on);
    });
    connect(clearButton, &QPushButton::clicked, this, [this] { clearCache(); });
    auto *cacheRow = new QHBoxLayout;
    cacheRow->addWidget(keep);
    cacheRow->addWidget(clearButton);
    cacheRow->addStretch(1);
    layout->addLayout(cacheRow);
    useCacheFolder(keep->isChecked());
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
    settings.ocrLanguage = m_ocrOption->language();
    return makeConverterSetup(settings, m_converterPaths, &m_textCache, &m_service);
}

void MainWindow::saveWindowState() {
    m_settings.save(SettingKeys::WindowGeometry, QString::fromLatin1(saveGeometry().toBase64()));
    if (const auto *splitter = findChild<QSplitter *>(QStringLiteral("Sides")))
        m_settings.save(SettingKeys::WindowSplitter,
                        QString::fromLatin1(splitter->saveState().toBase64()));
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
    const QByteArray split =
        QByteArray::fromBase64(m_settings.get(SettingKeys::WindowSplitter).toLatin1());
    if (auto *splitter = findChild<QSplitter *>(QStringLiteral("Sides"));
        splitter && !split.isEmpty())
        splitter->restoreState(split);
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
        m_userWidths.insert(key, widths);
    }
    m_applyingWidths = true;
    const QList<int> kept = m_userWidths.value(int(m_results->layout()));
    for (int c = 0; c < m_results->columnCount() - 1 && c < kept.size(); ++c)
        m_resultList->setColumnWidth(c, kept[c]);
    m_applyingWidths = false;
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

bool MainWindow::isRunning() const {
    return m_runs->isRunning();
}

void MainWindow::addPaths(const QStringList &paths) {
    addDroppedPaths(*this, paths);
}

bool MainWindow::hasWork() const {
    return m_runs->isRunning() || m_previewCommand->isPreviewing();
}

void MainWindow::stopRun() {
    m_runs->stop();
}

QString MainWindow::containingText() const {
    return m_containingText->text();
}

QString MainWindow::notContainingText() const {
    return m_notContainingText->text();
}

QString MainWindow::lineNumbersText() const {
    return m_lineNumbersText->text();
}

MatchOptions MainWindow::matchOptions() const {
    MatchOptions options;
    options.matchCase = m_matchCase->isChecked();
    options.wholeWords = m_wholeWords->isChecked();
    options.regularExpression = m_regularExpression->isChecked();
    options.ignoreAccents = m_ignoreAccents->isChecked();
    return options;
}

bool MainWindow::showsPages() const {
    return m_pageColumn->isChecked();
}

bool MainWindow::asksForPasswords() const {
    return m_passwordPrompt->isChecked();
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
    m_converterPaths.remove();
    event->accept();
    Q_EMIT closed();
}
