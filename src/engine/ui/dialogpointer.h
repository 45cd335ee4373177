#pragma once

#include <QCursor>

#include <optional>

class QWidget;

// The pointer over a dialog of the main window: the window's hand over its buttons when there
// is one, the arrow elsewhere, and the hourglass everywhere while the dialog is busy.
void setDialogPointer(QWidget &dialog, const std::optional<QCursor> &hand, bool busy);
