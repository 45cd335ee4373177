// Prints what the matching options cost: "Containing" over the same 200 three-page PDFs with a
// regular expression, with accents and ligatures ignored and with whole words, against the plain
// "Containing". Once converting every file (the workers, two at a time), once from converted text
// kept in memory, where matching is all the run does. Targets: a regular expression within 1.3
// times the plain run, ignored accents within 1.5 times.
#include "base/textmatching.h"
#include "conversion/conversionservice.h"
#include "conversion/converterchoice.h"
#include "conversion/converterpaths.h"
#include "conversion/jobconversions.h"
#include "conversion/textcache.h"
#include "engine/textfiltermode.h"
#include "pdffixtures.h"
#include "timedrun.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Search {
    const char *name;
    QString text;
    MatchOptions options;
    double target;
    double converting = 1e9;
    double cached = 1e9;
    int rows = 0;
};

MatchOptions regex() {
    MatchOptions options;
    options.regularExpression = true;
    return options;
}

MatchOptions fold() {
    MatchOptions options;
    options.ignoreAccents = true;
    return options;
}

MatchOptions wholeWords() {
    MatchOptions options;
    options.wholeWords = true;
    return options;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 200; ++i) {
        const QString file =
            dir.filePath(QStringLiteral("pdfs/file%1.pdf").arg(i, 3, 10, QLatin1Char('0')));
        std::vector<QStringList> pages;
        for (int page = 0; page < 3; ++page) {
            QStringList lines{
                QStringLiteral("Facture %1 pour la commande [%2]").arg(i).arg(i * 13 + page)};
            for (int item = 1; item <= 38; ++item)
                lines << QStringLiteral("Item %1: café crème (taille %2) à %3,00 €")
                             .arg(item + page * 38)
                             .arg(i % 7)
                             .arg(item * 3 + i);
            lines << QStringLiteral("Total dû : %1,00 €").arg(i * 7 + page);
            pages.push_back(lines);
        }
        PdfFixtures::writeTextPdf(file, pages);
        files << file;
    }

    std::vector<Search> searches{
        {"plain", QStringLiteral("ITEM 1"), {}, 1.0},
        {"regular expression", QStringLiteral("item 1\\d*:"), regex(), 1.3},
        {"ignore accents", QStringLiteral("ITEM 1"), fold(), 1.5},
        {"ignore accents, é", QStringLiteral("CAFE CREME"), fold(), 1.5},
        {"whole words", QStringLiteral("ITEM 1"), wholeWords(), 1.5},
    };

    ConverterPaths paths;
    paths.locate();
    ConverterSetup converting;
    converting.paths = &paths;
    converting.service = makeConversionService({true, paths.converterPath(), 2, 0, 0});
    TextCache cache(1LL << 30);
    ConverterSetup cached = converting;
    cached.cache = &cache;
    {
        TextFilterMode warm(TextFilterMode::Kind::Containing, QStringLiteral("x"));
        timeExtraction(files, cached, warm);
    }

    // Rounds interleave the searches so that a slow moment of the machine hits them alike.
    for (int round = 0; round < 5; ++round) {
        for (Search &search : searches) {
            TextFilterMode mode(TextFilterMode::Kind::Containing, search.text, search.options);
            const TimedRun fresh = timeExtraction(files, converting, mode);
            search.converting = std::min(search.converting, fresh.seconds);
            for (int repeat = 0; repeat < 3; ++repeat) {
                const TimedRun kept = timeExtraction(files, cached, mode);
                search.cached = std::min(search.cached, kept.seconds);
                search.rows = kept.rows;
            }
        }
    }

    const Search &plain = searches.front();
    std::printf("\"Containing\" over %d three-page PDFs (120 lines each), best of 5 runs\n",
                int(files.size()));
    std::printf("%-20s %8s %12s %8s %12s %8s %8s\n", "search", "rows", "converting", "ratio",
                "from memory", "ratio", "target");
    bool within = true;
    for (const Search &search : searches) {
        const double ratio = search.converting / plain.converting;
        const double cachedRatio = search.cached / plain.cached;
        within = within && ratio <= search.target;
        std::printf("%-20s %8d %11.3fs %8.3f %11.3fs %8.3f %8.1f\n", search.name, search.rows,
                    search.converting, ratio, search.cached, cachedRatio, search.target);
    }
    std::printf("every option within its target of the plain run: %s\n", within ? "yes" : "no");
    return 0;
}
