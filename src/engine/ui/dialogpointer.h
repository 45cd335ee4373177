#pragma once

class MainWindow;
class QWidget;

// The pointer over a dialog of the main window: the main window's hand over its buttons when
// there is one, the arrow elsewhere, and the hourglass everywhere while the dialog is busy.
void setDialogPointer(QWidget &dialog, const MainWindow &window, bool busy);
