// Scanned pages read by OCR: tessaline-cli --ocr (its workers, one per core) against the loop
// people would otherwise write, pdftoppm -r 300 -gray | tesseract one page after the other, over
// the same scanned pages it makes itself. It prints the pages per second of both and how much of
// the original text each got right (1 - edit distance / length).
#include "pdffixtures.h"
#include "textdistance.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

const QStringList Words{
    QStringLiteral("invoice"),   QStringLiteral("total"),    QStringLiteral("order"),
    QStringLiteral("delivery"),  QStringLiteral("customer"), QStringLiteral("amount"),
    QStringLiteral("reference"), QStringLiteral("balance"),  QStringLiteral("payment"),
    QStringLiteral("the"),       QStringLiteral("of"),       QStringLiteral("and"),
    QStringLiteral("received"),  QStringLiteral("March"),    QStringLiteral("warehouse"),
    QStringLiteral("Lisbon"),    QStringLiteral("account"),  QStringLiteral("shipped"),
    QStringLiteral("due"),       QStringLiteral("within"),   QStringLiteral("days"),
    QStringLiteral("signed"),    QStringLiteral("copy"),     QStringLiteral("returned")};

// The source of truth for one scanned file: its path, its page count, and every line of every page
// in order.
struct Document {
    QString path;
    QStringList lines; // every line of every page, in order
    int pages = 0;
};

std::vector<Document> makeScans(const QString &folder, int files, int pagesEach, int dpi) {
    // The fixed seed gives the same pages on every run, so the results of separate runs can be
    // compared.
    QRandomGenerator random{7};
    std::vector<Document> documents;
    for (int f = 0; f < files; ++f) {
        Document document;
        std::vector<PdfFixtures::FixturePage> pages;
        for (int p = 0; p < pagesEach; ++p) {
            PdfFixtures::FixturePage page;
            page.scanned = true;
            for (int l = 0; l < 30; ++l) {
                QStringList words;
                for (int w = 0; w < 8; ++w)
                    words << Words[int(random.bounded(Words.size()))];
                // Each line ends with a number such as 1234.05. The cents part is padded to two
                // digits, so bounded(100) returning 5 prints as 05.
                words << QStringLiteral("%1.%2")
                             .arg(random.bounded(10000))
                             .arg(random.bounded(100), 2, 10, QLatin1Char('0'));
                page.lines << words.join(QLatin1Char(' '));
            }
            document.lines += page.lines;
            pages.push_back(page);
        }
        document.path = QStringLiteral("%1/scan%2.pdf").arg(folder).arg(f, 3, 10, QLatin1Char('0'));
        document.pages = pagesEach;
        // 11 is the point size stated in the progress message, and dpi is 300 as called from main.
        PdfFixtures::writeScannedPdf(document.path, pages, 11, dpi);
        documents.push_back(document);
    }
    return documents;
}

// The share of the original characters read right, over all documents: each document's
// non-empty lines, in order, against its original lines.
double accuracy(const std::vector<Document> &documents,
                const std::map<QString, QStringList> &read) {
    // A document missing from read counts as empty text. Its edit distance then equals its whole
    // length, so it adds fully to the errors. For example, 3 errors over 100 characters give 0.97.
    qint64 errors = 0;
    qint64 length = 0;
    for (const Document &document : documents) {
        const QString original = document.lines.join(QLatin1Char('\n'));
        const auto found = read.find(document.path);
        const QString got = found == read.end() ? QString() : found->second.join(QLatin1Char('\n'));
        errors += editDistance(got, original);
        length += original.size();
    }
    // std::max keeps the division defined when there are no documents or all originals are empty.
    // The result can fall below zero if the text read is much longer than the original.
    return 1.0 - double(errors) / double(std::max<qint64>(1, length));
}

QByteArray run(const QString &program, const QStringList &arguments, double &seconds) {
    QProcess process;
    // Standard error is discarded and only standard output is returned. The time covers the whole
    // run, up to the process's end.
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    seconds = double(timer.nsecsElapsed()) / 1e9;
    return process.readAllStandardOutput();
}

QStringList nonEmptyLines(const QString &text) {
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Form feeds are removed before the blank test. A line holding only a page break is then
        // dropped, while kept lines stay untrimmed.
        const QString kept = QString(line).remove(QLatin1Char('\f'));
        if (!kept.trimmed().isEmpty())
            lines << kept;
    }
    return lines;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    // qEnvironmentVariableIntValue returns 0 when FILES is unset or not a number, so the default
    // of 6 applies.
    const int files =
        qEnvironmentVariableIntValue("FILES") > 0 ? qEnvironmentVariableIntValue("FILES") : 6;
    const int pagesEach = 2;
    std::printf("making %d scanned PDFs of %d pages (30 lines of 11 pt, scanned at 300 dpi)...\n",
                files, pagesEach);
    std::fflush(stdout);
    const std::vector<Document> documents = makeScans(dir.path(), files, pagesEach, 300);
    const int pages = files * pagesEach;

    // The loop: each page drawn by pdftoppm and read by the tesseract program, in turn.
    QString script = QStringLiteral("set -e\n");
    for (const Document &document : documents) {
        // pdftoppm draws a single page, with -f and -l the same number, and pipes it to tesseract.
        // After each page a marker character, octal 036, is printed before the file's path. The
        // two arg values fill both the quoted path and the path after the marker.
        for (int page = 1; page <= document.pages; ++page)
            script += QStringLiteral("pdftoppm -r 300 -gray -f %1 -l %1 '%2' | tesseract - - "
                                     "2>/dev/null; printf '\\036%3\\n'\n")
                          .arg(page)
                          .arg(document.path, document.path);
    }
    // Run as people run it (Tesseract's threads as many as it likes), and held to one thread,
    // as Tessaline's workers are.
    struct Loop {
        const char *name;
        QString environment;
        double seconds = 0;
        std::map<QString, QStringList> read{};
    };
    // The second loop differs only by the export line placed before the same script.
    std::vector<Loop> loops{
        {"pdftoppm -r 300 -gray | tesseract, page after page", QString()},
        {"the same loop, OMP_THREAD_LIMIT=1", QStringLiteral("export OMP_THREAD_LIMIT=1\n")}};
    for (Loop &loop : loops) {
        const QString out = QString::fromUtf8(run(
            QStringLiteral("sh"), {QStringLiteral("-c"), loop.environment + script}, loop.seconds));
        QString pending;
        for (const QString &line : out.split(QLatin1Char('\n'))) {
            // 0x1E is the marker character the script prints as octal 036, and the rest of the
            // line is the path. The text gathered since the previous marker belongs to that path.
            // Pages are appended in script order, so they stay in page order.
            if (line.startsWith(QChar(0x1E))) {
                loop.read[line.mid(1)] += nonEmptyLines(pending);
                pending.clear();
            } else {
                pending += line + QLatin1Char('\n');
            }
        }
    }

    // Tessaline: its workers, as many as there are cores.
    QStringList arguments{QStringLiteral("--ocr-lang"),
                          QStringLiteral("eng"),
                          QStringLiteral("--jobs"),
                          QString::number(QThread::idealThreadCount()),
                          QStringLiteral("--timeout"),
                          QStringLiteral("0"),
                          QStringLiteral("--keep-duplicates"),
                          QStringLiteral("--source-column"),
                          QStringLiteral("--json")};
    for (const Document &document : documents)
        arguments << document.path;
    double tessalineSeconds = 0;
    const QJsonArray rows =
        QJsonDocument::fromJson(run(QStringLiteral(TESSALINE_CLI), arguments, tessalineSeconds))
            .object()[QStringLiteral("rows")]
            .toArray();
    std::map<QString, QStringList> tessalineRead;
    for (const QJsonValue &row : rows) {
        const QJsonArray cells = row.toArray();
        // A document is found only if the first cell equals the exact path passed in. Otherwise
        // accuracy() treats that document as read empty.
        tessalineRead[cells[0].toString()] += nonEmptyLines(cells[1].toString());
    }

    const double tessalineRate = pages / tessalineSeconds;
    std::printf("%d scanned pages, %d cores\n", pages, QThread::idealThreadCount());
    for (const Loop &loop : loops)
        std::printf("%s: %.1f s, %.3f pages/s, accuracy %.2f %%\n", loop.name, loop.seconds,
                    pages / loop.seconds, 100 * accuracy(documents, loop.read));
    std::printf("tessaline-cli --ocr --jobs %d: %.1f s, %.3f pages/s, accuracy %.2f %%\n",
                QThread::idealThreadCount(), tessalineSeconds, tessalineRate,
                100 * accuracy(documents, tessalineRead));
    // Both figures are rate ratios, so a value above 1 means tessaline-cli read more pages per
    // second than that loop.
    std::printf("tessaline-cli reads %.2f times the loop's pages per second (%.2f times the "
                "one-thread loop's)\n",
                tessalineRate / (pages / loops[0].seconds),
                tessalineRate / (pages / loops[1].seconds));
    return 0;
}
