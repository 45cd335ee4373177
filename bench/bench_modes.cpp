// Prints the time of each extraction mode over the same 200 one-page PDFs, and its ratio to
// "Extract All Lines" (each mode should stay within 1.2 of it).
#include "engine/betweenmode.h"
#include "conversion/converterpaths.h"
#include "engine/extractionmode.h"
#include "engine/linenumbermode.h"
#include "engine/textfiltermode.h"
#include "engine/textsetmode.h"
#include "pdffixtures.h"
#include "timedrun.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A mode under test is made by a factory so that each run gets a new instance. best starts at 1e9
// so the first run replaces it, and rows keeps the latest run's count.
struct Mode {
    const char *name;
    std::function<std::unique_ptr<ExtractionMode>()> make;
    double best = 1e9;
    int rows = 0;
};

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 200; ++i) {
        const QString file =
            dir.filePath(QStringLiteral("pdfs/file%1.pdf").arg(i, 3, 10, QLatin1Char('0')));
        // Each page has 23 lines: this heading, 20 items, a total and a closing line. The heading
        // uses square brackets, so only the item lines hold the parentheses the Between mode looks
        // for.
        QStringList lines{QStringLiteral("Invoice %1 for order [%2]").arg(i).arg(i * 13)};
        for (int item = 1; item <= 20; ++item)
            lines << QStringLiteral("Item %1: widget (size %2) at %3.00")
                         .arg(item)
                         .arg(i % 7)
                         .arg(item * 3);
        lines << QStringLiteral("Total due: %1.00").arg(i * 7)
              << QStringLiteral("Thank you for your order");
        PdfFixtures::writeTextPdf(file, lines);
        files << file;
    }

    std::vector<Mode> modes;
    // The first mode is the baseline for every ratio, as base = modes.front().best, so it must
    // stay first.
    modes.push_back({"Extract All Lines", [] { return std::make_unique<AllLinesMode>(); }});
    modes.push_back({"Containing", [] {
                         return std::make_unique<TextFilterMode>(TextFilterMode::Kind::Containing,
                                                                 QStringLiteral("ITEM"));
                     }});
    modes.push_back({"Not containing", [] {
                         return std::make_unique<TextFilterMode>(
                             TextFilterMode::Kind::NotContaining, QStringLiteral("widget"));
                     }});
    modes.push_back({"By number", [] {
                         // Every page has 23 lines, so each number in this list exists in every
                         // file.
                         return std::make_unique<LineNumberMode>(QStringLiteral("1,3,5,7,22,23"));
                     }});
    modes.push_back({"Between X and Y", [] {
                         BetweenMode::Inputs inputs;
                         inputs.start = QStringLiteral("(");
                         inputs.end = QStringLiteral(")");
                         return std::make_unique<BetweenMode>(std::move(inputs));
                     }});
    // "total" matches each file's total line, "size 3" matches the items of files where i % 7 is
    // 3, and "ORDER" matches the heading and the closing line if case is ignored.
    modes.push_back({"Text set", [] {
                         return std::make_unique<TextSetMode>(QStringList{QStringLiteral("total"),
                                                                          QStringLiteral("size 3"),
                                                                          QStringLiteral("ORDER")});
                     }});

    ConverterPaths installation;
    installation.locate();
    // Rounds interleave the modes so that a slow moment of the machine hits them alike.
    for (int round = 0; round < 3; ++round) {
        for (Mode &mode : modes) {
            // A mode is made afresh for each run, so no state carries over from a previous round.
            const std::unique_ptr<ExtractionMode> made = mode.make();
            const TimedRun run = timeExtraction(files, installation, *made);
            mode.best = std::min(mode.best, run.seconds);
            mode.rows = run.rows;
        }
    }

    const double base = modes.front().best;
    std::printf("%d one-page PDFs, best of 3 runs\n", int(files.size()));
    std::printf("%-20s %10s %8s %8s\n", "mode", "seconds", "ratio", "rows");
    bool within = true;
    for (const Mode &mode : modes) {
        const double ratio = mode.best / base;
        // within stays true only if every mode, including the baseline at exactly 1, is within
        // 1.2.
        within = within && ratio <= 1.2;
        std::printf("%-20s %10.3f %8.3f %8d\n", mode.name, mode.best, ratio, mode.rows);
    }
    std::printf("every mode within 1.2 of \"Extract All Lines\": %s\n", within ? "yes" : "no");
    return 0;
}
