#include "help/ui/helpcommands.h"

#include "app/errorreport.h"
#include "app/prompts.h"
#include "app/ui/mainwindow.h"
#include "help/helptexts.h"

#include <QPushButton>

#include <functional>

namespace {

void connectHelp(MainWindow &window, const QString &name, std::function<void(Prompts &)> show) {
    QObject::connect(window.button(name), &QPushButton::clicked, &window,
                     [&window, name, show = std::move(show)] {
                         Procedure command(window.prompts(),
                                           ErrorReport::location(QStringLiteral("Form1"),
                                                                 name + QStringLiteral("_Click")));
                         command.step(1, [&] { show(window.prompts()); });
                     });
}

} // namespace

void connectHelpCommands(MainWindow &window) {
    connectHelp(window, QStringLiteral("PushButton16"),
                [](Prompts &prompts) { prompts.message(HelpTexts::general()); });
    connectHelp(window, QStringLiteral("PushButton10"),
                [](Prompts &prompts) { prompts.message(HelpTexts::lineNumbers()); });
    connectHelp(window, QStringLiteral("PushButton11"), showBetweenHelp);
    connectHelp(window, QStringLiteral("PushButton17"), showTextSetHelp);
}
