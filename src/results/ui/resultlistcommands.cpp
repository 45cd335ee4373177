#include "results/ui/resultlistcommands.h"

#include "base/errorreport.h"
#include "base/legacynames.h"
#include "filelist/ui/opensource.h"
#include "results/resultsfile.h"
#include "results/resulttable.h"
#include "results/ui/resultshost.h"

#include <QClipboard>
#include <QFileInfo>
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

// "Open Results...": the rows of results files (as tessaline-cli --jsonl writes them) are
// appended as a run appends its rows, and the status bar says how many came.
void openResults(ResultsHost &host) {
    Procedure command(host.prompts(), ErrorReport::location(
                                          ObjectNames::MainForm,
                                          ErrorLocations::clickOf(ObjectNames::OpenResultsButton)));
    QStringList chosen;
    command.step(1, [&] {
        chosen = host.prompts().openFileNames(
            QStringLiteral("Open Results"),
            QStringLiteral("Results (*.jsonl *.json *.txt);;All Files (*)"), QString());
    });
    command.step(2, [&] {
        qint64 added = 0;
        for (const QString &path : std::as_const(chosen)) {
            const OpenedResults opened =
                appendResultsFile(path, host.results(), host.keepsDuplicates());
            added += opened.rows;
            if (!opened.problem.isEmpty())
                host.prompts().message(opened.problem);
        }
        if (!chosen.isEmpty())
            host.showSaved(QStringLiteral("Opening %1 added %2 row(s).")
                               .arg(chosen.size() == 1
                                        ? QFileInfo(chosen.first()).fileName()
                                        : QStringLiteral("%1 files").arg(chosen.size()))
                               .arg(added));
    });
}

} // namespace

void connectResultListCommands(ResultsHost &host, std::function<void(int row)> showPage) {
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
    addSourceMenu(*view, host.prompts(), [&host](int row) { return host.results().sourceOf(row); },
                  {{QStringLiteral("Show Page"), showPage}});
    // Space shows the current row's page, as the menu's "Show Page" does.
    auto *page = new QShortcut(QKeySequence(Qt::Key_Space), view);
    page->setContext(Qt::WidgetShortcut);
    QObject::connect(page, &QShortcut::activated, view, [&host, showPage] {
        const int row = host.panel().shownRow();
        if (row >= 0)
            showPage(row);
    });
    QObject::connect(&host.panel(), &ResultsPanel::pageWanted, view, showPage);
    QPushButton *open = host.panel().openButton();
    QObject::connect(open, &QPushButton::clicked, open, [&host] { openResults(host); });
}
