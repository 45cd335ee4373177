#include "app/ui/mainwindow.h"

#include "app/applicationtitle.h"
#include "app/errorreport.h"
#include "engine/processpool.h"
#include "engine/progressmodel.h"
#include "engine/textfiles.h"
#include "engine/ui/extractcommands.h"
#include "engine/workerpool.h"
#include "filelist/sourcefilelist.h"
#include "filelist/ui/foldercommands.h"
#include "filelist/ui/sourcelistcommands.h"
#include "filelist/ui/sourcelistview.h"
#include "help/samplefiles.h"
#include "help/ui/helpcommands.h"
#include "results/resulttable.h"
#include "results/ui/exportcommands.h"
#include "results/ui/previewcommand.h"
#include "results/ui/resultlistcommands.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStringListModel>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Report-style lists: whole rows, one selected at a time, every row as high as the next so that
// a million rows scroll as smoothly as ten.
void setUpList(QTableView *view, const QString &name, const QString &tooltip) {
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

QPushButton *makeStopButton(MainWindow &window) {
    auto *stop = new QPushButton(QStringLiteral("Stop"));
    stop->setObjectName(QStringLiteral("StopButton"));
    stop->setAutoDefault(false);
    stop->setEnabled(window.isRunning());
    stop->setToolTip(QStringLiteral("Stop the extraction under way; the results so far stay."));
    QObject::connect(stop, &QPushButton::clicked, &window, &MainWindow::stopRun);
    QObject::connect(&window, &MainWindow::runningChanged, stop, &QPushButton::setEnabled);
    return stop;
}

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
    buildControls();
    connectSettings();
    connectSourceListCommands(*this);
    connectFolderCommands(*this);
    connectExtractionCommands(*this);
    connectHelpCommands(*this);
    connectResultListCommands(*this);
    connectExportCommands(*this);
    connectPreviewCommand(*this);
    installPointerConventions();
    formLoad();
}

MainWindow::~MainWindow() = default;

QPushButton *MainWindow::makeButton(const QString &name, const QString &caption) {
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    return button;
}

QPushButton *MainWindow::button(const QString &name) const {
    return findChild<QPushButton *>(name);
}

QTableView *MainWindow::sourceView() const {
    return m_listView1;
}

void MainWindow::buildControls() {
    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("Form1"));
    setCentralWidget(central);

    // Left: source list, its commands, the preview.
    m_listView1 = new SourceListView;
    m_listView1->setSourceList(m_sources);
    setUpList(m_listView1, QStringLiteral("ListView1"),
              QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | "
                             "line to right and out of window to reveal full names."));
    m_listView3 = makeList(QStringLiteral("ListView3"), m_preview,
                           QStringLiteral("Move | line to right and out of window to reveal full "
                                          "names."));
    auto *sourceButtons = new QGridLayout;
    sourceButtons->addWidget(
        makeButton(QStringLiteral("PushButton1"), QStringLiteral("Add PDF Files")), 0, 0);
    sourceButtons->addWidget(
        makeButton(QStringLiteral("PushButton5"), QStringLiteral("Add All PDF Files In Folder")), 0,
        1);
    sourceButtons->addWidget(
        makeButton(QStringLiteral("PushButton14"), QStringLiteral("Clear List")), 0, 2);
    sourceButtons->addWidget(
        makeButton(QStringLiteral("PushButton20"), QStringLiteral("Load Sample/Example Files")), 1,
        0);
    sourceButtons->addWidget(
        makeButton(QStringLiteral("PushButton18"), QStringLiteral("Remove Filenames Containing X")),
        1, 1);
    sourceButtons->addWidget(makeButton(QStringLiteral("PushButton19"),
                                        QStringLiteral("Remove Filenames Not Contain. X")),
                             1, 2);

    // The extraction commands and their inputs.
    auto *option = new QGroupBox(QStringLiteral("Option"));
    option->setObjectName(QStringLiteral("Frame1"));
    auto *optionGrid = new QGridLayout(option);
    m_text1 = new QLineEdit;
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text2 = new QLineEdit;
    m_text2->setObjectName(QStringLiteral("Text2"));
    m_text5 = new QLineEdit;
    m_text5->setObjectName(QStringLiteral("Text5"));
    optionGrid->addWidget(
        makeButton(QStringLiteral("PushButton13"), QStringLiteral("Extract All Lines")), 0, 0);
    optionGrid->addWidget(makeButton(QStringLiteral("PushButton16"), QStringLiteral("Help")), 0, 2);
    optionGrid->addWidget(makeButton(QStringLiteral("PushButton2"),
                                     QStringLiteral("Extract All Lines Containing This Text:")),
                          1, 0);
    optionGrid->addWidget(m_text1, 1, 1, 1, 2);
    optionGrid->addWidget(makeButton(QStringLiteral("PushButton8"),
                                     QStringLiteral("Extract All Lines Not Contain. This Text:")),
                          2, 0);
    optionGrid->addWidget(m_text2, 2, 1, 1, 2);
    optionGrid->addWidget(
        makeButton(QStringLiteral("PushButton7"), QStringLiteral("Extract Lines By Number:")), 3,
        0);
    optionGrid->addWidget(m_text5, 3, 1);
    optionGrid->addWidget(makeButton(QStringLiteral("PushButton10"), QStringLiteral("Help >")), 3,
                          2);
    optionGrid->addWidget(makeButton(QStringLiteral("PushButton4"),
                                     QStringLiteral("Extract Between X and Y (Repeatedly)")),
                          4, 0, 1, 2);
    optionGrid->addWidget(makeButton(QStringLiteral("PushButton11"), QStringLiteral("Help >")), 4,
                          2);
    optionGrid->addWidget(makeButton(QStringLiteral("PushButton15"),
                                     QStringLiteral("Extract Lines Containing These Text Sets")),
                          5, 0, 1, 2);
    optionGrid->addWidget(makeButton(QStringLiteral("PushButton17"), QStringLiteral("Help >")), 5,
                          2);
    optionGrid->setColumnStretch(1, 1);

    auto *resultOption = new QGroupBox(QStringLiteral("Results Option"));
    resultOption->setObjectName(QStringLiteral("Frame2"));
    auto *resultOptionLayout = new QVBoxLayout(resultOption);
    m_check15 = new QCheckBox(QStringLiteral("Show source filename next to extracted text"));
    m_check15->setObjectName(QStringLiteral("Check15"));
    m_check1 = new QCheckBox(
        QStringLiteral("Prompt for password because PDF files are password protected"));
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check2 = new QCheckBox(QStringLiteral("Keep duplicate results"));
    m_check2->setObjectName(QStringLiteral("Check2"));
    resultOptionLayout->addWidget(m_check15);
    resultOptionLayout->addWidget(m_check1);
    resultOptionLayout->addWidget(m_check2);
    buildConversionOptions(resultOptionLayout);

    m_progressBar1 = new QProgressBar;
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar2 = new QProgressBar;
    m_progressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    for (QProgressBar *bar : {m_progressBar1, m_progressBar2}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(true);
        bar->setAlignment(Qt::AlignCenter);
        bar->setFormat(ProgressModel::restingCaption());
    }
    connect(m_progress, &ProgressModel::changed, this, [this] {
        m_progressBar1->setValue(m_progress->value());
        m_progressBar1->setFormat(barFormat(m_progress->caption()));
    });

    auto *left = new QWidget;
    left->setObjectName(QStringLiteral("LeftSide"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_listView1, 3);
    leftLayout->addLayout(sourceButtons);
    leftLayout->addWidget(m_listView3, 2);
    leftLayout->addWidget(option);
    leftLayout->addWidget(resultOption);
    auto *stop = makeStopButton(*this);
    auto *barRow = new QHBoxLayout;
    barRow->addWidget(m_progressBar1, 1);
    barRow->addWidget(stop);
    leftLayout->addLayout(barRow);
    leftLayout->addWidget(m_progressBar2);

    // Right: the results and their commands.
    m_listView2 = makeList(QStringLiteral("ListView2"), m_results,
                           QStringLiteral("Double-click item to remove it. Move | line to right "
                                          "and out of window to reveal full names."));
    auto *resultButtons = new QGridLayout;
    resultButtons->addWidget(
        makeButton(QStringLiteral("PushButton6"), QStringLiteral("Save Results As Text File")), 0,
        0);
    resultButtons->addWidget(makeButton(QStringLiteral("PushButton12"),
                                        QStringLiteral("Save As Comma Delim. Text File")),
                             0, 1);
    resultButtons->addWidget(
        makeButton(QStringLiteral("PushButton9"), QStringLiteral("Clear List")), 1, 0);
    resultButtons->addWidget(
        makeButton(QStringLiteral("PushButton3"), QStringLiteral("Copy Results To Clipboard")), 1,
        1);
    auto *right = new QWidget;
    right->setObjectName(QStringLiteral("RightSide"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_listView2, 1);
    rightLayout->addLayout(resultButtons);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("Sides"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(left);
    splitter->addWidget(right);
    // Extra width goes to the results; the left side keeps what its options need.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    auto *layout = new QHBoxLayout(central);
    layout->addWidget(splitter);

    // Column widths follow the result table's layout.
    const auto applyResultWidths = [this] {
        for (int c = 0; c < m_results->columnCount(); ++c)
            m_listView2->setColumnWidth(c, pixelsForTwips(m_results->column(c).widthTwips, this));
    };
    connect(m_results, &ResultTable::layoutChangedTo, this, applyResultWidths);
    applyResultWidths();
    // Wide enough that the results column shows whole beside the options at their natural size.
    resize(pixelsForTwips(17700, this), pixelsForTwips(10500, this));
}

// Every input is written the moment it changes, so nothing needs saving at exit.
void MainWindow::connectSettings() {
    const auto saveText = [this](QLineEdit *edit, const QString &key) {
        connect(edit, &QLineEdit::textChanged, this,
                [this, key](const QString &text) { m_settings.save(key, text); });
    };
    saveText(m_text1, SettingKeys::Text1);
    saveText(m_text2, SettingKeys::Text2);
    saveText(m_text5, SettingKeys::Text5);
    const auto saveCheck = [this](QCheckBox *box, const QString &key) {
        connect(box, &QCheckBox::toggled, this,
                [this, key](bool checked) { m_settings.saveNumber(key, checked ? 1 : 0); });
    };
    saveCheck(m_check15, SettingKeys::Check15);
    saveCheck(m_check1, SettingKeys::Check1);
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
                                findChild<QWidget *>(QStringLiteral("Frame1")),
                                findChild<QWidget *>(QStringLiteral("Frame2")),
                                m_check15,
                                m_check1,
                                m_check2,
                                m_progressBar1,
                                m_progressBar2};
    for (QTableView *list : {sourceView(), m_listView2, m_listView3})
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

void MainWindow::formLoad() {
    Procedure load(m_prompts,
                   ErrorReport::location(QStringLiteral("Form1"), QStringLiteral("Form_Load")));
    const QDir programFolder(QCoreApplication::applicationDirPath());
    load.step(1, [&] { m_closing = false; });
    // Step 2, the skin, has no counterpart: the window keeps Qt's plain look.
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
    load.step(4, [&] {
        if (m_settings.get(SettingKeys::Snapshot).isEmpty())
            recordSampleList(m_settings, programFolder.path());
        if (m_settings.get(SettingKeys::Snapshot).isEmpty())
            recordSampleList(m_settings, programFolder.path());
    });
    load.step(5, [&] { setWindowTitle(productName()); });
    load.step(6, [&] { setWindowIcon(QIcon(QStringLiteral(":/icons/tessaline.png"))); });
    load.step(7, [&] { setApplicationTitle(applicationTitleFor(productName())); });
    load.step(8, [&] {
        m_listView1->setColumnWidth(0, pixelsForTwips(SourceFileList::ColumnWidthTwips, this));
        m_listView2->setColumnWidth(0, pixelsForTwips(m_results->column(0).widthTwips, this));
        m_listView3->setColumnWidth(0, pixelsForTwips(7700, this));
    });
    load.step(9, [&] {
        m_text1->setText(m_settings.get(SettingKeys::Text1));
        m_text2->setText(m_settings.get(SettingKeys::Text2));
        m_text5->setText(m_settings.get(SettingKeys::Text5));
        m_check15->setChecked(m_settings.getNumber(SettingKeys::Check15, 0) == 1);
        m_check1->setChecked(m_settings.getNumber(SettingKeys::Check1, 0) == 1);
    });
    load.step(10, [&] {
        if (!m_converter.install())
            throw StepError(QStringLiteral("The converter could not be installed in ") +
                            QDir::tempPath());
    });
}

void MainWindow::buildConversionOptions(QVBoxLayout *layout) {
    auto *row = new QHBoxLayout;
    auto *jobs = new QSpinBox;
    jobs->setObjectName(QStringLiteral("Jobs"));
    jobs->setRange(1, 64);
    jobs->setValue(
        std::clamp(m_settings.getNumber(SettingKeys::Jobs, QThread::idealThreadCount()), 1, 64));
    jobs->setToolTip(QStringLiteral("How many files are converted at the same time."));
    auto *limit = new QSpinBox;
    limit->setObjectName(QStringLiteral("TimeLimit"));
    limit->setRange(0, 24 * 3600);
    limit->setSuffix(QStringLiteral(" s"));
    limit->setSpecialValueText(QStringLiteral("none"));
    limit->setValue(std::clamp(m_settings.getNumber(SettingKeys::TimeLimit, 120), 0, 24 * 3600));
    limit->setToolTip(QStringLiteral("A file whose conversion takes longer is skipped and named "
                                     "at the end."));
    auto *external = new QCheckBox(QStringLiteral("Convert with pdftotext processes"));
    external->setObjectName(QStringLiteral("UsePdftotext"));
    external->setChecked(m_settings.get(SettingKeys::Converter) == QStringLiteral("pdftotext"));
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
}

void MainWindow::prepareConversions() {
    if (m_runsGoing > 0 || !m_converter.isInstalled())
        return;
    const bool external = m_settings.get(SettingKeys::Converter) == QStringLiteral("pdftotext");
    const int jobs =
        std::clamp(m_settings.getNumber(SettingKeys::Jobs, QThread::idealThreadCount()), 1, 64);
    const int limit = std::max(0, m_settings.getNumber(SettingKeys::TimeLimit, 120));
    const QString kind = QStringLiteral("%1/%2").arg(external).arg(jobs);
    if (!m_service || kind != m_serviceKind) {
        m_conversion.setService(nullptr);
        m_service.reset();
        if (!external && !WorkerPool::installedWorker().isEmpty()) {
            auto workers = std::make_unique<WorkerPool>(WorkerPool::installedWorker(), jobs);
            if (workers->startWorkers())
                m_service = std::move(workers);
        }
        // The workers could not start: pdftotext processes do the work.
        if (!m_service)
            m_service = std::make_unique<ProcessPool>(m_converter.converterPath(), jobs);
        m_serviceKind = kind;
    }
    m_service->setTimeLimit(limit);
    m_conversion.setService(m_service.get());
    m_conversion.setCache(&m_textCache);
}

void MainWindow::stopRun() {
    if (m_runsGoing == 0)
        return;
    m_stopRequested = true;
    m_conversion.cancel();
}

RunEnvironment MainWindow::runEnvironment() {
    prepareConversions();
    RunEnvironment environment(m_prompts, *m_sources, *m_results, *m_progress, m_conversion);
    environment.stopRequested = [this] { return m_stopRequested; };
    environment.setRunning = [this](bool running) {
        if (running) {
            if (m_runsGoing++ == 0)
                m_stopRequested = false;
        } else if (m_runsGoing > 0) {
            --m_runsGoing;
        }
        Q_EMIT runningChanged(m_runsGoing > 0);
    };
    environment.options.promptForPassword = [this] { return m_check1->isChecked(); };
    environment.options.sourceColumn = [this] { return m_check15->isChecked(); };
    environment.options.keepDuplicates = [this] { return m_check2->isChecked(); };
    environment.setBusy = [this](bool busy) { setBusy(busy); };
    return environment;
}

bool MainWindow::isBusy() const {
    return cursor().shape() == Qt::WaitCursor;
}

void MainWindow::setBusy(bool busy) {
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void MainWindow::closeEvent(QCloseEvent *event) {
    Procedure close(m_prompts, ErrorReport::location(QStringLiteral("Form1"),
                                                     QStringLiteral("Form_QueryUnload")));
    close.step(1, [&] { m_closing = true; });
    close.step(2, [&] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    });
    close.step(3, [&] { Q_EMIT closing(); });
    // The close is never refused. A conversion under way ends with the window, and the private
    // converter folder goes, whatever stands in the way. Nothing is saved here: every input was
    // stored when it changed.
    m_stopRequested = true;
    m_conversion.cancel();
    m_conversion.setService(nullptr);
    m_service.reset();
    m_converter.remove();
    event->accept();
}
