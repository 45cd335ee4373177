#include "results/ui/resultlistcommands.h"

#include "app/errorreport.h"
#include "app/ui/mainwindow.h"
#include "results/resulttable.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

namespace {

// "Clear List" beneath the results: every row goes, the columns stay.
void clearResults(MainWindow &window) {
    Procedure command(window.prompts(), ErrorReport::location(QStringLiteral("Form1"),
                                                              QStringLiteral("PushButton9_Click")));
    command.step(1, [&] { window.results().clear(); });
}

// Double-click: the selected row goes, unless a long command is working.
void removeSelectedRow(MainWindow &window) {
    if (window.isBusy() || window.results().count() == 0)
        return;
    const QItemSelectionModel *selection = window.resultView()->selectionModel();
    const QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
    if (!rows.isEmpty())
        window.results().removeRowAt(rows.first().row());
}

} // namespace

void connectResultListCommands(MainWindow &window) {
    QObject::connect(window.button(QStringLiteral("PushButton9")), &QPushButton::clicked, &window,
                     [&window] { clearResults(window); });
    QObject::connect(window.resultView(), &QTableView::doubleClicked, &window,
                     [&window] { removeSelectedRow(window); });
}
