#include "help/ui/samplecommands.h"

#include "base/errorreport.h"
#include "base/legacynames.h"
#include "base/prompts.h"
#include "filelist/samplefiles.h"
#include "filelist/sourcefilelist.h"
#include "help/ui/helphost.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QUrl>

namespace {

void loadSampleFiles(HelpHost &host) {
    Procedure command(host.prompts(), ErrorReport::location(
                                          ObjectNames::MainForm,
                                          ErrorLocations::clickOf(ObjectNames::LoadSamplesButton)));
    // Looked for beside the running program each time: a moved or another installation adds
    // its own samples.
    command.step(
        1, [&] { SampleFiles::addTo(host.sources(), QCoreApplication::applicationDirPath()); });
    command.step(2, [&] {
        const QString folder = SampleFiles::folder(QCoreApplication::applicationDirPath());
        if (!QFileInfo(folder).isDir()) {
            host.prompts().message(QStringLiteral("No sample files were found: there is no "
                                                  "folder %1.")
                                       .arg(QDir::toNativeSeparators(folder)));
            return;
        }
        // Asked also when nothing was added: the folder is worth a look either way.
        if (!host.prompts().question(QStringLiteral(
                "Would you like this software to open the folder where these sample files are "
                "stored (so that you can view them before working with them)?")))
            return;
        // Without a file manager nothing opens: the user is told, with the folder to look in.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder + QLatin1Char('/'))))
            host.prompts().message(QStringLiteral("No program could be started to show ") +
                                   QDir::toNativeSeparators(folder) + QStringLiteral("."));
    });
}

} // namespace

void connectSampleCommands(HelpHost &host) {
    QPushButton *load = host.buttons().loadSamples;
    QObject::connect(load, &QPushButton::clicked, load, [&host] { loadSampleFiles(host); });
}
