// Prints what the lasting cache of converted text saves: a first and a second session of the
// window over the same 400 PDFs ("Containing", the text kept in the user's cache folder),
// and the same from tessaline-cli --cache. Target: each second run at most 0.05 times the first.
#include "app/ui/mainwindow.h"
#include "base/legacynames.h"
#include "conversion/textcache.h"
#include "filelist/sourcefilelist.h"
#include "pdffixtures.h"
#include "results/resulttable.h"
#include "scriptedprompts.h"
#include "widgetlookup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// One session of the window: made, a run over the files, closed. Its run's seconds.
double windowSession(const QStringList &files) {
    ScriptedPrompts prompts;
    auto window = std::make_unique<MainWindow>(prompts);
    window->sources().append(files);
    // Every page holds three lines starting with "Total" (see the loop in main), so each file
    // yields rows for this text.
    child<QLineEdit>(*window, ObjectNames::ContainingText)->setText(QStringLiteral("total"));
    // The spy exists before the click, so the change that ends the run cannot be missed between
    // the click and the wait.
    QSignalSpy running(window.get(), &MainWindow::runningChanged);
    QElapsedTimer timer;
    timer.start();
    window->button(QStringLiteral("PushButton2"))->click();
    // The loop checks isRunning again after each signal, because runningChanged also fires when
    // the run starts. Each wait lasts at most 600,000 ms.
    while (window->isRunning())
        running.wait(600000);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // Fewer rows than files only prints a warning; the time is still returned and used.
    if (window->results().count() < int(files.size()))
        std::printf("warning: %d rows from %d files\n", window->results().count(),
                    int(files.size()));
    else
        std::printf("%d rows\n", window->results().count());
    // The window is closed here and destroyed when the unique_ptr goes out of scope, so the second
    // session starts from a new window. Whatever it gains has to come from state kept outside the
    // window.
    window->close();
    return seconds;
}

double commandLineRun(const QStringList &files) {
    QProcess cli;
    // Only standard output is discarded. Standard error stays in the QProcess buffer and is never
    // read.
    cli.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    cli.start(QStringLiteral(TESSALINE_CLI),
              QStringList{QStringLiteral("--cache"), QStringLiteral("--mode"),
                          QStringLiteral("containing"), QStringLiteral("--text"),
                          QStringLiteral("total")} +
                  files);
    // Waiting gives up after 600,000 ms without any report, and the time returned is then about
    // 600 s.
    cli.waitForFinished(600000);
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char *argv[]) {
    // The settings and the cache folder of this benchmark alone.
    QTemporaryDir home;
    // HOME and the XDG folders are set before QApplication exists, so settings and the disk cache
    // resolve inside this temporary home. The user's own cached texts can then neither speed up
    // the first run nor be altered.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 400; ++i) {
        // Names are padded to three digits, from file000.pdf to file399.pdf.
        const QString file =
            dir.filePath(QStringLiteral("pdfs/file%1.pdf").arg(i, 3, 10, QLatin1Char('0')));
        std::vector<QStringList> pages;
        for (int page = 0; page < 3; ++page) {
            QStringList lines;
            for (int line = 0; line < 30; ++line) {
                if (line % 10 == 9)
                    lines << QStringLiteral("Total of file %1 page %2: %3.00")
                                 .arg(i)
                                 .arg(page + 1)
                                 .arg(line * i);
                else
                    lines << QStringLiteral("File %1 page %2 line %3: some words of an invoice")
                                 .arg(i)
                                 .arg(page + 1)
                                 .arg(line + 1);
            }
            pages.push_back(lines);
        }
        PdfFixtures::writeTextPdf(file, pages);
        files << file;
    }

    const double firstWindow = windowSession(files);
    const double secondWindow = windowSession(files);
    // Emptying the cache folder here makes the first command-line run convert again, instead of
    // finding the texts the window sessions kept.
    QDir(TextCache::defaultDiskFolder()).removeRecursively();
    const double firstCli = commandLineRun(files);
    const double secondCli = commandLineRun(files);

    std::printf("400 three-page PDFs, \"Containing\", text kept in %s\n",
                qPrintable(TextCache::defaultDiskFolder()));
    std::printf("%-28s %10s %10s %8s\n", "", "first", "second", "ratio");
    std::printf("%-28s %9.3fs %9.3fs %8.3f\n", "window sessions", firstWindow, secondWindow,
                secondWindow / firstWindow);
    std::printf("%-28s %9.3fs %9.3fs %8.3f\n", "tessaline-cli --cache", firstCli, secondCli,
                secondCli / firstCli);
    // Both ratios must be at most 0.05: a 10 s first run allows a second run of no more than 0.5
    // s. The verdict is only printed, and main returns 0 either way.
    const bool within = secondWindow <= 0.05 * firstWindow && secondCli <= 0.05 * firstCli;
    std::printf("each second run within 0.05 of the first: %s\n", within ? "yes" : "no");
    return 0;
}
