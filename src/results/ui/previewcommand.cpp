#include "results/ui/previewcommand.h"

#include "app/ui/mainwindow.h"

void connectPreviewCommand(MainWindow &) {}
