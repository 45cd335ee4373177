// Prints what the matching options cost: "Containing" over the same 200 three-page PDFs with a
// regular expression, with accents and ligatures ignored and with whole words, against the plain
// "Containing". Once converting every file (the workers, two at a time), once from converted text
// kept in memory, where matching is all the run does. Targets: a regular expression within 1.3
// times the plain run, ignored accents within 1.5 times.
//
// First, on one thread over some 32 MB of text in memory, the line modes' two readers: extract(),
// which decodes and matches every line, against extractLines(), which decodes only the lines its
// sieve lets through. With --lines-only, that is all it prints.
#include "base/textmatching.h"
#include "conversion/conversionservice.h"
#include "conversion/converterchoice.h"
#include "conversion/converterpaths.h"
#include "conversion/jobconversions.h"
#include "conversion/textcache.h"
#include "engine/textfiltermode.h"
#include "engine/textsetmode.h"
#include "pdffixtures.h"
#include "scriptedprompts.h"
#include "timedrun.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// One row of the results table: the search text and options, the ratio to the plain run it may
// reach, and the best times found. Both times start at 1e9 so that the first std::min over a real
// run replaces them, and rows is taken from the latest run rather than from the fastest one.
struct Search {
    const char *name;
    QString text;
    MatchOptions options;
    double target;
    double converting = 1e9;
    double cached = 1e9;
    int rows = 0;
};

// Each helper sets a single flag on a default MatchOptions, so each search differs from the plain
// one in that one option.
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

// Invoice-like pages of 60 lines, each ended by a form feed: four lines in five ASCII alone,
// the fifth with accents.
QByteArray generatedText(qsizetype size) {
    QByteArray text;
    // The loop checks the size only before each line, so it can pass the target by one line and a
    // form feed. That is well under the 200 extra bytes reserved, so the buffer is not grown
    // again.
    text.reserve(size + 200);
    for (int line = 0; text.size() < size; ++line) {
        if (line % 5 == 4)
            text += QStringLiteral("Livraison prévue le %1/03 à l'entrepôt de Lyon, café crème\n")
                        .arg(line % 28 + 1)
                        .toUtf8();
        else
            text += QStringLiteral("Item %1: widget assembly, part no. %2-A, qty %3 at 3.50 EUR\n")
                        .arg(line)
                        .arg(line * 7 % 10000)
                        .arg(line % 13)
                        .toUtf8();
        if (line % 60 == 59)
            text += '\f';
    }
    return text;
}

// The rows and the sum of their page numbers together serve as a cheap fingerprint of the output.
// Two readers that agree on both are reported as the same. seconds starts at 1e9 so that the first
// run becomes the best.
struct Reading {
    double seconds = 1e9;
    int rows = 0;
    qint64 pageSum = 0;
};

// The best of three runs of read, which hands its rows to the emit it is given.
Reading timed(const std::function<void(const ExtractionMode::Emit &)> &read) {
    Reading best;
    for (int repeat = 0; repeat < 3; ++repeat) {
        Reading reading;
        // The emit only counts rows and adds up their pages and ignores the line text. The timing
        // therefore covers decoding and matching, not storing.
        const ExtractionMode::Emit emit = [&reading](const QString &, int page) {
            ++reading.rows;
            reading.pageSum += page;
        };
        QElapsedTimer timer;
        timer.start();
        read(emit);
        reading.seconds = double(timer.nsecsElapsed()) / 1e9;
        if (reading.seconds < best.seconds)
            best = reading;
    }
    return best;
}

void compareLineReading() {
    // 32 << 20 is 33,554,432 bytes.
    const QByteArray text = generatedText(32 << 20);
    struct Case {
        const char *name;
        std::unique_ptr<ExtractionMode> mode;
    };
    std::vector<Case> cases;
    const auto containing = [](const char *text, MatchOptions options = {}) {
        return std::make_unique<TextFilterMode>(TextFilterMode::Kind::Containing,
                                                QString::fromUtf8(text), options);
    };
    cases.push_back({"containing \"item\" (most lines)", containing("item")});
    cases.push_back({"containing \"zebrafish\" (none)", containing("zebrafish")});
    // In the text this word appears only as "entrepôt", on every fifth line. It can therefore
    // match only those lines, and only once accents are ignored.
    cases.push_back({"containing \"ENTREPOT\", accents", containing("ENTREPOT", fold())});
    cases.push_back({"containing \"zebrafish\", accents", containing("zebrafish", fold())});
    // matchCase is switched on here, which the other cases leave at its default. "Zebrafish"
    // appears nowhere in the text in any case.
    cases.push_back({"containing \"Zebrafish\", case", containing("Zebrafish", [] {
                         MatchOptions options;
                         options.matchCase = true;
                         return options;
                     }())});
    // No line holds "zebrafish", so every line passes this filter. This is the case with the most
    // rows to emit.
    cases.push_back({"not containing \"zebrafish\"",
                     std::make_unique<TextFilterMode>(TextFilterMode::Kind::NotContaining,
                                                      QStringLiteral("zebrafish"))});
    cases.push_back(
        {"text set {zebra, okapi, gnu}",
         std::make_unique<TextSetMode>(QStringList{QStringLiteral("zebra"), QStringLiteral("okapi"),
                                                   QStringLiteral("gnu")})});

    std::printf("One thread, %.1f MB of text in memory (%lld lines), best of 3 runs\n",
                double(text.size()) / (1 << 20), qlonglong(text.count('\n')));
    std::printf("%-36s %8s %10s %10s %8s %6s\n", "search", "rows", "extract", "lines", "ratio",
                "same");
    // extract() is fed a TextSource over the text, while extractLines() gets the raw bytes. The
    // ratio above 1 means extractLines() was faster. The last column reads "yes" only when rows
    // and page sum agree.
    for (Case &c : cases) {
        ExtractionMode &mode = *c.mode;
        const Reading old = timed([&](const ExtractionMode::Emit &emit) {
            mode.extract(TextSource::inMemory(text), emit);
        });
        const Reading bytes = timed([&](const ExtractionMode::Emit &emit) {
            // The position is declared inside the lambda, so each of the three timed runs starts
            // with a fresh one.
            ExtractionMode::LinePosition position;
            mode.extractLines(text, position, emit);
        });
        std::printf("%-36s %8d %9.3fs %9.3fs %8.1f %6s\n", c.name, old.rows, old.seconds,
                    bytes.seconds, old.seconds / bytes.seconds,
                    old.rows == bytes.rows && old.pageSum == bytes.pageSum ? "yes" : "NO");
    }
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    compareLineReading();
    // With --lines-only the program stops after the in-memory table and no PDFs are made.
    if (app.arguments().contains(QStringLiteral("--lines-only")))
        return 0;
    std::printf("\n");
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 200; ++i) {
        // The file number is padded to three digits, giving file000.pdf to file199.pdf.
        const QString file =
            dir.filePath(QStringLiteral("pdfs/file%1.pdf").arg(i, 3, 10, QLatin1Char('0')));
        std::vector<QStringList> pages;
        for (int page = 0; page < 3; ++page) {
            QStringList lines{
                QStringLiteral("Facture %1 pour la commande [%2]").arg(i).arg(i * 13 + page)};
            // Each page has a heading, 38 items and a total, which makes 40 lines, or 120 for the
            // three pages. Items are numbered item + page * 38, so a file's items run from 1 to
            // 114 with each number used once.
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

    // With case ignored, "ITEM 1" matches items 1, 10 to 19 and 100 to 114, which is 26 lines per
    // file. The regular expression picks the same 26 lines, so the rows column should agree. "CAFE
    // CREME" with accents ignored matches all 114 item lines per file.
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
    // cached is a copy of converting with the cache added, so the two setups differ only in that.
    ConverterSetup cached = converting;
    cached.cache = &cache;
    {
        // This throwaway run fills the cache before any timing, so every later cached run starts
        // from converted text already in memory.
        TextFilterMode warm(TextFilterMode::Kind::Containing, QStringLiteral("x"));
        timeExtraction(files, cached, warm);
    }

    // Rounds interleave the searches so that a slow moment of the machine hits them alike.
    for (int round = 0; round < 5; ++round) {
        for (Search &search : searches) {
            TextFilterMode mode(TextFilterMode::Kind::Containing, search.text, search.options);
            const TimedRun fresh = timeExtraction(files, converting, mode);
            search.converting = std::min(search.converting, fresh.seconds);
            // Each round makes three cached runs, so every search is timed from memory 15 times
            // and from conversion 5 times.
            for (int repeat = 0; repeat < 3; ++repeat) {
                const TimedRun kept = timeExtraction(files, cached, mode);
                search.cached = std::min(search.cached, kept.seconds);
                search.rows = kept.rows;
            }
        }
    }

    // plain must stay first in the list, since every ratio divides by its times. Its own ratio is
    // therefore 1.
    const Search &plain = searches.front();
    std::printf("\"Containing\" over %d three-page PDFs (120 lines each), best of 5 runs\n",
                int(files.size()));
    std::printf("%-20s %8s %12s %8s %12s %8s %8s\n", "search", "rows", "converting", "ratio",
                "from memory", "ratio", "target");
    bool within = true;
    for (const Search &search : searches) {
        const double ratio = search.converting / plain.converting;
        const double cachedRatio = search.cached / plain.cached;
        // Only the ratio measured while converting is held to the target. The from-memory ratio is
        // printed but not checked.
        within = within && ratio <= search.target;
        std::printf("%-20s %8d %11.3fs %8.3f %11.3fs %8.3f %8.1f\n", search.name, search.rows,
                    search.converting, ratio, search.cached, cachedRatio, search.target);
    }
    std::printf("every option within its target of the plain run: %s\n", within ? "yes" : "no");
    return 0;
}
