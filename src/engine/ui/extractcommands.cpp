#include "engine/ui/extractcommands.h"

#include "app/ui/mainwindow.h"
#include "engine/extractionmode.h"
#include "engine/extractionrun.h"

#include <QPushButton>

namespace {

void runMode(MainWindow &window, ExtractionMode &mode) {
    ExtractionRun(window.runEnvironment(), window.runInProgress()).run(mode);
}

} // namespace

void connectExtractionCommands(MainWindow &window) {
    QObject::connect(window.button(QStringLiteral("PushButton13")), &QPushButton::clicked, &window,
                     [&window] {
                         AllLinesMode mode;
                         runMode(window, mode);
                     });
}
