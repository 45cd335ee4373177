// Compares tessaline-cli with its peers, the general tools people would otherwise use to find
// the lines of many PDFs that hold a word: pdfgrep -i (as it is, one process, and two processes
// at a time under xargs -P2) and pdftotext piped to grep -i, two files at a time under xargs -P2.
// Two corpora it makes itself: hundreds of small PDFs, and five long documents with some empty
// pages. Every tool runs as a whole process, two jobs at a time where it can, best of 3 runs in
// interleaved rounds; it prints the seconds on the clock and of processor time, and the ratios.
// It compares the lines each peer finds with tessaline-cli's file by file and says which files
// differ and why. Target: tessaline-cli at most 0.3 times pdfgrep -i on both corpora. Then a
// second run with the text cache (on disk for the command line, in memory as in the window).
//
// Last, the cost of "Keep the page layout" against the default on both corpora, and whether its
// text is pdftotext -layout's byte for byte.
//
// SMALL=N makes N small PDFs (default 400); KEEP=DIR writes the corpora to DIR and leaves them;
// LAYOUT=only runs the page layout's comparison alone.
#include "pdffixtures.h"
#include "runharness.h"

#include "conversion/conversionrequest.h"
#include "conversion/conversionservice.h"
#include "conversion/converterpaths.h"
#include "conversion/jobconversions.h"
#include "conversion/textcache.h"
#include "conversion/workerpool.h"
#include "engine/extractionmode.h"
#include "timedrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <vector>

#include <sys/resource.h>

namespace {

const QString Word = QStringLiteral("needle");
const QStringList Words{QStringLiteral("invoice"),   QStringLiteral("total"),
                        QStringLiteral("order"),     QStringLiteral("delivery"),
                        QStringLiteral("customer"),  QStringLiteral("amount"),
                        QStringLiteral("reference"), QStringLiteral("balance")};
// The word as documents write it; a case-insensitive search finds them all.
const QStringList Needles{QStringLiteral("Needle"), QStringLiteral("needle"),
                          QStringLiteral("NEEDLE")};

// A page of 40 lines as invoices have them: mostly running text, some amounts set apart from
// their label by a wide gap and some indented lines; one line in ten holds the word.
QStringList pageLines(QRandomGenerator &random, int page) {
    QStringList lines;
    for (int l = 0; l < 40; ++l) {
        const QString first = Words[int(random.bounded(Words.size()))];
        const QString second = Words[int(random.bounded(Words.size()))];
        QString line;
        switch (random.bounded(20)) {
        case 0:
            line = QStringLiteral("%1 %2:%3%4.00")
                       .arg(first, second, QString(14, QLatin1Char(' ')))
                       .arg(random.bounded(10000));
            break;
        case 1:
            line = QStringLiteral("      %1 %2, line %3").arg(first, second).arg(l + 1);
            break;
        default:
            line = QStringLiteral("%1 %2 line %3 of page %4")
                       .arg(first, second)
                       .arg(l + 1)
                       .arg(page + 1);
        }
        if (random.bounded(10) == 0)
            line += QLatin1Char(' ') + Needles[int(random.bounded(Needles.size()))];
        lines << line;
    }
    return lines;
}

struct Corpus {
    QStringList files;
    int pages = 0;
    int emptyPages = 0;

    void add(const QString &folder, const std::vector<QStringList> &pages) {
        files << QStringLiteral("%1/doc%2.pdf")
                     .arg(folder)
                     .arg(files.size(), 4, 10, QLatin1Char('0'));
        PdfFixtures::writeTextPdf(files.back(), pages);
        this->pages += int(pages.size());
        emptyPages += int(std::count(pages.begin(), pages.end(), QStringList()));
    }
};

// Hundreds of PDFs of one to three pages.
Corpus makeSmallCorpus(const QString &folder, int files) {
    QRandomGenerator random{1};
    Corpus corpus;
    for (int f = 0; f < files; ++f) {
        std::vector<QStringList> pages;
        const int pageCount = 1 + int(random.bounded(3));
        for (int p = 0; p < pageCount; ++p)
            pages.push_back(pageLines(random, p));
        corpus.add(folder, pages);
    }
    return corpus;
}

// Four documents of 200 pages and one of 400, text on every page but about one in twenty, which
// is left empty.
Corpus makeLongCorpus(const QString &folder) {
    QRandomGenerator random{2};
    Corpus corpus;
    for (const int pageCount : {200, 200, 400, 200, 200}) {
        std::vector<QStringList> pages;
        for (int p = 0; p < pageCount; ++p)
            pages.push_back(random.bounded(20) == 0 ? QStringList() : pageLines(random, p));
        corpus.add(folder, pages);
    }
    return corpus;
}

// The lines a tool found, by the file name of their PDF, in the order the tool printed them.
struct Found {
    std::map<QString, QStringList> byFile;
    int rows = 0;
    int unreadable = 0; // output lines that name no PDF (e.g. two processes' lines mixed)
    int normalised = 0; // lines that lost a form feed or trailing blanks before comparing
};

// A line as every tool should agree on it: no form feeds (pdftotext ends each page with one, so
// grep shows it at the start of a page's first line) and no blanks at its end.
QString normalise(QString line) {
    line.remove(QLatin1Char('\f'));
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    line.truncate(end);
    return line;
}

// Rows of tessaline-cli --source-column are "path TAB line"; those of pdfgrep -H and grep -H are
// "path:line". Every PDF's name ends with ".pdf".
Found readOutput(const QByteArray &output, bool tabSeparated) {
    Found found;
    const QStringList rows = QString::fromUtf8(output).split(QLatin1Char('\n'));
    for (int i = 0; i < rows.size(); ++i) {
        const QString &row = rows[i];
        if (row.isEmpty() && i == rows.size() - 1)
            break;
        ++found.rows;
        const qsizetype cut =
            tabSeparated ? row.indexOf(QLatin1Char('\t')) : row.indexOf(QLatin1String(".pdf:")) + 4;
        if (cut < 4 || !row.left(cut).endsWith(QLatin1String(".pdf"))) {
            ++found.unreadable;
            continue;
        }
        const QString line = row.mid(cut + 1);
        const QString fair = normalise(line);
        if (fair != line)
            ++found.normalised;
        found.byFile[QFileInfo(row.left(cut)).fileName()] << fair;
    }
    return found;
}

struct Tool {
    Tool(QString name, QString program, QStringList arguments, QByteArray input = {},
         bool tabSeparated = false)
        : name(std::move(name)), program(std::move(program)), arguments(std::move(arguments)),
          input(std::move(input)), tabSeparated(tabSeparated) {}

    QString name;
    QString program;
    QStringList arguments;
    QByteArray input; // written to its standard input
    bool tabSeparated = false;
    double best = std::numeric_limits<double>::infinity();
    double leastCpu = std::numeric_limits<double>::infinity();
    Found found;
    QString trouble;
};

// The processor time of this program's children that have ended, those of their own children
// that they waited for included.
double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval &t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void runOnce(Tool &tool) {
    const double cpuBefore = childrenCpuSeconds();
    QProcess process;
    process.setProgram(tool.program);
    process.setArguments(tool.arguments);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start();
    if (!process.waitForStarted(-1)) {
        tool.trouble = QStringLiteral("could not start ") + tool.program;
        return;
    }
    if (!tool.input.isEmpty())
        process.write(tool.input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    tool.best = std::min(tool.best, seconds);
    tool.leastCpu = std::min(tool.leastCpu, childrenCpuSeconds() - cpuBefore);
    if (process.exitStatus() != QProcess::NormalExit)
        tool.trouble = tool.program + QStringLiteral(" crashed");
    tool.found = readOutput(process.readAllStandardOutput(), tool.tabSeparated);
}

// Takes one copy of each line of from out of lines; the lines of from found there.
QStringList takeOut(QStringList &lines, const QStringList &from) {
    QStringList taken;
    for (const QString &line : from) {
        const qsizetype at = lines.indexOf(line);
        if (at >= 0) {
            lines.removeAt(at);
            taken << line;
        }
    }
    return taken;
}

// Whether whole holds part (trimmed) with a blank or the line's end on either side.
bool holdsPart(const QString &whole, const QString &part) {
    const QString word = part.trimmed();
    if (word.isEmpty())
        return false;
    for (qsizetype at = whole.indexOf(word); at >= 0; at = whole.indexOf(word, at + 1)) {
        const qsizetype end = at + word.size();
        if ((at == 0 || whole.at(at - 1).isSpace()) &&
            (end == whole.size() || whole.at(end).isSpace()))
            return true;
    }
    return false;
}

// Why the lines of one file differ, put as what the peer does to them.
struct Reason {
    int lines = 0;
    int files = 0;
    QString example;
};
using Reasons = std::map<QString, Reason>;

// Why the lines of one file differ: each line that only one side shows is put down to the
// closest explanation, counted in lines of that side. "Ours" are tessaline-cli's.
Reasons explain(const QStringList &ours, const QStringList &theirs) {
    QStringList mine = ours;
    QStringList other = theirs;
    // What both show, as many times as both show it, is not a difference.
    takeOut(other, takeOut(mine, theirs));
    Reasons reasons;
    const auto note = [&](const QString &reason, const QString &example) {
        Reason &entry = reasons[reason];
        if (entry.lines++ == 0)
            entry.example = example;
    };
    const auto pair = [](const QString &a, const QString &b) {
        return QStringLiteral("\"%1\" / \"%2\"").arg(a, b);
    };
    // The same words with other blanks between them or before them.
    for (qsizetype i = mine.size() - 1; i >= 0; --i) {
        for (qsizetype j = 0; j < other.size(); ++j) {
            if (other[j].simplified() != mine[i].simplified())
                continue;
            note(other[j].trimmed() == mine[i].trimmed()
                     ? QStringLiteral("keeps the blanks before the line")
                     : QStringLiteral("the blanks inside the line differ"),
                 pair(mine[i], other[j]));
            mine.removeAt(i);
            other.removeAt(j);
            break;
        }
    }
    // One of the peer's lines holding one or more of ours: it joins what we split, e.g. the two
    // ends of "Total:     12.00", which the text's reading order keeps apart.
    for (qsizetype j = other.size() - 1; j >= 0; --j) {
        bool joined = false;
        for (qsizetype i = mine.size() - 1; i >= 0; --i) {
            if (!holdsPart(other[j], mine[i]))
                continue;
            note(QStringLiteral("joins the line to text beside it"), pair(mine[i], other[j]));
            mine.removeAt(i);
            joined = true;
        }
        if (joined)
            other.removeAt(j);
    }
    // One of our lines holding one or more of the peer's: it splits what we keep whole.
    for (qsizetype i = mine.size() - 1; i >= 0; --i) {
        bool split = false;
        for (qsizetype j = other.size() - 1; j >= 0; --j) {
            if (!holdsPart(mine[i], other[j]))
                continue;
            note(QStringLiteral("splits the line and shows a part"), pair(mine[i], other[j]));
            other.removeAt(j);
            split = true;
        }
        if (split)
            mine.removeAt(i);
    }
    for (const QString &line : std::as_const(mine))
        note(theirs.contains(line) ? QStringLiteral("shows the line fewer times")
                                   : QStringLiteral("misses the line"),
             QLatin1Char('"') + line + QLatin1Char('"'));
    for (const QString &line : std::as_const(other))
        note(ours.contains(line) ? QStringLiteral("shows the line more times")
                                 : QStringLiteral("shows a line tessaline-cli does not"),
             QLatin1Char('"') + line + QLatin1Char('"'));
    return reasons;
}

// The reasons of one file, each with its count of lines.
QString describe(const Reasons &reasons) {
    QStringList parts;
    for (const auto &[reason, entry] : reasons)
        parts << QStringLiteral("%1 (%2)").arg(reason).arg(entry.lines);
    return parts.join(QStringLiteral("; "));
}

// Compares a peer's lines with tessaline-cli's file by file and prints the files that differ,
// why, and the reasons over all files; only a line when the peer found what twin found.
void printAgreement(const Tool &ours, const Tool &peer, const QStringList &files,
                    const Tool *twin = nullptr) {
    const int shown = 5;
    int differing = 0;
    Reasons overall;
    QStringList report;
    for (const QString &path : files) {
        const QString name = QFileInfo(path).fileName();
        const auto o = ours.found.byFile.find(name);
        const auto t = peer.found.byFile.find(name);
        const QStringList a = o == ours.found.byFile.end() ? QStringList() : o->second;
        const QStringList b = t == peer.found.byFile.end() ? QStringList() : t->second;
        QStringList sortedA = a;
        QStringList sortedB = b;
        std::sort(sortedA.begin(), sortedA.end());
        std::sort(sortedB.begin(), sortedB.end());
        if (sortedA == sortedB)
            continue;
        const Reasons reasons = explain(a, b);
        for (const auto &[reason, entry] : reasons) {
            Reason &sum = overall[reason];
            if (sum.files++ == 0)
                sum.example = entry.example;
            sum.lines += entry.lines;
        }
        if (++differing <= shown)
            report << QStringLiteral("      %1 (%2 lines / %3): %4")
                          .arg(name)
                          .arg(a.size())
                          .arg(b.size())
                          .arg(describe(reasons));
    }
    std::printf("  %s: %d of %lld files agree, %d differ", qPrintable(peer.name),
                int(files.size()) - differing, qlonglong(files.size()), differing);
    if (peer.found.normalised > 0)
        std::printf("; %d of its lines lost a form feed or trailing blanks", peer.found.normalised);
    if (peer.found.unreadable > 0)
        std::printf("; %d of its lines name no PDF", peer.found.unreadable);
    if (twin && twin->found.byFile == peer.found.byFile) {
        std::printf("; its lines are those of %s, file for file\n", qPrintable(twin->name));
        return;
    }
    std::printf("\n");
    if (differing == 0)
        return;
    for (const auto &[reason, entry] : overall)
        std::printf("    %s: %d lines in %d files, e.g. %s\n", qPrintable(reason), entry.lines,
                    entry.files, qPrintable(entry.example));
    for (const QString &line : std::as_const(report))
        std::printf("%s\n", qPrintable(line));
    if (differing > shown)
        std::printf("      ... and %d more files\n", differing - shown);
}

QByteArray nulSeparated(const QStringList &files) {
    QByteArray list;
    for (const QString &file : files)
        list += QFile::encodeName(file) + '\0';
    return list;
}

// Every tool over files, best of 3 runs each in interleaved rounds; the ratios, the target and
// whether the lines agree. True if the target holds.
bool compare(const char *name, const Corpus &corpus) {
    const QStringList &files = corpus.files;
    const QByteArray list = nulSeparated(files);
    std::vector<Tool> tools;
    tools.emplace_back(
        QStringLiteral("tessaline-cli --jobs 2"), QStringLiteral(TESSALINE_CLI),
        QStringList{QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--mode"),
                    QStringLiteral("containing"), QStringLiteral("--text"), Word,
                    QStringLiteral("--keep-duplicates"), QStringLiteral("--source-column")} +
            files,
        QByteArray(), true);
    tools.emplace_back(QStringLiteral("pdfgrep -i"), QStringLiteral("pdfgrep"),
                       QStringList{QStringLiteral("-i"), QStringLiteral("-H"), Word} + files);
    // Twenty files a process; one when there are too few files for two batches of twenty, or
    // both cores would not be used.
    const QString batch = QString::number(files.size() >= 40 ? 20 : 1);
    tools.emplace_back(
        QStringLiteral("xargs -P2 -n %1 pdfgrep -i").arg(batch), QStringLiteral("xargs"),
        QStringList{QStringLiteral("-0"), QStringLiteral("-P2"), QStringLiteral("-n"), batch,
                    QStringLiteral("pdfgrep"), QStringLiteral("-i"), QStringLiteral("-H"), Word},
        list);
    // One pdftotext and one grep per file, two files at a time; grep flushes every line so that
    // the two never mix their lines.
    tools.emplace_back(QStringLiteral("xargs -P2 pdftotext | grep -i"), QStringLiteral("xargs"),
                       QStringList{QStringLiteral("-0"), QStringLiteral("-P2"),
                                   QStringLiteral("-n1"), QStringLiteral("sh"),
                                   QStringLiteral("-c"),
                                   QStringLiteral("pdftotext -q \"$1\" - | "
                                                  "grep -i -H --label=\"$1\" --line-buffered -e %1")
                                       .arg(Word),
                                   QStringLiteral("sh")},
                       list);

    // A slow moment of the machine then hits every tool alike; each round starts with another.
    const int rounds = 3;
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < tools.size(); ++i)
            runOnce(tools[(i + size_t(round)) % tools.size()]);

    const Tool &ours = tools.front();
    std::printf("\n%s corpus: %lld PDFs, %d pages (%d empty); lines containing \"%s\", any case; "
                "best of %d runs\n",
                name, qlonglong(files.size()), corpus.pages, corpus.emptyPages, qPrintable(Word),
                rounds);
    // Processor time (of the tool and the processes it waited for) is less swayed by the other
    // work of a shared machine than the time on the clock; the target is on the clock.
    std::printf("  %-32s %8s %7s %9s %7s %7s\n", "tool", "seconds", "ratio", "cpu s", "ratio",
                "rows");
    for (const Tool &tool : tools) {
        const bool self = &tool == &ours;
        const auto ratio = [&](double mine, double theirs) {
            return self ? QString(7, QLatin1Char(' ')) : QString::asprintf("%7.3f", mine / theirs);
        };
        std::printf("  %-32s %8.3f %s %9.3f %s %7d", qPrintable(tool.name), tool.best,
                    qPrintable(ratio(ours.best, tool.best)), tool.leastCpu,
                    qPrintable(ratio(ours.leastCpu, tool.leastCpu)), tool.found.rows);
        if (!tool.trouble.isEmpty())
            std::printf("  (%s)", qPrintable(tool.trouble));
        std::printf("\n");
    }
    std::printf("  (ratio: tessaline-cli's figure / the tool's)\n");
    const double ratio = ours.best / tools[1].best;
    const bool holds = ratio <= 0.3;
    std::printf("  target tessaline-cli <= 0.3 x pdfgrep -i: %s (%.3f)\n",
                holds ? "holds" : "does not hold", ratio);
    std::printf("  lines found, compared with tessaline-cli's file by file (form feeds and "
                "trailing blanks removed first); where they differ, what the tool does, with an "
                "example (tessaline-cli's line / the tool's):\n");
    printAgreement(ours, tools[1], files);
    printAgreement(ours, tools[2], files, &tools[1]);
    printAgreement(ours, tools[3], files);
    std::fflush(stdout);
    return holds;
}

struct Timed {
    double seconds = 0;
    QByteArray output;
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
    return {double(timer.nsecsElapsed()) / 1e9, process.readAllStandardOutput()};
}

// tessaline-cli twice with a cache folder: the second run reads the texts the first one kept.
void compareCached(const char *name, const QStringList &files, const QString &cacheDir) {
    const QStringList arguments = QStringList{QStringLiteral("--jobs"),
                                              QStringLiteral("2"),
                                              QStringLiteral("--mode"),
                                              QStringLiteral("containing"),
                                              QStringLiteral("--text"),
                                              Word,
                                              QStringLiteral("--keep-duplicates"),
                                              QStringLiteral("--cache-dir"),
                                              cacheDir} +
                                  files;
    const Timed first = run(QStringLiteral(TESSALINE_CLI), arguments);
    const Timed second = run(QStringLiteral(TESSALINE_CLI), arguments);
    std::printf("%s corpus, tessaline-cli --cache-dir: first run %.3f s, second run %.3f s, "
                "ratio %.3f%s\n",
                name, first.seconds, second.seconds, second.seconds / first.seconds,
                second.output == first.output ? "" : " (DIFFERENT lines)");
}

// What "Keep the page layout" costs: tessaline-cli with --layout and without, and pdftotext
// -layout against pdftotext, best of 3 in interleaved rounds; and whether the workers' text in
// layout mode is pdftotext -layout's, byte for byte, file by file.
void compareLayout(const char *name, const Corpus &corpus) {
    const QStringList search{QStringLiteral("--jobs"),           QStringLiteral("2"),
                             QStringLiteral("--mode"),           QStringLiteral("containing"),
                             QStringLiteral("--text"),           Word,
                             QStringLiteral("--keep-duplicates")};
    const QByteArray list = nulSeparated(corpus.files);
    std::vector<Tool> tools;
    tools.emplace_back(QStringLiteral("tessaline-cli"), QStringLiteral(TESSALINE_CLI),
                       search + corpus.files);
    tools.emplace_back(QStringLiteral("tessaline-cli --layout"), QStringLiteral(TESSALINE_CLI),
                       QStringList{QStringLiteral("--layout")} + search + corpus.files);
    for (const QString &layout : {QString(), QStringLiteral("-layout ")})
        tools.emplace_back(
            QStringLiteral("xargs -P2 pdftotext %1").arg(layout), QStringLiteral("xargs"),
            QStringList{QStringLiteral("-0"), QStringLiteral("-P2"), QStringLiteral("-n1"),
                        QStringLiteral("sh"), QStringLiteral("-c"),
                        QStringLiteral("pdftotext -q %1\"$1\" - >/dev/null").arg(layout),
                        QStringLiteral("sh")},
            list);
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < tools.size(); ++i)
            runOnce(tools[(i + size_t(round)) % tools.size()]);
    std::printf("\n%s corpus, the page layout's cost (best of 3):\n", name);
    std::printf("  %-32s %8s %9s\n", "tool", "seconds", "cpu s");
    for (const Tool &tool : tools)
        std::printf("  %-32s %8.3f %9.3f%s\n", qPrintable(tool.name), tool.best, tool.leastCpu,
                    tool.trouble.isEmpty()
                        ? ""
                        : qPrintable(QStringLiteral("  (") + tool.trouble + QLatin1Char(')')));
    std::printf("  tessaline-cli --layout / without: %.3f on the clock, %.3f in processor time\n",
                tools[1].best / tools[0].best, tools[1].leastCpu / tools[0].leastCpu);
    std::printf("  pdftotext -layout / without:      %.3f on the clock, %.3f in processor time\n",
                tools[3].best / tools[2].best, tools[3].leastCpu / tools[2].leastCpu);

    ConverterPaths paths;
    paths.locate();
    ConverterSetup setup;
    setup.service =
        std::make_shared<WorkerPool>(QFileInfo(QStringLiteral(TESSALINE_CLI)).absolutePath() +
                                         QStringLiteral("/tessaline-convert"),
                                     1);
    setup.paths = &paths;
    setup.layout = true;
    int same = 0;
    QStringList differing;
    for (const QString &file : corpus.files) {
        const CheckedText converted = convertAndWait(setup, ConversionRequest(file));
        QFile text(converted.textPath);
        const QByteArray ours = text.open(QIODevice::ReadOnly) ? text.readAll() : QByteArray();
        finishConversion(converted);
        const QByteArray theirs =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")})
                .output;
        if (ours == theirs)
            ++same;
        else
            differing << QFileInfo(file).fileName();
    }
    std::printf("  the workers' layout text is pdftotext -layout's, byte for byte: %d of %lld "
                "files%s%s\n",
                same, qlonglong(corpus.files.size()), differing.isEmpty() ? "" : "; not: ",
                qPrintable(differing.join(QStringLiteral(", "))));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString keep = qEnvironmentVariable("KEEP");
    const QString root = keep.isEmpty() ? dir.path() : QDir(keep).absolutePath();
    const int smallCount =
        qEnvironmentVariableIntValue("SMALL") > 0 ? qEnvironmentVariableIntValue("SMALL") : 400;
    std::printf("making the corpora in %s...\n", qPrintable(root));
    std::fflush(stdout);
    const Corpus small = makeSmallCorpus(root + QStringLiteral("/small"), smallCount);
    const Corpus large = makeLongCorpus(root + QStringLiteral("/long"));
    // LAYOUT=only: the page layout's cost alone.
    if (qEnvironmentVariable("LAYOUT") == QStringLiteral("only")) {
        compareLayout("small", small);
        compareLayout("long", large);
        return 0;
    }
    const bool smallHolds = compare("small", small);
    const bool longHolds = compare("long", large);
    std::printf("\ntarget tessaline-cli <= 0.3 x pdfgrep -i on both corpora: %s\n\n",
                smallHolds && longHolds ? "holds" : "does not hold");

    QTemporaryDir caches;
    compareCached("small", small.files, caches.filePath(QStringLiteral("small")));
    compareCached("long", large.files, caches.filePath(QStringLiteral("long")));

    // As the window does it: two workers beside tessaline-cli and a text cache in memory.
    ConverterPaths installation;
    installation.locate();
    auto workers =
        std::make_shared<WorkerPool>(QFileInfo(QStringLiteral(TESSALINE_CLI)).absolutePath() +
                                         QStringLiteral("/tessaline-convert"),
                                     2);
    workers->canStart();
    TextCache cache;
    ConverterSetup conversion;
    conversion.service = workers;
    conversion.paths = &installation;
    conversion.cache = &cache;
    AllLinesMode allLines;
    const double first = timeExtraction(small.files, conversion, allLines).seconds;
    const double second = timeExtraction(small.files, conversion, allLines).seconds;
    std::printf("window, small corpus, all lines: first run %.3f s, second run %.3f s, ratio "
                "%.3f\n",
                first, second, second / first);
    compareLayout("small", small);
    compareLayout("long", large);
    return 0;
}
