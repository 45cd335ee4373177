#pragma once

#include <QString>

class QPushButton;
class QTableView;

// Report-style lists: whole rows, every row as high as the next so that a million rows scroll as
// smoothly as ten, no grid, a header aligned left, and a frame that shows the focus. Tab goes on
// to the next control, as everywhere else (Ctrl+Tab too); the arrow keys move within a list.
void setUpReportList(QTableView *view, const QString &objectName, const QString &tooltip);

// A command button: Enter on it when focused presses it.
QPushButton *makeCommandButton(const QString &objectName, const QString &caption);
