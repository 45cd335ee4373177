#include "help/ui/samplecommands.h"

#include "base/errorreport.h"
#include "base/legacynames.h"
#include "base/prompts.h"
#include "filelist/samplefiles.h"
#include "filelist/sourcefilelist.h"
#include "help/ui/helphost.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>

namespace {

void loadSampleFiles(HelpHost &host) {
    Procedure command(host.prompts(), ErrorReport::location(
                                          ObjectNames::MainForm,
                                          ErrorLocations::clickOf(ObjectNames::LoadSamplesButton)));
    command.step(1, [&] { addRecordedSamples(host.settings(), host.sources()); });
    command.step(2, [&] {
        // Asked also when nothing was added: the folder is worth a look either way.
        if (host.prompts().question(QStringLiteral(
                "Would you like this software to open the folder where these sample files are "
                "stored (so that you can view them before working with them)?")))
            QDesktopServices::openUrl(QUrl::fromLocalFile(
                SampleFiles::folder(QCoreApplication::applicationDirPath()) + QLatin1Char('/')));
    });
}

} // namespace

void connectSampleCommands(HelpHost &host) {
    QPushButton *load = host.buttons().loadSamples;
    QObject::connect(load, &QPushButton::clicked, load, [&host] { loadSampleFiles(host); });
}
