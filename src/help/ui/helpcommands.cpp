#include "help/ui/helpcommands.h"

#include "app/ui/mainwindow.h"

void connectHelpCommands(MainWindow &) {}
