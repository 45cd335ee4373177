// Prints what printing rows as they come costs and gains: the peak memory of tessaline-cli over
// 1,000,000 rows as tab-separated rows, --json and --jsonl (with duplicates judged and kept),
// against --clipboard-text, which keeps every row; and how soon the first row of 400 one-page PDFs
// reaches a pipe against the whole run.
#include "pdffixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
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
    double seconds = 0;
    double peakMegabytes = 0;
    int status = -1;
};

// Runs the program with its output thrown away; its own peak resident memory, from wait4.
Measured runMeasured(const QStringList &arguments) {
    std::vector<QByteArray> bytes{QByteArray(TESSALINE_CLI)};
    for (const QString &argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Measured measured;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            measured.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            measured.peakMegabytes = double(usage.ru_maxrss) / 1024;
        }
    }
    measured.seconds = double(timer.nsecsElapsed()) / 1e9;
    posix_spawn_file_actions_destroy(&actions);
    return measured;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;

    // 1,000,000 different rows in 10 files, handed over by a converter that copies its input.
    const QString converter =
        PdfFixtures::writeCopyingConverter(dir.filePath(QStringLiteral("copy-converter")));
    QStringList texts;
    for (int file = 0; file < 10; ++file) {
        QByteArray text;
        for (int line = 0; line < 100000; ++line)
            text += "Invoice " + QByteArray::number(file) + '-' + QByteArray::number(line) +
                    ": total due 1,234.56, payable within thirty days\n";
        const QString path = dir.filePath(QStringLiteral("rows%1.txt").arg(file));
        PdfFixtures::writeFile(path, text);
        texts << path;
    }
    const QStringList common{QStringLiteral("--converter"),
                             QStringLiteral("pdftotext"),
                             QStringLiteral("--converter-program"),
                             converter,
                             QStringLiteral("--timeout"),
                             QStringLiteral("0"),
                             QStringLiteral("--quiet")};
    for (const bool keep : {false, true}) {
        std::printf("1,000,000 rows, duplicates %s:\n", keep ? "kept" : "judged");
        double plain = 0;
        // --clipboard-text keeps every row for the end, as every form once did: for reference.
        for (const QString &format :
             {QString(), QStringLiteral("--json"), QStringLiteral("--jsonl"),
              QStringLiteral("--clipboard-text")}) {
            QStringList arguments = common;
            if (!format.isEmpty())
                arguments << format;
            if (keep)
                arguments << QStringLiteral("--keep-duplicates");
            // Best of three: the peak barely moves, the time does.
            Measured best;
            best.seconds = 1e9;
            for (int attempt = 0; attempt < 3; ++attempt) {
                const Measured run = runMeasured(arguments + texts);
                if (run.seconds < best.seconds)
                    best = run;
            }
            if (format.isEmpty())
                plain = best.peakMegabytes;
            std::printf("  %-16s peak memory %7.1f MB (%.2fx rows), %.2f s, exit %d\n",
                        format.isEmpty() ? "rows" : qPrintable(format), best.peakMegabytes,
                        best.peakMegabytes / plain, best.seconds, best.status);
        }
    }

    // The first row of 400 one-page PDFs, through the workers, read from a pipe.
    QStringList pdfs;
    for (int i = 0; i < 400; ++i) {
        const QString file =
            dir.filePath(QStringLiteral("pdfs/file%1.pdf").arg(i, 3, 10, QLatin1Char('0')));
        PdfFixtures::writeTextPdf(file, QStringList{QStringLiteral("Invoice %1").arg(i),
                                                    QStringLiteral("Total due: %1.00").arg(i * 7),
                                                    QStringLiteral("Thank you for your order")});
        pdfs << file;
    }
    for (const QString &format : {QString(), QStringLiteral("--jsonl")}) {
        double firstBest = 1e9;
        double wholeBest = 1e9;
        qsizetype rows = 0;
        int status = -1;
        for (int attempt = 0; attempt < 3; ++attempt) {
            QProcess cli;
            QElapsedTimer timer;
            timer.start();
            cli.start(QStringLiteral(TESSALINE_CLI),
                      (format.isEmpty() ? QStringList{} : QStringList{format}) + pdfs);
            // With --jsonl, the first line names the columns: the first row is the second line.
            const int lines = format.isEmpty() ? 1 : 2;
            QByteArray out;
            while (out.count('\n') < lines && cli.waitForReadyRead(60000))
                out += cli.readAllStandardOutput();
            firstBest = std::min(firstBest, double(timer.nsecsElapsed()) / 1e9);
            cli.waitForFinished(-1);
            wholeBest = std::min(wholeBest, double(timer.nsecsElapsed()) / 1e9);
            rows = (out + cli.readAllStandardOutput()).count('\n') - (lines - 1);
            status = cli.exitCode();
        }
        std::printf("400 one-page PDFs%s%s: first row after %.3f s, the whole run %.3f s "
                    "(%lld lines, exit %d)\n",
                    format.isEmpty() ? "" : ", ", qPrintable(format), firstBest, wholeBest,
                    qlonglong(rows), status);
    }
    return 0;
}
