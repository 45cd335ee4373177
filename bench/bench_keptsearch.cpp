// Prints what a second tessaline-cli run over texts it kept costs against a fast grep over the
// same texts: 400 readable PDFs of 5 to 20 pages with damaged, empty, protected and not-PDF files
// mixed in, converted once into a --cache-dir folder, then matched again (median of 5) for a word
// found on many lines and for one found nowhere, against `rg -i -c` over the folder's text files
// (median of 5). It also counts the processes the second run starts, under strace. Targets: the
// second run at most 3 times rg, and no process started.
//
// FILES=N makes N readable PDFs (default 400); KEEP=DIR writes the corpus and the cache to DIR
// and leaves them.
#include "conversion/textcache.h"
#include "pdffixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Found on about one line in seven, in any case.
const QString OftenWord = QStringLiteral("total");
// In no text: no word of the vocabulary holds it.
const QString AbsentWord = QStringLiteral("marzipan");

const QStringList Vocabulary{
    QStringLiteral("invoice"),   QStringLiteral("order"),     QStringLiteral("delivery"),
    QStringLiteral("customer"),  QStringLiteral("amount"),    QStringLiteral("reference"),
    QStringLiteral("balance"),   QStringLiteral("payment"),   QStringLiteral("account"),
    QStringLiteral("shipment"),  QStringLiteral("quantity"),  QStringLiteral("price"),
    QStringLiteral("discount"),  QStringLiteral("warehouse"), QStringLiteral("supplier"),
    QStringLiteral("contract"),  QStringLiteral("schedule"),  QStringLiteral("receipt"),
    QStringLiteral("statement"), QStringLiteral("credit"),    QStringLiteral("debit"),
    QStringLiteral("tax"),       QStringLiteral("net"),       QStringLiteral("gross"),
    QStringLiteral("period"),    QStringLiteral("quarter"),   QStringLiteral("annual"),
    QStringLiteral("report"),    QStringLiteral("summary"),   QStringLiteral("item"),
    QStringLiteral("unit"),      QStringLiteral("service"),   QStringLiteral("charge"),
    QStringLiteral("fee"),       QStringLiteral("due"),       QStringLiteral("date"),
    QStringLiteral("number"),    QStringLiteral("address"),   QStringLiteral("street"),
    QStringLiteral("city"),      QStringLiteral("region"),    QStringLiteral("office"),
    QStringLiteral("manager"),   QStringLiteral("approved"),  QStringLiteral("pending"),
    QStringLiteral("returned"),  QStringLiteral("the"),       QStringLiteral("of"),
    QStringLiteral("and"),       QStringLiteral("for"),       QStringLiteral("with"),
    QStringLiteral("per"),       QStringLiteral("Monday"),    QStringLiteral("Friday"),
    QStringLiteral("Ltd"),       QStringLiteral("GmbH"),      QStringLiteral("Rotterdam"),
    QStringLiteral("Lyon"),      QStringLiteral("Tampere")};
const QStringList OftenForms{QStringLiteral("total"), QStringLiteral("Total"),
                             QStringLiteral("TOTAL"), QStringLiteral("subtotal")};

// A page of 45 lines of 4 to 11 words, some with amounts or set apart by wide gaps, about one in
// seven holding the often found word.
QStringList pageLines(QRandomGenerator &random, int file, int page) {
    QStringList lines;
    for (int l = 0; l < 45; ++l) {
        QStringList words;
        const int count = 4 + int(random.bounded(8));
        for (int w = 0; w < count; ++w)
            words << Vocabulary[int(random.bounded(Vocabulary.size()))];
        if (random.bounded(7) == 0)
            words.insert(int(random.bounded(words.size() + 1)),
                         OftenForms[int(random.bounded(OftenForms.size()))]);
        QString line = words.join(QLatin1Char(' '));
        switch (random.bounded(8)) {
        case 0:
            line += QStringLiteral("%1%2.%3")
                        .arg(QString(10, QLatin1Char(' ')))
                        .arg(random.bounded(100000))
                        .arg(random.bounded(100), 2, 10, QLatin1Char('0'));
            break;
        case 1:
            line = QStringLiteral("    ") + line;
            break;
        case 2:
            line += QStringLiteral(" no. %1-%2/%3").arg(file).arg(page + 1).arg(l + 1);
            break;
        default:
            break;
        }
        lines << line.left(84);
    }
    return lines;
}

struct Corpus {
    QStringList files;
    QStringList readableFiles;
    int readable = 0;
    int notPdf = 0;
    int truncated = 0;
    int noPages = 0;
    int protectedFiles = 0;
    int pages = 0;
    QString trouble;

    int broken() const { return notPdf + truncated + noPages + protectedFiles; }
};

// readable PDFs, and after every eighth one a file that does not convert: in turn one that is no
// PDF at all, a PDF cut short, a PDF without pages and two protected by a password.
Corpus makeCorpus(const QString &folder, const QString &scratch, int readable) {
    QRandomGenerator random{7};
    Corpus corpus;
    const auto next = [&] {
        corpus.files << QStringLiteral("%1/doc%2.pdf")
                            .arg(folder)
                            .arg(corpus.files.size(), 4, 10, QLatin1Char('0'));
        return corpus.files.back();
    };
    const auto readablePages = [&](int file) {
        std::vector<QStringList> pages;
        const int count = 5 + int(random.bounded(16));
        for (int p = 0; p < count; ++p)
            pages.push_back(pageLines(random, file, p));
        return pages;
    };
    int troubleKind = 0;
    for (int i = 0; i < readable; ++i) {
        const std::vector<QStringList> pages = readablePages(i);
        PdfFixtures::writeTextPdf(next(), pages);
        corpus.readableFiles << corpus.files.back();
        corpus.pages += int(pages.size());
        ++corpus.readable;
        if (i % 8 != 7)
            continue;
        const QString file = next();
        switch (troubleKind++ % 5) {
        case 0:
            PdfFixtures::writeFile(file, QByteArrayLiteral("<html><body>Total: not a PDF, "
                                                           "saved under the wrong name</body>"
                                                           "</html>\n"));
            ++corpus.notPdf;
            break;
        case 1: {
            // A download that stopped a third of the way: the header and some pages' objects,
            // no cross-reference table.
            const QString whole = scratch + QStringLiteral("/whole.pdf");
            PdfFixtures::writeTextPdf(whole, readablePages(i));
            QFile source(whole);
            if (!source.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read the PDF to cut short");
            PdfFixtures::writeFile(file, source.read(source.size() / 3));
            ++corpus.truncated;
            break;
        }
        case 2:
            PdfFixtures::writeFile(
                file, PdfFixtures::assemblePdf(
                          {QByteArrayLiteral("<< /Type /Catalog /Pages 2 0 R >>"),
                           QByteArrayLiteral("<< /Type /Pages /Kids [] /Count 0 >>")}));
            ++corpus.noPages;
            break;
        default: {
            const QString plain = scratch + QStringLiteral("/plain.pdf");
            PdfFixtures::writeTextPdf(plain, readablePages(i));
            try {
                PdfFixtures::writeProtectedPdf(plain, file, QStringLiteral("user-secret"),
                                               QStringLiteral("owner-secret"));
                ++corpus.protectedFiles;
            } catch (const std::runtime_error &) {
                corpus.trouble = QStringLiteral("qpdf could not protect the PDFs: none protected");
                corpus.files.removeLast();
            }
        }
        }
    }
    return corpus;
}

struct Outcome {
    double seconds = 0;
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// One run of program; its output is kept only when asked for, else thrown away.
Outcome run(const QString &program, const QStringList &arguments, bool keepOutput = false) {
    QProcess process;
    if (!keepOutput) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    Outcome outcome;
    outcome.seconds = double(timer.nsecsElapsed()) / 1e9;
    outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (keepOutput) {
        outcome.out = process.readAllStandardOutput();
        outcome.err = process.readAllStandardError();
    }
    return outcome;
}

// The median of runs of program, with their exit statuses ("1", or "1,1,0,1,1" when they differ).
struct Timed {
    double median = 0;
    QString statuses;
};

Timed medianOf(int runs, const QString &program, const QStringList &arguments) {
    std::vector<double> seconds;
    QStringList statuses;
    for (int i = 0; i < runs; ++i) {
        const Outcome outcome = run(program, arguments);
        seconds.push_back(outcome.seconds);
        statuses << QString::number(outcome.status);
    }
    std::sort(seconds.begin(), seconds.end());
    statuses.removeDuplicates();
    return {seconds[seconds.size() / 2], statuses.join(QLatin1Char(','))};
}

QStringList cliArguments(const QString &cacheDir, const QString &word, const QStringList &files) {
    return QStringList{QStringLiteral("--cache-dir"), cacheDir,
                       QStringLiteral("--mode"),      QStringLiteral("containing"),
                       QStringLiteral("--text"),      word} +
           files;
}

// The texts the cache keeps, each a file of the folder named by its key.
QStringList keptTexts(const QString &cacheDir) {
    QStringList texts;
    const QDir dir(cacheDir);
    for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        texts << dir.filePath(name);
    return texts;
}

// The lines rg counted, file by file ("path:count").
qint64 countedLines(const QByteArray &output) {
    qint64 lines = 0;
    for (const QByteArray &row : output.split('\n')) {
        const qsizetype colon = row.lastIndexOf(':');
        if (colon >= 0)
            lines += row.mid(colon + 1).toLongLong();
    }
    return lines;
}

// The processes a run of program starts, as strace sees them: every execve after the program's
// own, by the program each names ("(failed)" when the call failed).
struct Started {
    int count = 0;
    QMap<QString, int> programs;
};

Started startedProcesses(const QString &program, const QStringList &arguments,
                         const QString &traceFile) {
    run(QStringLiteral("strace"),
        QStringList{QStringLiteral("-f"), QStringLiteral("-e"), QStringLiteral("trace=execve"),
                    QStringLiteral("-o"), traceFile, program} +
            arguments);
    Started started;
    QFile trace(traceFile);
    if (!trace.open(QIODevice::ReadOnly))
        return started;
    bool first = true;
    while (!trace.atEnd()) {
        const QByteArray line = trace.readLine();
        // A call another thread interrupted ends on a later "resumed" line: counted once.
        const qsizetype call = line.indexOf("execve(\"");
        if (call < 0)
            continue;
        if (first) {
            first = false;
            continue;
        }
        // The program's name and its first argument (e.g. a worker's "--check").
        const auto quoted = [&line](qsizetype from) {
            const qsizetype start = line.indexOf('"', from) + 1;
            return std::pair{
                QString::fromLocal8Bit(line.mid(start, line.indexOf('"', start) - start)),
                line.indexOf('"', start) + 1};
        };
        const auto [path, afterPath] = quoted(call);
        qsizetype afterZeroth = quoted(line.indexOf('[', afterPath)).second;
        if (line.mid(afterZeroth, 3) == "...") // strace shortens long strings
            afterZeroth += 3;
        QString name = QFileInfo(path).fileName();
        if (line.mid(afterZeroth, 3).startsWith(", \""))
            name += QLatin1Char(' ') + quoted(afterZeroth).first;
        const bool failed = line.contains("= -1");
        ++started.programs[failed ? name + QStringLiteral(" (failed)") : name];
        if (!failed)
            ++started.count;
    }
    return started;
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString keep = qEnvironmentVariable("KEEP");
    const QString root = keep.isEmpty() ? dir.path() : QDir(keep).absolutePath();
    const int readable =
        qEnvironmentVariableIntValue("FILES") > 0 ? qEnvironmentVariableIntValue("FILES") : 400;
    const QString cacheDir = root + QStringLiteral("/cache");
    QDir(cacheDir).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/scratch"));
    std::printf("making the corpus in %s...\n", qPrintable(root));
    std::fflush(stdout);
    QElapsedTimer making;
    making.start();
    const Corpus corpus =
        makeCorpus(root + QStringLiteral("/pdfs"), root + QStringLiteral("/scratch"), readable);
    std::printf("made in %.1f s\n", double(making.elapsed()) / 1000);
    if (!corpus.trouble.isEmpty())
        std::printf("note: %s\n", qPrintable(corpus.trouble));

    const QString cli = QStringLiteral(TESSALINE_CLI);
    // The first run converts and keeps the texts; its rows and failures, for reference.
    const Outcome first = run(cli, cliArguments(cacheDir, OftenWord, corpus.files), true);
    const QStringList texts = keptTexts(cacheDir);
    qint64 keptBytes = 0;
    for (const QString &text : texts)
        keptBytes += QFileInfo(text).size() - TextCache::DiskHeaderBytes;
    const int failureLines = int(first.err.count(".pdf"));

    std::printf("\ncorpus: %lld files, of which %d do not convert (%d not PDF, %d cut short, %d "
                "without pages, %d protected); %d readable PDFs of %d pages\n",
                qlonglong(corpus.files.size()), corpus.broken(), corpus.notPdf, corpus.truncated,
                corpus.noPages, corpus.protectedFiles, corpus.readable, corpus.pages);
    std::printf("kept texts: %lld files, %.2f MB of text in %s\n", qlonglong(texts.size()),
                double(keptBytes) / 1e6, qPrintable(cacheDir));
    std::printf("first run (converts and keeps): %.3f s, exit %d, %lld rows for \"%s\", %d lines "
                "of its errors name a PDF\n",
                first.seconds, first.status, qlonglong(first.out.count('\n')),
                qPrintable(OftenWord), failureLines);

    const QString rg = QStandardPaths::findExecutable(QStringLiteral("rg"));
    if (rg.isEmpty())
        std::printf("rg not installed: no ratio\n");
    const int runs = 5;
    bool ratiosHold = !rg.isEmpty();
    std::printf("\nmedian of %d runs each; rg -i -c -a over the %lld kept text files (-a: each "
                "file's header holds NUL bytes, which would make rg skip the rest as binary)\n",
                runs, qlonglong(texts.size()));
    std::printf("  %-28s %10s %6s %10s %10s %8s\n", "word", "second run", "exit", "rg", "rg lines",
                "ratio");
    for (const QString &word : {OftenWord, AbsentWord}) {
        const Timed second = medianOf(runs, cli, cliArguments(cacheDir, word, corpus.files));
        std::printf("  %-28s %9.3fs %6s",
                    qPrintable(QStringLiteral("\"%1\" (%2)")
                                   .arg(word, word == OftenWord ? QStringLiteral("often")
                                                                : QStringLiteral("nowhere"))),
                    second.median, qPrintable(second.statuses));
        if (rg.isEmpty()) {
            std::printf("\n");
            continue;
        }
        const QStringList rgArguments =
            QStringList{QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("-a"), word} +
            texts;
        const Timed grep = medianOf(runs, rg, rgArguments);
        const qint64 lines = countedLines(run(rg, rgArguments, true).out);
        const double ratio = second.median / grep.median;
        ratiosHold = ratiosHold && ratio <= 3;
        std::printf(" %9.3fs %10lld %7.1fx\n", grep.median, lines, ratio);
    }
    if (!rg.isEmpty())
        std::printf("  (ratio: the second run's seconds / rg's)\n");
    // Without the files that do not convert, which the second run tries again: what is left is
    // reading the kept texts and matching them.
    const Timed readableOnly =
        medianOf(runs, cli, cliArguments(cacheDir, OftenWord, corpus.readableFiles));
    std::printf("  for reference, the second run over the %d readable PDFs alone, \"%s\": "
                "%.3f s, exit %s\n",
                corpus.readable, qPrintable(OftenWord), readableOnly.median,
                qPrintable(readableOnly.statuses));
    std::printf("target ratio at most 3x: %s\n", rg.isEmpty() ? "not measured"
                                                 : ratiosHold ? "holds"
                                                              : "does not hold");

    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty()) {
        std::printf("\nstrace not installed\n");
        return 0;
    }
    const Started started = startedProcesses(cli, cliArguments(cacheDir, OftenWord, corpus.files),
                                             root + QStringLiteral("/scratch/execve.txt"));
    std::printf("\nprocesses started: %d (target 0: %s)\n", started.count,
                started.count == 0 ? "holds" : "does not hold");
    for (auto program = started.programs.cbegin(); program != started.programs.cend(); ++program)
        std::printf("  %s: %d\n", qPrintable(program.key()), program.value());
    const Started readableStarted =
        startedProcesses(cli, cliArguments(cacheDir, OftenWord, corpus.readableFiles),
                         root + QStringLiteral("/scratch/execve-readable.txt"));
    std::printf("  (over the readable PDFs alone: %d)\n", readableStarted.count);
    return 0;
}
