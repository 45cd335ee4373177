/*
 * Connects each of the four help buttons to a handler that shows one help message. connectHelp
 * wraps every click in a Procedure whose error location is built from the main form's name and the
 * button's name.
 */
#include "help/ui/helpcommands.h"

#include "base/errorreport.h"
#include "base/legacynames.h"
#include "base/prompts.h"
#include "help/helptexts.h"
#include "help/ui/helphost.h"

#include <QPushButton>

#include <functional>

namespace {

void connectHelp(HelpHost &host, QPushButton *button, const QString &name,
                 std::function<void(Prompts &)> show) {
    // host is captured by reference, so it must outlive the buttons; name and show are captured by
    // value.
    QObject::connect(button, &QPushButton::clicked, button, [&host, name, show = std::move(show)] {
        Procedure command(host.prompts(), ErrorReport::location(ObjectNames::MainForm,
                                                                ErrorLocations::clickOf(name)));
        // The message is shown as step 1 of the Procedure, so a failure while showing it is
        // reported under this button's location.
        command.step(1, [&] { show(host.prompts()); });
    });
}

} // namespace

void connectHelpCommands(HelpHost &host) {
    const HelpHost::Buttons &buttons = host.buttons();
    connectHelp(host, buttons.help, ObjectNames::HelpButton,
                [](Prompts &prompts) { prompts.message(HelpTexts::general()); });
    connectHelp(host, buttons.lineNumbersHelp, ObjectNames::LineNumbersHelpButton,
                [](Prompts &prompts) { prompts.message(HelpTexts::lineNumbers()); });
    connectHelp(host, buttons.betweenHelp, ObjectNames::BetweenHelpButton, showBetweenHelp);
    connectHelp(host, buttons.textSetHelp, ObjectNames::TextSetHelpButton, showTextSetHelp);
}
