#include "engine/ui/textsetdialog.h"

#include "app/errorreport.h"
#include "app/prompts.h"
#include "app/ui/mainwindow.h"
#include "engine/textsetmode.h"
#include "engine/ui/dialogpointer.h"
#include "engine/ui/resultcaption.h"
#include "help/helptexts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

TextSetDialog::TextSetDialog(MainWindow &window) : WindowDialog(window, QStringLiteral("Form3")) {
    buildControls();
    setDialogPointer(*this, m_window, false);

    const auto command = [this](const QString &procedure, auto action) {
        return [this, procedure, action] {
            Procedure handler(m_window.prompts(), location(procedure));
            handler.step(1, [&] { action(); });
        };
    };
    connect(button(QStringLiteral("PushButton2")), &QPushButton::clicked, this,
            command(QStringLiteral("PushButton2_Click"), [this] { addText(); }));
    connect(button(QStringLiteral("PushButton1")), &QPushButton::clicked, this,
            command(QStringLiteral("PushButton1_Click"), [this] { removeSelectedText(); }));
    connect(button(QStringLiteral("PushButton5")), &QPushButton::clicked, this,
            command(QStringLiteral("PushButton5_Click"), [this] { removeAll(); }));
    connect(button(QStringLiteral("PushButton3")), &QPushButton::clicked, this,
            command(QStringLiteral("PushButton3_Click"), [this] { close(); }));
    connect(button(QStringLiteral("PushButton11")), &QPushButton::clicked, this,
            command(QStringLiteral("PushButton11_Click"),
                    [this] { showTextSetHelp(m_window.prompts()); }));
    connect(button(QStringLiteral("PushButton4")), &QPushButton::clicked, this,
            [this] { startExtracting(); });
}

TextSetDialog::~TextSetDialog() = default;

QPushButton *TextSetDialog::button(const QString &name) const {
    return findChild<QPushButton *>(name);
}

void TextSetDialog::buildControls() {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Extract Lines Containing These Text Sets"));
    setWindowIcon(m_window.windowIcon());
    setModal(true);

    m_combo1 = new QComboBox;
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setEditable(false);
    auto *frame2 = new QGroupBox(QStringLiteral("Containing Text"));
    frame2->setObjectName(QStringLiteral("Frame2"));
    (new QVBoxLayout(frame2))->addWidget(m_combo1);

    auto *buttons = new QGridLayout;
    buttons->addWidget(makeButton(QStringLiteral("PushButton2"), QStringLiteral("Add Text")), 0, 0);
    buttons->addWidget(
        makeButton(QStringLiteral("PushButton1"), QStringLiteral("Remove Selected Text")), 0, 1);
    buttons->addWidget(makeButton(QStringLiteral("PushButton5"), QStringLiteral("Remove All")), 0,
                       2);
    buttons->addWidget(
        makeButton(QStringLiteral("PushButton4"), QStringLiteral("Start Extracting")), 1, 0);
    buttons->addWidget(makeButton(QStringLiteral("PushButton11"), QStringLiteral("Help")), 1, 1);
    buttons->addWidget(makeButton(QStringLiteral("PushButton3"), QStringLiteral("Close")), 1, 2);
    buttons->addWidget(makeStopButton(m_window), 1, 3);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame2);
    layout->addLayout(buttons);
}

QStringList TextSetDialog::texts() const {
    QStringList texts;
    texts.reserve(m_combo1->count());
    for (int i = 0; i < m_combo1->count(); ++i)
        texts << m_combo1->itemText(i);
    return texts;
}

void TextSetDialog::addText() {
    const std::optional<QString> answer =
        m_window.prompts().inputBox(QStringLiteral("Enter text:"), QString(), QString());
    if (!answer || answer->isEmpty())
        return;
    // A drop-down list selects nothing until the user picks an entry.
    const int selected = m_combo1->currentIndex();
    m_combo1->addItem(*answer);
    m_combo1->setCurrentIndex(selected);
}

void TextSetDialog::removeSelectedText() {
    const int selected = m_combo1->currentIndex();
    if (selected < 0)
        return;
    m_combo1->removeItem(selected);
    m_combo1->setCurrentIndex(-1);
}

void TextSetDialog::removeAll() {
    m_combo1->clear();
}

RunReport TextSetDialog::startExtracting() {
    QTableView *resultView = m_window.resultView();
    std::unique_ptr<ResultCaption> caption;

    TextSetMode::Inputs inputs;
    inputs.texts = [this] { return texts(); };
    inputs.onFile = [&caption, resultView](const QString &path) {
        if (!caption)
            caption = std::make_unique<ResultCaption>(resultView);
        caption->setFirstCaption(QStringLiteral("Results - Looking at: ") + path);
    };
    inputs.beforeLine = [resultView] {
        QCoreApplication::processEvents();
        resultView->setEnabled(false);
    };
    inputs.afterLine = [resultView] { resultView->setEnabled(true); };
    TextSetMode mode(std::move(inputs));

    RunEnvironment environment = m_window.runEnvironment();
    // The hourglass belongs to this dialog, which is the window in front during the run.
    environment.setBusy = [this](bool busy) { setDialogPointer(*this, m_window, busy); };
    const RunReport report = ExtractionRun(std::move(environment), m_runInProgress).run(mode);
    if (report.end == RunEnd::Busy || report.end == RunEnd::NoFiles)
        return report;

    Procedure run(m_window.prompts(), mode.location());
    m_runInProgress = true;
    // The first column shows its label again, and the dialog goes.
    run.step(9, [&] { caption.reset(); });
    run.step(10, [&] { close(); });
    m_runInProgress = false;
    return report;
}
