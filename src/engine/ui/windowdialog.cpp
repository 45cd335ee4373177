/*
 * Base for the main window's dialogs: each is parented to the host's dialog parent and takes its
 * icon, with helpers for error locations, buttons, the busy pointer and the start button.
 * closeEvent asks the host, inside a Procedure step, whether the program is closing. Only then is
 * the close accepted and the dialog deleted later; otherwise the close is refused and the dialog
 * just hides.
 */
#include "engine/ui/windowdialog.h"

#include "base/errorreport.h"
#include "base/legacynames.h"
#include "engine/runcontrol.h"
#include "engine/ui/dialogpointer.h"
#include "engine/ui/extractionhost.h"

#include <QCloseEvent>
#include <QPushButton>

WindowDialog::WindowDialog(ExtractionHost &host, QString form)
    : QDialog(&host.dialogParent()), m_host(host), m_form(std::move(form)) {
    setWindowIcon(host.dialogParent().windowIcon());
}

QString WindowDialog::location(const QString &procedure) const {
    return ErrorReport::location(m_form, procedure);
}

QPushButton *WindowDialog::makeButton(const QString &name, const QString &caption) {
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

void WindowDialog::setBusy(bool busy) {
    setDialogPointer(*this, m_host.handCursor(), busy);
}

void WindowDialog::connectStartButton(QPushButton *start, std::function<void()> startRun) {
    start->setDefault(true);
    connect(start, &QPushButton::clicked, this, std::move(startRun));
    // Set from the current state, since runningChanged only reports later changes.
    start->setEnabled(!m_host.runs().isRunning());
    connect(&m_host.runs(), &RunControl::runningChanged, start,
            [start](bool running) { start->setEnabled(!running); });
}

void WindowDialog::closeEvent(QCloseEvent *event) {
    Procedure unload(m_host.prompts(), location(ErrorLocations::FormQueryUnload));
    // Starts false, so unless the step sets it the dialog only hides.
    bool closing = false;
    unload.step(1, [&] { closing = m_host.isClosing(); });
    if (closing) {
        event->accept();
        deleteLater();
        return;
    }
    event->ignore();
    hide();
}
