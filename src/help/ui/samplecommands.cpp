#include "help/ui/samplecommands.h"

#include "app/errorreport.h"
#include "app/prompts.h"
#include "app/ui/mainwindow.h"
#include "help/samplefiles.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>

namespace {

void loadSampleFiles(MainWindow &window) {
    Procedure command(
        window.prompts(),
        ErrorReport::location(QStringLiteral("Form1"), QStringLiteral("PushButton20_Click")));
    command.step(1, [&] { addRecordedSamples(window.settings(), window.sources()); });
    command.step(2, [&] {
        // Asked also when nothing was added: the folder is worth a look either way.
        if (window.prompts().question(QStringLiteral(
                "Would you like this software to open the folder where these sample files are "
                "stored (so that you can view them before working with them)?")))
            QDesktopServices::openUrl(QUrl::fromLocalFile(
                SampleFiles::folder(QCoreApplication::applicationDirPath()) + QLatin1Char('/')));
    });
}

} // namespace

void connectSampleCommands(MainWindow &window) {
    QObject::connect(window.button(QStringLiteral("PushButton20")), &QPushButton::clicked, &window,
                     [&window] { loadSampleFiles(window); });
}
