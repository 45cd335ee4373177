// Prints how long the spaced text file, the comma-delimited file and the clipboard text take for
// 100,000 and 1,000,000 result rows, and the time per row of each, which should stay flat.
#include "base/errorreport.h"
#include "engine/progressmodel.h"
#include "results/exportfiles.h"
#include "results/exports.h"
#include "results/resulttable.h"
#include "scriptedprompts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Builds a two-column table of (path, line) rows, collecting them all in one reserved vector and
// appending once; the paths repeat every 5000 rows, so a million rows name only 5000 distinct PDFs
// while every line differs.
void fill(ResultTable &table, int rows) {
    table.setLayout(ResultTable::Layout::TwoColumns);
    std::vector<ResultRow> all;
    all.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i)
        all.push_back(
            {QStringLiteral("/home/someone/documents/report-%1.pdf").arg(i % 5000),
             QStringLiteral("Invoice line %1: 12 units at 3.50, delivered on time").arg(i)});
    table.appendRows(std::move(all));
}

// Wall-clock seconds of one call of work, taken from the timer's nanoseconds.
double seconds(const std::function<void()> &work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::printf("%10s %14s %14s %14s %10s\n", "rows", "spaced file s", "comma file s",
                "clipboard s", "file MB");
    // perRow[k][e] is seconds per row for size k (0 for 100,000, 1 for 1,000,000) and export e
    // (spaced, comma, clipboard), kept for the closing ratios.
    double perRow[2][3] = {};
    const int sizes[2] = {100000, 1000000};
    for (int k = 0; k < 2; ++k) {
        const int rows = sizes[k];
        // A fresh table for each size, so the large run does not hold the small run's rows too.
        ResultTable table;
        fill(table, rows);
        ProgressModel bar;
        // The same path for both sizes: the second export replaces the first file, and its size is
        // read just after for the MB column.
        const QString spacedPath = dir.filePath(QStringLiteral("spaced.txt"));
        const double spaced =
            seconds([&] { saveSpacedTextFile(table, spacedPath, &bar, prompts); });
        const double comma = seconds([&] {
            // Made inside the timed lambda, so its cost counts in the comma file's time.
            Procedure command(prompts, QStringLiteral("bench "));
            writeCommaDelimitedFile(table, dir.filePath(QStringLiteral("comma.txt")), command);
        });
        qsizetype length = 0;
        const double clipboard = seconds([&] { length = Exports::clipboardText(table).size(); });
        std::printf("%10d %14.3f %14.3f %14.3f %10.1f\n", rows, spaced, comma, clipboard,
                    double(QFileInfo(spacedPath).size()) / 1e6);
        perRow[k][0] = spaced / rows;
        perRow[k][1] = comma / rows;
        perRow[k][2] = clipboard / rows;
        // An empty clipboard text or any error report the scripted prompts collected ends the
        // bench with exit code 1.
        if (length == 0 || !prompts.errorReports.isEmpty()) {
            std::printf("export failed\n");
            return 1;
        }
    }
    // E.g. 0.5 s for 100,000 rows and 5.0 s for 1,000,000 give 5e-6 per row both times, so 1.00; a
    // cost growing with the square of the rows would print about 10.
    std::printf("time per row, 1,000,000 against 100,000 (1.0 = linear): spaced %.2f, comma "
                "%.2f, clipboard %.2f\n",
                perRow[1][0] / perRow[0][0], perRow[1][1] / perRow[0][1],
                perRow[1][2] / perRow[0][2]);
    return 0;
}
