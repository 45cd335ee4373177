#include "results/ui/exportcommands.h"

#include "app/ui/mainwindow.h"

void connectExportCommands(MainWindow &) {}
