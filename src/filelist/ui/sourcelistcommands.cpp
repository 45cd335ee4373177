#include "filelist/ui/sourcelistcommands.h"

#include "app/errorreport.h"
#include "app/prompts.h"
#include "app/ui/mainwindow.h"
#include "filelist/sourcefilelist.h"

#include <QPushButton>

void connectSourceListCommands(MainWindow &window) {
    QObject::connect(window.button(QStringLiteral("PushButton1")), &QPushButton::clicked, &window,
                     [&window] {
                         Procedure command(window.prompts(),
                                           ErrorReport::location(QStringLiteral("Form1"),
                                                                 QStringLiteral("PushButton1_Click")));
                         command.step(1, [&] {
                             const QStringList chosen = window.prompts().openFileNames(
                                 QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"),
                                 QStringLiteral("PDF Files (*.pdf);;All Files (*.*)"), QString());
                             window.sources().append(chosen);
                         });
                     });
    QObject::connect(window.button(QStringLiteral("PushButton14")), &QPushButton::clicked, &window,
                     [&window] {
                         if (!window.isBusy())
                             window.sources().clear();
                     });
}
