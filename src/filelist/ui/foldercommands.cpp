#include "filelist/ui/foldercommands.h"

#include "app/ui/mainwindow.h"
#include "filelist/sourcefilelist.h"

void connectFolderCommands(MainWindow &) {}

void scanDroppedFolder(MainWindow &, const QString &) {}
