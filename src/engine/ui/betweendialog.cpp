#include "engine/ui/betweendialog.h"

#include "app/errorreport.h"
#include "app/ui/mainwindow.h"
#include "engine/betweenmode.h"
#include "engine/ui/dialogpointer.h"
#include "help/helptexts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

BetweenDialog::BetweenDialog(MainWindow &window) : WindowDialog(window, QStringLiteral("Form2")) {
    buildControls();
    setDialogPointer(*this, m_window, false);
    formLoad();

    SettingsStore &settings = m_window.settings();
    connect(m_text1, &QLineEdit::textChanged, this,
            [&settings](const QString &text) { settings.save(SettingKeys::StartWith, text); });
    connect(m_text2, &QLineEdit::textChanged, this,
            [&settings](const QString &text) { settings.save(SettingKeys::EndWith, text); });
    connect(m_check1, &QCheckBox::toggled, this,
            [&settings](bool on) { settings.saveNumber(SettingKeys::Check21, on ? 1 : 0); });
    connect(m_check2, &QCheckBox::toggled, this,
            [&settings](bool on) { settings.saveNumber(SettingKeys::Check22, on ? 1 : 0); });

    connect(button(QStringLiteral("PushButton4")), &QPushButton::clicked, this,
            [this] { startExtracting(); });
    connect(button(QStringLiteral("PushButton11")), &QPushButton::clicked, this, [this] {
        Procedure command(m_window.prompts(), location(QStringLiteral("PushButton11_Click")));
        command.step(1, [&] { showBetweenHelp(m_window.prompts()); });
    });
    connect(button(QStringLiteral("PushButton1")), &QPushButton::clicked, this, [this] {
        Procedure command(m_window.prompts(), location(QStringLiteral("PushButton1_Click")));
        command.step(1, [&] { close(); });
    });
}

BetweenDialog::~BetweenDialog() = default;

QPushButton *BetweenDialog::button(const QString &name) const {
    return findChild<QPushButton *>(name);
}

void BetweenDialog::buildControls() {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Extract Between"));
    setWindowIcon(m_window.windowIcon());
    setModal(true);

    m_text1 = new QLineEdit;
    m_text1->setObjectName(QStringLiteral("Text1"));
    auto *frame2 = new QGroupBox(QStringLiteral("Start with (X)"));
    frame2->setObjectName(QStringLiteral("Frame2"));
    (new QVBoxLayout(frame2))->addWidget(m_text1);

    m_text2 = new QLineEdit;
    m_text2->setObjectName(QStringLiteral("Text2"));
    auto *frame1 = new QGroupBox(QStringLiteral("End with (Y)"));
    frame1->setObjectName(QStringLiteral("Frame1"));
    (new QVBoxLayout(frame1))->addWidget(m_text2);

    m_check1 = new QCheckBox(QStringLiteral("Include (X) text in Results"));
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check2 = new QCheckBox(QStringLiteral("Include (Y) text in Results"));
    m_check2->setObjectName(QStringLiteral("Check2"));
    auto *frame3 = new QGroupBox(QStringLiteral("Include Option"));
    frame3->setObjectName(QStringLiteral("Frame3"));
    auto *options = new QVBoxLayout(frame3);
    options->addWidget(m_check1);
    options->addWidget(m_check2);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(
        makeButton(QStringLiteral("PushButton4"), QStringLiteral("Start Extracting")));
    buttons->addWidget(makeButton(QStringLiteral("PushButton11"), QStringLiteral("Help")));
    buttons->addWidget(makeButton(QStringLiteral("PushButton1"), QStringLiteral("Close")));
    buttons->addWidget(makeStopButton(m_window));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame2);
    layout->addWidget(frame1);
    layout->addWidget(frame3);
    layout->addLayout(buttons);
}

void BetweenDialog::formLoad() {
    Procedure load(m_window.prompts(), location(QStringLiteral("Form_Load")));
    const SettingsStore &settings = m_window.settings();
    load.step(1, [&] { m_text1->setText(settings.get(SettingKeys::StartWith)); });
    load.step(2, [&] { m_text2->setText(settings.get(SettingKeys::EndWith)); });
    load.step(3, [&] { m_check1->setChecked(settings.getNumber(SettingKeys::Check21, 1) == 1); });
    load.step(4, [&] { m_check2->setChecked(settings.getNumber(SettingKeys::Check22, 1) == 1); });
}

RunReport BetweenDialog::startExtracting() {
    BetweenMode::Inputs inputs;
    inputs.start = [this] { return m_text1->text(); };
    inputs.end = [this] { return m_text2->text(); };
    inputs.includeStart = [this] { return m_check1->isChecked(); };
    inputs.includeEnd = [this] { return m_check2->isChecked(); };
    inputs.onStart = [] { QCoreApplication::processEvents(); };
    BetweenMode mode(std::move(inputs));

    RunEnvironment environment = m_window.runEnvironment();
    // The hourglass belongs to this dialog, which is the window in front during the run.
    environment.setBusy = [this](bool busy) { setDialogPointer(*this, m_window, busy); };
    return ExtractionRun(std::move(environment), m_runInProgress).run(mode);
}
