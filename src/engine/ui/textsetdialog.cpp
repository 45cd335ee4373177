/*
 * Keeps the dialog's texts in a combo box and starts a TextSetMode run over them through the
 * host's RunControl. The command helper wraps each button's action in a Procedure step, so a
 * failure is reported against that button; the start button goes through connectStartButton
 * instead. While a run goes, the mode's file callback creates a ResultCaption over the main
 * results view when the first file comes and renames its first column for each file. When the run
 * ends with anything other than NoFiles, runFinished drops that caption and closes the dialog.
 */
#include "engine/ui/textsetdialog.h"

#include "base/errorreport.h"
#include "base/legacynames.h"
#include "base/prompts.h"
#include "engine/runcontrol.h"
#include "engine/textsetmode.h"
#include "engine/ui/extractionhost.h"
#include "engine/ui/resultcaption.h"
#include "engine/ui/stopbutton.h"
#include "help/helptexts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TextSetDialog::TextSetDialog(ExtractionHost &host)
    : WindowDialog(host, ObjectNames::TextSetForm),
      m_caption(std::make_shared<std::unique_ptr<ResultCaption>>()) {
    buildControls();
    // Starts with the normal pointer, before any run.
    setBusy(false);

    // action is copied into the returned lambda, which outlives this call; the button name picks
    // the error-report location.
    const auto command = [this](const QString &button, auto action) {
        return [this, button, action] {
            Procedure handler(m_host.prompts(), location(ErrorLocations::clickOf(button)));
            handler.step(1, [&] { action(); });
        };
    };
    connect(button(ObjectNames::AddTextButton), &QPushButton::clicked, this,
            command(ObjectNames::AddTextButton, [this] { addText(); }));
    connect(button(ObjectNames::RemoveTextButton), &QPushButton::clicked, this,
            command(ObjectNames::RemoveTextButton, [this] { removeSelectedText(); }));
    connect(button(ObjectNames::RemoveAllTextsButton), &QPushButton::clicked, this,
            command(ObjectNames::RemoveAllTextsButton, [this] { removeAll(); }));
    connect(button(ObjectNames::TextSetCloseButton), &QPushButton::clicked, this,
            command(ObjectNames::TextSetCloseButton, [this] { close(); }));
    connect(button(ObjectNames::TextSetDialogHelpButton), &QPushButton::clicked, this,
            command(ObjectNames::TextSetDialogHelpButton,
                    [this] { showTextSetHelp(m_host.prompts()); }));
    connectStartButton(button(ObjectNames::TextSetStartButton), [this] { startExtracting(); });
}

TextSetDialog::~TextSetDialog() = default;

QPushButton *TextSetDialog::button(const QString &name) const {
    return findChild<QPushButton *>(name);
}

void TextSetDialog::buildControls() {
    setObjectName(ObjectNames::TextSetForm);
    setWindowTitle(QStringLiteral("Extract Lines Containing These Text Sets"));
    setModal(true);

    m_texts = new QComboBox;
    m_texts->setObjectName(ObjectNames::TextSetList);
    // Not editable, so texts enter only through addText.
    m_texts->setEditable(false);
    auto *textsFrame = new QGroupBox(QStringLiteral("Containing Text"));
    textsFrame->setObjectName(ObjectNames::TextSetFrame);
    (new QVBoxLayout(textsFrame))->addWidget(m_texts);

    auto *buttons = new QGridLayout;
    buttons->addWidget(makeButton(ObjectNames::AddTextButton, QStringLiteral("Add Text")), 0, 0);
    buttons->addWidget(
        makeButton(ObjectNames::RemoveTextButton, QStringLiteral("Remove Selected Text")), 0, 1);
    buttons->addWidget(makeButton(ObjectNames::RemoveAllTextsButton, QStringLiteral("Remove All")),
                       0, 2);
    buttons->addWidget(
        makeButton(ObjectNames::TextSetStartButton, QStringLiteral("Start Extracting")), 1, 0);
    buttons->addWidget(makeButton(ObjectNames::TextSetDialogHelpButton, QStringLiteral("Help")), 1,
                       1);
    buttons->addWidget(makeButton(ObjectNames::TextSetCloseButton, QStringLiteral("Close")), 1, 2);
    // A Stop button beside Close, enabled only while a run goes.
    buttons->addWidget(makeStopButton(m_host.runs()), 1, 3);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(textsFrame);
    layout->addLayout(buttons);
}

QStringList TextSetDialog::texts() const {
    QStringList texts;
    texts.reserve(m_texts->count());
    for (int i = 0; i < m_texts->count(); ++i)
        texts << m_texts->itemText(i);
    return texts;
}

void TextSetDialog::addText() {
    // A cancelled or empty answer adds nothing; a text already listed is added again.
    const std::optional<QString> answer =
        m_host.prompts().inputBox(QStringLiteral("Enter text:"), QString(), QString());
    if (!answer || answer->isEmpty())
        return;
    // The text just added shows, so the user sees it went in.
    m_texts->addItem(*answer);
    m_texts->setCurrentIndex(m_texts->count() - 1);
}

void TextSetDialog::removeSelectedText() {
    const int selected = m_texts->currentIndex();
    if (selected < 0)
        return;
    m_texts->removeItem(selected);
    // Nothing stays selected afterwards, so a second click of Remove does nothing until a text is
    // chosen.
    m_texts->setCurrentIndex(-1);
}

void TextSetDialog::removeAll() {
    m_texts->clear();
}

ExtractionJob *TextSetDialog::startExtracting() {
    QTableView *resultView = m_host.resultView();
    // A copy of the shared slot, so the callback does not need this.
    auto caption = m_caption;
    const auto showFile = [caption, resultView](const QString &path) {
        // Only the first file creates the caption; later ones reuse it. For "/a/b.pdf" the column
        // reads "Results - Looking at: /a/b.pdf".
        if (!*caption)
            *caption = std::make_unique<ResultCaption>(resultView);
        (*caption)->setFirstCaption(QStringLiteral("Results - Looking at: ") + path);
    };
    // prepare gives null while another run goes on; nothing is connected or started then.
    ExtractionJob *job = m_host.runs().prepare(
        std::make_unique<TextSetMode>(texts(), m_host.matchOptions(), showFile));
    if (!job)
        return nullptr;
    // The hourglass belongs to this dialog, which is the window in front during the run.
    connect(job, &ExtractionJob::busyChanged, this, &TextSetDialog::setBusy);
    connect(job, &ExtractionJob::finished, this,
            [this](const RunReport &report) { runFinished(report.end != RunEnd::NoFiles); });
    job->start();
    return job;
}

void TextSetDialog::runFinished(bool closeNow) {
    if (!closeNow)
        return;
    // Reported under the start button's location, the procedure the run began from.
    Procedure run(m_host.prompts(),
                  location(ErrorLocations::clickOf(ObjectNames::TextSetStartButton)));
    // The first column shows its label again, and the dialog goes.
    run.step(9, [&] { m_caption->reset(); });
    run.step(10, [&] { close(); });
}
