#include "results/ui/resultlistcommands.h"

#include "base/errorreport.h"
#include "base/legacynames.h"
#include "results/resulttable.h"
#include "results/ui/resultshost.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

namespace {

// "Clear List" beneath the results: every row goes, the columns stay.
void clearResults(ResultsHost &host) {
    Procedure command(host.prompts(), ErrorReport::location(ObjectNames::MainForm,
                                                            ErrorLocations::clickOf(
                                                                ObjectNames::ClearResultsButton)));
    command.step(1, [&] { host.results().clear(); });
}

// Double-click: the selected row goes, unless a long command is working.
void removeSelectedRow(ResultsHost &host) {
    if (host.isBusy() || host.results().count() == 0)
        return;
    const QItemSelectionModel *selection = host.resultView()->selectionModel();
    const QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
    if (!rows.isEmpty())
        host.results().removeRowAt(rows.first().row());
}

} // namespace

void connectResultListCommands(ResultsHost &host) {
    QPushButton *clear = host.button(ObjectNames::ClearResultsButton);
    QObject::connect(clear, &QPushButton::clicked, clear, [&host] { clearResults(host); });
    QObject::connect(host.resultView(), &QTableView::doubleClicked, host.resultView(),
                     [&host] { removeSelectedRow(host); });
}
