// Prints how long documents use both cores: tessaline-cli --jobs 2 against --jobs 1 over one PDF
// of 400 pages and over four PDFs of 200 pages each (targets: at most 0.6 and 0.55 times).
#include "pdffixtures.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Pages 37, 74 and so on stay empty. A 400-page PDF has 10 of them (37 × 10 = 370, while 37 × 11 =
// 407 is past the end), and a 200-page one has 5. Every other page has 45 lines.
QString longPdf(const QTemporaryDir &dir, const QString &name, int pages) {
    std::vector<QStringList> content;
    for (int page = 1; page <= pages; ++page) {
        QStringList lines;
        if (page % 37 != 0) { // now and then an empty page
            for (int line = 1; line <= 45; ++line)
                lines << QStringLiteral("%1 page %2 line %3: words words words %4")
                             .arg(name)
                             .arg(page)
                             .arg(line)
                             .arg(page * line);
        }
        content.push_back(lines);
    }
    const QString file = dir.filePath(name + QStringLiteral(".pdf"));
    PdfFixtures::writeTextPdf(file, content);
    return file;
}

double run(const QStringList &files, int jobs) {
    QProcess cli;
    cli.setStandardOutputFile(QProcess::nullDevice());
    // Both outputs are discarded, so only the wall time of a whole run is measured.
    cli.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    cli.start(QStringLiteral(TESSALINE_CLI),
              QStringList{QStringLiteral("--jobs"), QString::number(jobs),
                          QStringLiteral("--keep-duplicates")} +
                  files);
    // -1 waits with no time limit.
    cli.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QStringList one{longPdf(dir, QStringLiteral("manual"), 400)};
    QStringList four;
    for (int i = 1; i <= 4; ++i)
        four << longPdf(dir, QStringLiteral("part%1").arg(i), 200);

    struct Case {
        const char *name;
        QStringList files;
        double target;
        // Both times start at 1e9 seconds, so the first std::min in the rounds takes the measured
        // time.
        double jobs1 = 1e9;
        double jobs2 = 1e9;
    };
    Case cases[] = {{"one PDF of 400 pages", one, 0.6}, {"four PDFs of 200 pages", four, 0.55}};
    // Rounds interleave the runs so that a slow moment of the machine hits them alike.
    for (int round = 0; round < 3; ++round) {
        // Within a round, each case runs with one job and then with two, and each time is the best
        // across the 3 rounds.
        for (Case &c : cases) {
            c.jobs1 = std::min(c.jobs1, run(c.files, 1));
            c.jobs2 = std::min(c.jobs2, run(c.files, 2));
        }
    }
    std::printf("tessaline-cli, \"Extract All Lines\", best of 3 runs\n");
    std::printf("%-26s %10s %10s %8s %8s\n", "", "--jobs 1", "--jobs 2", "ratio", "target");
    bool within = true;
    for (const Case &c : cases) {
        // The ratio is the two-job time over the one-job time. For example, 10 s and 5.5 s give
        // 0.55, which meets both the 0.6 and the 0.55 target.
        const double ratio = c.jobs2 / c.jobs1;
        within = within && ratio <= c.target;
        std::printf("%-26s %9.3fs %9.3fs %8.3f %8.2f\n", c.name, c.jobs1, c.jobs2, ratio, c.target);
    }
    std::printf("both within their targets: %s\n", within ? "yes" : "no");
    // main returns 0 whether or not the targets hold; the verdict is only printed.
    return 0;
}
