// Prints how "Extract All Lines" compares with a plain shell loop of pdftotext over 200 one-page
// PDFs, and how the duplicate test scales from 100,000 to 1,000,000 lines.
#include "conversion/converterpaths.h"
#include "engine/extractionmode.h"
#include "pdffixtures.h"
#include "timedrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const int fileCount = 200;
    QStringList files;
    for (int i = 0; i < fileCount; ++i) {
        // Numbers padded to three digits (file000 to file199), so the shell's glob lists the files
        // in number order.
        const QString file =
            dir.filePath(QStringLiteral("pdfs/file%1.pdf").arg(i, 3, 10, QLatin1Char('0')));
        PdfFixtures::writeTextPdf(file, QStringList{QStringLiteral("Invoice %1").arg(i),
                                                    QStringLiteral("Total due: %1.00").arg(i * 7),
                                                    QStringLiteral("Thank you for your order")});
        files << file;
    }

    // The plain shell loop, best of three.
    double loopBest = 1e9;
    // Best of three attempts; loopBest starts at 1e9, so the first attempt always replaces it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QElapsedTimer timer;
        timer.start();
        // The folder and output path go in as $1 and $2, with "sh" as $0, so blanks in them are
        // not split; every pdftotext writes the same loop.txt, replacing the previous file's text.
        QProcess::execute(
            QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("for f in \"$1\"/*.pdf; do pdftotext \"$f\" \"$2\"; done"),
             QStringLiteral("sh"), dir.filePath(QStringLiteral("pdfs")),
             dir.filePath(QStringLiteral("loop.txt"))});
        loopBest = std::min(loopBest, double(timer.nsecsElapsed()) / 1e9);
    }

    ConverterPaths installation;
    installation.locate();
    AllLinesMode allLines;
    double runBest = 1e9;
    int rows = 0;
    // Same files every attempt; rows is kept from the last one for the printout.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const TimedRun run = timeExtraction(files, installation, allLines);
        runBest = std::min(runBest, run.seconds);
        rows = run.rows;
    }
    std::printf("200 one-page PDFs: shell loop of pdftotext %.3f s, Extract All Lines %.3f s "
                "(%d rows), ratio %.2f\n",
                loopBest, runBest, rows, runBest / loopBest);

    // The duplicate test: a converter that copies its input hands the run a big text.
    ConverterPaths copying;
    copying.useProgram(
        PdfFixtures::writeCopyingConverter(dir.filePath(QStringLiteral("copy-converter"))));
    double previous = 0;
    for (const int lines : {100000, 1000000}) {
        // Every line twice, so half of them are dropped as duplicates.
        QByteArray text;
        // Half as many iterations, each appending the line twice: 100,000 lines hold 50,000
        // distinct ones.
        for (int i = 0; i < lines / 2; ++i) {
            const QByteArray line = "result line number " + QByteArray::number(i) + '\n';
            text += line;
            text += line;
        }
        const QString input = dir.filePath(QStringLiteral("lines-%1.txt").arg(lines));
        PdfFixtures::writeFile(input, text);
        const TimedRun run = timeExtraction({input}, copying, allLines);
        const double seconds = run.seconds;
        rows = run.rows;
        // previous is 0 for the first size, so nothing is added; for the second, e.g. 0.2 s then
        // 2.0 s prints "10.0x the time of a tenth", which is linear growth.
        std::printf("%d lines, duplicates dropped: %.3f s (%d rows)%s\n", lines, seconds, rows,
                    previous > 0 ? qPrintable(QStringLiteral(", %1x the time of a tenth")
                                                  .arg(seconds / previous, 0, 'f', 1))
                                 : "");
        previous = seconds;
    }
    return 0;
}
