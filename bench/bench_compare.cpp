// Compares tessaline-cli with the pipeline people would otherwise use (pdftotext over the files
// two at a time with xargs -P2, then grep -i) on a corpus it makes itself: hundreds of small PDFs
// and a few long ones. It checks that both find the same lines, prints the ratios, and times a
// second run with the text cache (on disk for the command line, in memory as in the window).
#include "pdffixtures.h"

#include "engine/conversionrequest.h"
#include "engine/conversionservice.h"
#include "engine/converterpaths.h"
#include "engine/extractionmode.h"
#include "engine/jobconversions.h"
#include "engine/textcache.h"
#include "engine/workerpool.h"
#include "timedrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

const QStringList Words{QStringLiteral("invoice"),   QStringLiteral("total"),
                        QStringLiteral("order"),     QStringLiteral("delivery"),
                        QStringLiteral("customer"),  QStringLiteral("amount"),
                        QStringLiteral("reference"), QStringLiteral("balance")};

QStringList makeCorpus(const QString &folder, int files, int pagesFrom, int pagesTo, int seed) {
    QRandomGenerator random{quint32(seed)};
    QStringList paths;
    for (int f = 0; f < files; ++f) {
        std::vector<QStringList> pages;
        const int pageCount = pagesFrom + int(random.bounded(pagesTo - pagesFrom + 1));
        for (int p = 0; p < pageCount; ++p) {
            QStringList lines;
            for (int l = 0; l < 40; ++l) {
                QString line = QStringLiteral("%1 %2 line %3 of page %4")
                                   .arg(Words[int(random.bounded(Words.size()))],
                                        Words[int(random.bounded(Words.size()))])
                                   .arg(l + 1)
                                   .arg(p + 1);
                if (random.bounded(10) == 0)
                    line += QStringLiteral(" Needle");
                lines << line;
            }
            pages.push_back(lines);
        }
        const QString path =
            QStringLiteral("%1/doc%2.pdf").arg(folder).arg(f, 4, 10, QLatin1Char('0'));
        PdfFixtures::writeTextPdf(path, pages);
        paths << path;
    }
    return paths;
}

struct Timed {
    double seconds = 0;
    QStringList lines;
};

Timed run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start();
    process.waitForFinished(-1);
    Timed timed;
    timed.seconds = double(timer.nsecsElapsed()) / 1e9;
    timed.lines = QString::fromUtf8(process.readAllStandardOutput())
                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return timed;
}

void compare(const char *name, const QString &folder, const QStringList &files,
             const QString &cacheDir) {
    QStringList cliArguments{QStringLiteral("--mode"), QStringLiteral("containing"),
                             QStringLiteral("--text"), QStringLiteral("needle"),
                             QStringLiteral("--keep-duplicates")};
    const Timed pipeline = run(QStringLiteral("sh"),
                               {QStringLiteral("-c"),
                                QStringLiteral("cd \"$1\" && ls *.pdf | xargs -P2 -n1 pdftotext && "
                                               "cat *.txt | tr -d '\\f' | grep -i needle"),
                                QStringLiteral("sh"), folder});
    const Timed tessaline = run(QStringLiteral(TESSALINE_CLI), cliArguments + files);
    QStringList a = tessaline.lines;
    QStringList b = pipeline.lines;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::printf("%s (%lld files): xargs -P2 pdftotext | grep -i %.2f s, tessaline-cli %.2f s, "
                "ratio %.2f; %s lines (%lld)\n",
                name, qlonglong(files.size()), pipeline.seconds, tessaline.seconds,
                tessaline.seconds / pipeline.seconds, a == b ? "same" : "DIFFERENT",
                qlonglong(a.size()));

    if (a != b) {
        QStringList onlyTessaline;
        QStringList onlyPipeline;
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(),
                            std::back_inserter(onlyTessaline));
        std::set_difference(b.begin(), b.end(), a.begin(), a.end(),
                            std::back_inserter(onlyPipeline));
        for (int i = 0; i < std::min<qsizetype>(3, onlyTessaline.size()); ++i)
            std::printf("  only tessaline-cli: %s\n", qPrintable(onlyTessaline[i]));
        for (int i = 0; i < std::min<qsizetype>(3, onlyPipeline.size()); ++i)
            std::printf("  only the pipeline: %s\n", qPrintable(onlyPipeline[i]));
    }
    const QStringList cached =
        cliArguments + QStringList{QStringLiteral("--cache-dir"), cacheDir} + files;
    const Timed first = run(QStringLiteral(TESSALINE_CLI), cached);
    const Timed second = run(QStringLiteral(TESSALINE_CLI), cached);
    std::printf("%s with --cache-dir: first run %.2f s, second run %.2f s, ratio %.3f%s\n", name,
                first.seconds, second.seconds, second.seconds / first.seconds,
                second.lines == first.lines ? "" : " (DIFFERENT lines)");
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small"));
    const QString large = dir.filePath(QStringLiteral("long"));
    std::printf("making the corpus...\n");
    std::fflush(stdout);
    const QStringList smallFiles = makeCorpus(
        small, qEnvironmentVariableIntValue("SMALL") ? qEnvironmentVariableIntValue("SMALL") : 400,
        1, 3, 1);
    const QStringList longFiles = makeCorpus(large, 4, 150, 250, 2);
    compare("small files", small, smallFiles, dir.filePath(QStringLiteral("cache-small")));
    compare("long files", large, longFiles, dir.filePath(QStringLiteral("cache-long")));

    // As the window does it: workers beside tessaline-cli and a text cache in memory.
    ConverterPaths installation;
    installation.locate();
    auto workers =
        std::make_shared<WorkerPool>(QFileInfo(QStringLiteral(TESSALINE_CLI)).absolutePath() +
                                         QStringLiteral("/tessaline-convert"),
                                     QThread::idealThreadCount());
    workers->canStart();
    TextCache cache;
    ConverterSetup conversion;
    conversion.service = workers;
    conversion.paths = &installation;
    conversion.cache = &cache;
    AllLinesMode allLines;
    const double first = timeExtraction(smallFiles, conversion, allLines).seconds;
    const double second = timeExtraction(smallFiles, conversion, allLines).seconds;
    std::printf("window, 400 files: first run %.2f s, second run %.2f s, ratio %.3f\n", first,
                second, second / first);
    return 0;
}
