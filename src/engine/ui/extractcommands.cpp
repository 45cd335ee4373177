/*
 * Wires the extraction panel's buttons to the host. Four buttons start a run straight away, with a
 * mode built from the panel's inputs at the moment of the click; two open a dialog that is made on
 * first use. A run's busy state is passed to the host, and the run control's running flag disables
 * the run buttons while any run goes on. The dialogs are closed when the host closes.
 */
#include "engine/ui/extractcommands.h"

#include "base/errorreport.h"
#include "base/legacynames.h"
#include "engine/extractionmode.h"
#include "engine/linenumbermode.h"
#include "engine/runcontrol.h"
#include "engine/textfiltermode.h"
#include "engine/ui/betweendialog.h"
#include "engine/ui/extractionhost.h"
#include "engine/ui/textsetdialog.h"

#include <QPointer>
#include <QPushButton>

#include <functional>
#include <memory>

namespace {

// makeMode is called on each click, so the mode takes the texts and options as they are then, not
// as they were when the buttons were wired.
void connectRun(ExtractionHost &host, QPushButton *pushButton,
                std::function<std::unique_ptr<ExtractionMode>()> makeMode) {
    QObject::connect(pushButton, &QPushButton::clicked, pushButton,
                     [&host, makeMode = std::move(makeMode)] {
                         ExtractionJob *job = host.runs().prepare(makeMode());
                         // A null job means no run was made; the click then does nothing.
                         if (!job)
                             return;
                         // Connected before start(), so a busyChanged that start() emits is not
                         // missed; the job as context ends the link with the job.
                         QObject::connect(job, &ExtractionJob::busyChanged, job,
                                          [&host](bool busy) { host.setBusy(busy); });
                         job->start();
                     });
    // A run under way refuses another.
    QObject::connect(&host.runs(), &RunControl::runningChanged, pushButton,
                     [pushButton](bool running) { pushButton->setEnabled(!running); });
}

// Shows a dialog of the window, making it on first use; closing it only hides it.
template <typename Dialog>
void connectDialog(ExtractionHost &host, QPushButton *pushButton, const QString &button) {
    // Shared so that the click handler and the closing action see one dialog; the QPointer turns
    // null if the dialog is deleted, and the next click then makes a new one.
    auto dialog = std::make_shared<QPointer<Dialog>>();
    QObject::connect(pushButton, &QPushButton::clicked, pushButton, [&host, button, dialog] {
        Procedure command(host.prompts(), ErrorReport::location(ObjectNames::MainForm,
                                                                ErrorLocations::clickOf(button)));
        command.step(1, [&] {
            // An existing dialog is reused, so its inputs are as the user left them.
            if (!*dialog)
                *dialog = new Dialog(host);
        });
        // raise and activateWindow bring a dialog that is already shown to the front.
        command.step(2, [&] {
            (*dialog)->show();
            (*dialog)->raise();
            (*dialog)->activateWindow();
        });
    });
    // The dialogs go for good with the window.
    host.whenClosing([dialog] {
        // The dialog may never have been made, or may already be deleted.
        if (*dialog)
            (*dialog)->close();
    });
}

} // namespace

void connectExtractionCommands(ExtractionHost &host) {
    ExtractionPanel &panel = host.panel();
    connectRun(host, panel.allLinesButton(), [] { return std::make_unique<AllLinesMode>(); });
    // The text and the match options are read through the captured panel at click time.
    connectRun(host, panel.containingButton(), [&panel] {
        return std::make_unique<TextFilterMode>(TextFilterMode::Kind::Containing,
                                                panel.containingText(), panel.matchOptions());
    });
    connectRun(host, panel.notContainingButton(), [&panel] {
        return std::make_unique<TextFilterMode>(TextFilterMode::Kind::NotContaining,
                                                panel.notContainingText(), panel.matchOptions());
    });
    connectRun(host, panel.lineNumbersButton(),
               [&panel] { return std::make_unique<LineNumberMode>(panel.lineNumbersText()); });
    // The object name identifies the button in the error report of a failed click.
    connectDialog<BetweenDialog>(host, panel.betweenButton(), ObjectNames::BetweenButton);
    connectDialog<TextSetDialog>(host, panel.textSetButton(), ObjectNames::TextSetButton);
}
