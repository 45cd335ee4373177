#include "engine/ui/dialogpointer.h"

#include <QPushButton>

void setDialogPointer(QWidget &dialog, const std::optional<QCursor> &hand, bool busy) {
    if (busy)
        dialog.setCursor(Qt::WaitCursor);
    else
        dialog.unsetCursor();
    // A button's own pointer would show through the hourglass, so it goes while busy.
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (hand && !busy)
            button->setCursor(*hand);
        else
            button->unsetCursor();
    }
}
