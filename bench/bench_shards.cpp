// Prints what splitting a list into shards costs: 4 shards of 2 jobs each, run two at a time
// by GNU parallel, plus their merge, against one run with --jobs 2 over the same corpus (400
// PDFs of one to three pages and five of 200 to 400 pages), in wall time and the CPU time of
// every process; and the merge's own time and peak memory over 1,000,000 rows, with duplicates
// judged and kept (measured under /usr/bin/time when it is there, as the peak of a process this
// one starts counts this one's memory). `bench_shards SMALL` takes SMALL small PDFs instead of
// 400.
#include "pdffixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct Measured {
    double wall = 0;
    double cpu = 0; // user + system of the program and every process it waited for
    double peakMegabytes = 0;
    int status = -1;
};

double seconds(const timeval &time) {
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

double childrenCpu() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs program with its standard output to output (or thrown away), in folder.
Measured runMeasured(const QString &program, const QStringList &arguments, const QString &folder,
                     const QString &output = QStringLiteral("/dev/null")) {
    std::vector<QByteArray> bytes{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const QByteArray out = QFile::encodeName(output);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const QByteArray previous = QDir::currentPath().toLocal8Bit();
    QDir::setCurrent(folder);
    Measured measured;
    const double cpuBefore = childrenCpu();
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            measured.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            measured.peakMegabytes = double(usage.ru_maxrss) / 1024;
        }
    }
    measured.wall = double(timer.nsecsElapsed()) / 1e9;
    measured.cpu = childrenCpu() - cpuBefore;
    QDir::setCurrent(QString::fromLocal8Bit(previous));
    posix_spawn_file_actions_destroy(&actions);
    return measured;
}

QStringList pageLines(QRandomGenerator &random, int page) {
    QStringList lines;
    const int count = 20 + int(random.bounded(30));
    for (int l = 0; l < count; ++l)
        lines << QStringLiteral("Item %1 on page %2: amount %3.%4, reference %5")
                     .arg(l + 1)
                     .arg(page + 1)
                     .arg(random.bounded(10000))
                     .arg(random.bounded(100), 2, 10, QLatin1Char('0'))
                     .arg(random.bounded(1000));
    return lines;
}

// The list's PDFs in folder, their names one a line in list.txt there.
void makeCorpus(const QString &folder, int small) {
    QRandomGenerator random{7};
    QByteArray list;
    const auto add = [&](const std::vector<QStringList> &pages) {
        const QString name =
            QStringLiteral("doc%1.pdf").arg(list.count('\n'), 4, 10, QLatin1Char('0'));
        PdfFixtures::writeTextPdf(folder + QLatin1Char('/') + name, pages);
        list += name.toUtf8() + '\n';
    };
    for (int f = 0; f < small; ++f) {
        std::vector<QStringList> pages;
        for (int p = 0, count = 1 + int(random.bounded(3)); p < count; ++p)
            pages.push_back(pageLines(random, p));
        add(pages);
    }
    for (const int count : {200, 200, 400, 200, 200}) {
        std::vector<QStringList> pages;
        for (int p = 0; p < count; ++p)
            pages.push_back(pageLines(random, p));
        add(pages);
    }
    PdfFixtures::writeFile(folder + QStringLiteral("/list.txt"), list);
}

const QString Cli = QStringLiteral(TESSALINE_CLI);

// The 4 shards of list.txt in folder with options, two at a time, then their merge: the
// shards' figures and the merge's.
std::pair<Measured, Measured> shardsAndMerge(const QString &folder, const QStringList &options) {
    for (int k = 1; k <= 4; ++k)
        QFile::remove(folder + QStringLiteral("/shard-%1.jsonl").arg(k));
    const Measured shards = runMeasured(
        QStringLiteral("parallel"),
        QStringList{QStringLiteral("--will-cite"), QStringLiteral("-j"), QStringLiteral("2"),
                    Cli + QStringLiteral(" --shard {}/4 --jsonl --quiet --files-from list.txt ") +
                        options.join(QLatin1Char(' ')) + QStringLiteral(" > shard-{}.jsonl"),
                    QStringLiteral(":::"), QStringLiteral("1"), QStringLiteral("2"),
                    QStringLiteral("3"), QStringLiteral("4")},
        folder);
    QStringList outputs;
    for (int k = 1; k <= 4; ++k)
        outputs << folder + QStringLiteral("/shard-%1.jsonl").arg(k);
    Measured merge = runMeasured(Cli, QStringList{QStringLiteral("--merge")} + outputs, folder);
    // A process this one starts begins in a copy of its memory, which its peak counts: GNU time,
    // small, starts the merge for the peak.
    const QString time = QStringLiteral("/usr/bin/time");
    if (QFileInfo(time).isExecutable()) {
        const QString peak = folder + QStringLiteral("/peak.txt");
        runMeasured(time,
                    QStringList{QStringLiteral("-o"), peak, QStringLiteral("-f"),
                                QStringLiteral("%M"), Cli, QStringLiteral("--merge")} +
                        outputs,
                    folder);
        QFile file(peak);
        if (file.open(QIODevice::ReadOnly))
            merge.peakMegabytes = file.readAll().trimmed().toDouble() / 1024;
    }
    return {shards, merge};
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("parallel")).isEmpty()) {
        std::fprintf(stderr, "bench_shards needs GNU parallel (scripts/install-deps)\n");
        return 1;
    }
    const int small = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 400;
    QTemporaryDir dir;
    const QString corpus = dir.filePath(QStringLiteral("corpus"));
    QDir().mkpath(corpus);
    makeCorpus(corpus, small);

    // Best of three of each, alternated, so both meet the same load.
    Measured whole;
    Measured shards;
    Measured merge;
    whole.wall = shards.wall = 1e9;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Measured one =
            runMeasured(Cli,
                        {QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--quiet"),
                         QStringLiteral("--files-from"), QStringLiteral("list.txt")},
                        corpus);
        if (one.wall < whole.wall)
            whole = one;
        const auto [split, merged] = shardsAndMerge(corpus, {QStringLiteral("--jobs 2")});
        if (split.wall + merged.wall < shards.wall + merge.wall) {
            shards = split;
            merge = merged;
        }
    }
    std::printf("%d small PDFs and 5 long ones:\n", small);
    std::printf("  one run, --jobs 2:                 wall %6.2f s, CPU %6.2f s (exit %d)\n",
                whole.wall, whole.cpu, whole.status);
    std::printf("  4 shards, --jobs 2, parallel -j 2: wall %6.2f s, CPU %6.2f s (exit %d)\n",
                shards.wall, shards.cpu, shards.status);
    std::printf("  their merge:                       wall %6.2f s, CPU %6.2f s (exit %d)\n",
                merge.wall, merge.cpu, merge.status);
    std::printf("  shards + merge against one run:    wall %.2fx, CPU %.2fx\n",
                (shards.wall + merge.wall) / whole.wall, (shards.cpu + merge.cpu) / whole.cpu);

    // 1,000,000 distinct rows in 10 files, handed over by a converter that copies its input.
    const QString rows = dir.filePath(QStringLiteral("rows"));
    QDir().mkpath(rows);
    const QString converter =
        PdfFixtures::writeCopyingConverter(dir.filePath(QStringLiteral("copy-converter")));
    QByteArray list;
    for (int file = 0; file < 10; ++file) {
        QByteArray text;
        for (int line = 0; line < 100000; ++line)
            text += "Invoice " + QByteArray::number(file) + '-' + QByteArray::number(line) +
                    ": total due 1,234.56, payable within thirty days\n";
        const QString name = QStringLiteral("rows%1.txt").arg(file);
        PdfFixtures::writeFile(rows + QLatin1Char('/') + name, text);
        list += name.toUtf8() + '\n';
    }
    PdfFixtures::writeFile(rows + QStringLiteral("/list.txt"), list);
    for (const bool keep : {false, true}) {
        QStringList options{QStringLiteral("--converter pdftotext --converter-program"), converter,
                            QStringLiteral("--timeout 0")};
        if (keep)
            options << QStringLiteral("--keep-duplicates");
        Measured best;
        best.wall = 1e9;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const Measured merged = shardsAndMerge(rows, options).second;
            if (merged.wall < best.wall)
                best = merged;
        }
        qint64 bytes = 0;
        for (int k = 1; k <= 4; ++k)
            bytes += QFileInfo(rows + QStringLiteral("/shard-%1.jsonl").arg(k)).size();
        std::printf("merge of 1,000,000 rows (%.0f MB of shards), duplicates %s: %.2f s, CPU "
                    "%.2f s, peak memory %.1f MB (exit %d)\n",
                    double(bytes) / 1e6, keep ? "kept" : "judged", best.wall, best.cpu,
                    best.peakMegabytes, best.status);
    }
    return 0;
}
