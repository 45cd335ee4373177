/*
 * Builds the Extract Between dialog, brings back its last inputs from the settings store, saves
 * each input as soon as it changes, and on Start hands a BetweenMode built from the inputs to the
 * host's run control. Help and Close clicks run inside a Procedure named by their button, and the
 * started job's busy changes drive this dialog's setBusy.
 */
#include "engine/ui/betweendialog.h"

#include "base/errorreport.h"
#include "base/settingsstore.h"
#include "engine/betweenmode.h"
#include "engine/runcontrol.h"
#include "engine/ui/extractionhost.h"
#include "engine/ui/stopbutton.h"
#include "help/helptexts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

BetweenDialog::BetweenDialog(ExtractionHost &host) : WindowDialog(host, ObjectNames::BetweenForm) {
    buildControls();
    setBusy(false);
    restoreInputs();

    // The saving connections come only after restoreInputs: setText and setChecked emit their
    // signals, so connected earlier they would write the restored values straight back.
    SettingsStore &settings = m_host.settings();
    connect(m_startText, &QLineEdit::textChanged, this,
            [&settings](const QString &text) { settings.save(SettingKeys::StartWith, text); });
    connect(m_endText, &QLineEdit::textChanged, this,
            [&settings](const QString &text) { settings.save(SettingKeys::EndWith, text); });
    connect(m_includeStart, &QCheckBox::toggled, this, [&settings](bool on) {
        // Check boxes are stored as the numbers 1 and 0, read back in restoreInputs.
        settings.saveNumber(SettingKeys::BetweenIncludeStart, on ? 1 : 0);
    });
    connect(m_includeEnd, &QCheckBox::toggled, this, [&settings](bool on) {
        settings.saveNumber(SettingKeys::BetweenIncludeEnd, on ? 1 : 0);
    });
    connect(m_matchCase, &QCheckBox::toggled, this, [&settings](bool on) {
        settings.saveNumber(SettingKeys::BetweenMatchCase, on ? 1 : 0);
    });
    connect(m_ignoreAccents, &QCheckBox::toggled, this, [&settings](bool on) {
        settings.saveNumber(SettingKeys::BetweenIgnoreAccents, on ? 1 : 0);
    });

    // Buttons are found by object name, the same names passed to makeButton in buildControls.
    connectStartButton(button(ObjectNames::BetweenStartButton), [this] { startExtracting(); });
    connect(button(ObjectNames::BetweenDialogHelpButton), &QPushButton::clicked, this, [this] {
        // Help runs as a one-step Procedure at the help button's click location, as Close does
        // below.
        Procedure command(m_host.prompts(),
                          location(ErrorLocations::clickOf(ObjectNames::BetweenDialogHelpButton)));
        command.step(1, [&] { showBetweenHelp(m_host.prompts()); });
    });
    connect(button(ObjectNames::BetweenCloseButton), &QPushButton::clicked, this, [this] {
        Procedure command(m_host.prompts(),
                          location(ErrorLocations::clickOf(ObjectNames::BetweenCloseButton)));
        command.step(1, [&] { close(); });
    });
}

BetweenDialog::~BetweenDialog() = default;

QPushButton *BetweenDialog::button(const QString &name) const {
    // nullptr when no child QPushButton has that object name.
    return findChild<QPushButton *>(name);
}

void BetweenDialog::buildControls() {
    setObjectName(ObjectNames::BetweenForm);
    setWindowTitle(QStringLiteral("Extract Between"));
    setModal(true);

    // Widgets are made without a parent; adding them to a layout set on a widget makes that widget
    // their parent.
    m_startText = new QLineEdit;
    m_startText->setObjectName(ObjectNames::BetweenStartText);
    auto *startFrame = new QGroupBox(QStringLiteral("Start with (X)"));
    startFrame->setObjectName(ObjectNames::BetweenStartFrame);
    (new QVBoxLayout(startFrame))->addWidget(m_startText);

    m_endText = new QLineEdit;
    m_endText->setObjectName(ObjectNames::BetweenEndText);
    auto *endFrame = new QGroupBox(QStringLiteral("End with (Y)"));
    endFrame->setObjectName(ObjectNames::BetweenEndFrame);
    (new QVBoxLayout(endFrame))->addWidget(m_endText);

    m_includeStart = new QCheckBox(QStringLiteral("Include (X) text in Results"));
    m_includeStart->setObjectName(ObjectNames::IncludeStartBox);
    m_includeEnd = new QCheckBox(QStringLiteral("Include (Y) text in Results"));
    m_includeEnd->setObjectName(ObjectNames::IncludeEndBox);
    auto *includeFrame = new QGroupBox(QStringLiteral("Include Option"));
    includeFrame->setObjectName(ObjectNames::BetweenIncludeFrame);
    auto *options = new QVBoxLayout(includeFrame);
    options->addWidget(m_includeStart);
    options->addWidget(m_includeEnd);

    m_matchCase = new QCheckBox(QStringLiteral("Match case"));
    m_matchCase->setObjectName(ObjectNames::BetweenMatchCaseBox);
    m_ignoreAccents = new QCheckBox(QStringLiteral("Ignore accents and ligatures"));
    m_ignoreAccents->setObjectName(ObjectNames::BetweenIgnoreAccentsBox);
    m_ignoreAccents->setToolTip(QStringLiteral("\"é\" finds \"e\", \"ﬁ\" finds \"fi\", \"ß\" finds "
                                               "\"ss\"; with case ignored, in any case."));
    auto *matchFrame = new QGroupBox(QStringLiteral("Match Option"));
    matchFrame->setObjectName(ObjectNames::BetweenMatchFrame);
    auto *matching = new QHBoxLayout(matchFrame);
    matching->addWidget(m_matchCase);
    matching->addWidget(m_ignoreAccents);
    matching->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(
        makeButton(ObjectNames::BetweenStartButton, QStringLiteral("Start Extracting")));
    buttons->addWidget(makeButton(ObjectNames::BetweenDialogHelpButton, QStringLiteral("Help")));
    buttons->addWidget(makeButton(ObjectNames::BetweenCloseButton, QStringLiteral("Close")));
    buttons->addWidget(makeStopButton(m_host.runs()));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(startFrame);
    layout->addWidget(endFrame);
    layout->addWidget(includeFrame);
    layout->addWidget(matchFrame);
    layout->addLayout(buttons);
}

void BetweenDialog::restoreInputs() {
    // The first four inputs are each restored as their own numbered step of the load Procedure.
    Procedure load(m_host.prompts(), location(ErrorLocations::FormLoad));
    const SettingsStore &settings = m_host.settings();
    load.step(1, [&] { m_startText->setText(settings.get(SettingKeys::StartWith)); });
    load.step(2, [&] { m_endText->setText(settings.get(SettingKeys::EndWith)); });
    load.step(3, [&] {
        // The include boxes start checked when nothing is stored (default 1); any stored number
        // other than 1 leaves them unchecked.
        m_includeStart->setChecked(settings.getNumber(SettingKeys::BetweenIncludeStart, 1) == 1);
    });
    load.step(4, [&] {
        m_includeEnd->setChecked(settings.getNumber(SettingKeys::BetweenIncludeEnd, 1) == 1);
    });
    // Match case and ignore accents default to 0, unchecked, and are set outside the Procedure's
    // steps.
    m_matchCase->setChecked(settings.getNumber(SettingKeys::BetweenMatchCase, 0) == 1);
    m_ignoreAccents->setChecked(settings.getNumber(SettingKeys::BetweenIgnoreAccents, 0) == 1);
}

ExtractionJob *BetweenDialog::startExtracting() {
    // The inputs are read once here; later edits do not reach a run already prepared.
    BetweenMode::Inputs inputs;
    inputs.start = m_startText->text();
    inputs.end = m_endText->text();
    inputs.includeStart = m_includeStart->isChecked();
    inputs.includeEnd = m_includeEnd->isChecked();
    inputs.matching.matchCase = m_matchCase->isChecked();
    inputs.matching.ignoreAccents = m_ignoreAccents->isChecked();
    // prepare may give nullptr; then no job starts and nullptr goes back to the caller.
    ExtractionJob *job = m_host.runs().prepare(std::make_unique<BetweenMode>(std::move(inputs)));
    if (!job)
        return nullptr;
    // The hourglass belongs to this dialog, which is the window in front during the run.
    connect(job, &ExtractionJob::busyChanged, this, &BetweenDialog::setBusy);
    // Connected before start, so no busy change of the run goes unseen.
    job->start();
    return job;
}
