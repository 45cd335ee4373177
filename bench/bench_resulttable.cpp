// Prints how long the results table takes to take 1,000,000 rows and to let them go, with a
// table view attached that is set up as the main window's (offscreen unless a platform is
// chosen).
#include "results/resulttable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <cstdio>
#include <vector>

namespace {
constexpr int Rows = 1'000'000;
// A run hands over the rows of one file at a time.
constexpr int RowsPerFile = 2'000;

void report(const char *what, qint64 ms) {
    std::printf("%-58s %8lld ms\n", what, ms);
}

// Lets the view catch up and paint, as the user would see it.
void settle(QTableView &view) {
    QCoreApplication::processEvents();
    view.viewport()->repaint();
}
} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ResultTable table;
    QTableView view;
    view.setModel(&table);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setWordWrap(false);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 4);
    view.resize(520, 400);
    view.show();
    QCoreApplication::processEvents();
    QElapsedTimer timer;

    table.setLayout(ResultTable::Layout::TwoColumns);
    timer.start();
    for (int start = 0; start < Rows; start += RowsPerFile) {
        std::vector<ResultRow> rows;
        rows.reserve(RowsPerFile);
        const QString path =
            QStringLiteral("/home/user/documents/report-%1.pdf").arg(start / RowsPerFile);
        for (int i = start; i < start + RowsPerFile; ++i)
            rows.push_back({path, QStringLiteral("extracted line number %1 of the report").arg(i)});
        table.appendRows(std::move(rows));
    }
    settle(view);
    report("append 1,000,000 rows, one batch per file", timer.elapsed());

    timer.restart();
    view.scrollToBottom();
    settle(view);
    view.verticalScrollBar()->setValue(Rows / 2);
    settle(view);
    view.scrollToTop();
    settle(view);
    report("scroll to the bottom, the middle and the top", timer.elapsed());

    timer.restart();
    table.clear();
    settle(view);
    report("clear 1,000,000 rows", timer.elapsed());

    table.setLayout(ResultTable::Layout::OneColumn);
    timer.restart();
    for (int i = 0; i < Rows; ++i)
        table.appendRow(QStringLiteral("extracted line number %1").arg(i));
    settle(view);
    report("append 1,000,000 rows one at a time", timer.elapsed());

    timer.restart();
    for (int i = 0; i < 1000; ++i)
        table.removeRowAt(Rows / 2);
    settle(view);
    report("remove 1,000 rows from the middle, one at a time", timer.elapsed());

    timer.restart();
    table.clear();
    settle(view);
    report("clear again", timer.elapsed());
    return 0;
}
