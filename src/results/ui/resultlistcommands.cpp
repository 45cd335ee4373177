#include "results/ui/resultlistcommands.h"

#include "base/errorreport.h"
#include "base/legacynames.h"
#include "filelist/ui/opensource.h"
#include "results/resulttable.h"
#include "results/ui/resultshost.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

#include <algorithm>

namespace {

// "Clear List" beneath the results: every row goes, the columns stay.
void clearResults(ResultsHost &host) {
    Procedure command(host.prompts(), ErrorReport::location(ObjectNames::MainForm,
                                                            ErrorLocations::clickOf(
                                                                ObjectNames::ClearResultsButton)));
    command.step(1, [&] { host.results().clear(); });
}

// Double-click or Delete: the selected rows go, unless a long command is working.
void removeSelectedRows(ResultsHost &host) {
    if (host.isBusy() || host.results().count() == 0)
        return;
    const QItemSelectionModel *selection = host.resultView()->selectionModel();
    QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
    // From the last up, so that the positions still to remove stay where they were.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() > b.row(); });
    for (const QModelIndex &index : std::as_const(rows))
        host.results().removeRowAt(index.row());
}

// The selected rows as the clipboard copy writes rows: cells TAB-separated, one line each.
void copySelectedRows(ResultsHost &host) {
    const QItemSelectionModel *selection = host.resultView()->selectionModel();
    QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    const ResultTable &results = host.results();
    QString text;
    for (const QModelIndex &index : std::as_const(rows)) {
        const ResultRow &row = results.row(index.row());
        for (int c = 0; c < results.columnCount(); ++c) {
            if (c > 0)
                text += QLatin1Char('\t');
            text += results.cellText(row, c);
        }
        text += QLatin1Char('\n');
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace

void connectResultListCommands(ResultsHost &host) {
    QPushButton *clear = host.panel().clearButton();
    QObject::connect(clear, &QPushButton::clicked, clear, [&host] { clearResults(host); });
    QTableView *view = host.resultView();
    QObject::connect(view, &QTableView::doubleClicked, view, [&host] { removeSelectedRows(host); });
    // Delete removes the selected rows as a double-click does; Ctrl+C copies them.
    auto *remove = new QShortcut(QKeySequence::Delete, view);
    remove->setContext(Qt::WidgetShortcut);
    QObject::connect(remove, &QShortcut::activated, view, [&host] { removeSelectedRows(host); });
    auto *copy = new QShortcut(QKeySequence::Copy, view);
    copy->setContext(Qt::WidgetShortcut);
    QObject::connect(copy, &QShortcut::activated, view, [&host] { copySelectedRows(host); });
    // Every row knows the PDF it came from, shown beside it or not.
    addSourceMenu(*view, host.prompts(), [&host](int row) { return host.results().sourceOf(row); });
}
