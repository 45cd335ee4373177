// Prints how the window answers while it matches one very large text: "Containing" over one
// PDF whose converter hands over a text of 500 MB (lines of varied words, about one in twelve
// holding the word), with the event loop's lateness measured by a timer due every 10 ms: how late
// it fired at worst and at the 99th percentile, the run's seconds and rows. Then the same run
// stopped with the Stop button as soon as its first rows are in the table: the time from the
// click to the run's end, and the rows kept. Targets: the event loop never later than 50 ms, and
// Stop within 100 ms. The window is offscreen unless a platform is chosen.
//
// bench_responsiveness [MEGABYTES] [keep]: the text's size (default 500); with "keep", converted
// text is kept between sessions, so the first run copies the text to the cache folder (texts up
// to 256 MB) and the stopped run, the memory cleared, finds it there.
#include "app/ui/mainwindow.h"
#include "base/legacynames.h"
#include "base/settingsstore.h"
#include "filelist/sourcefilelist.h"
#include "pdffixtures.h"
#include "results/resulttable.h"
#include "scriptedprompts.h"
#include "widgetlookup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

const QString Word = QStringLiteral("overdue");

// Writes lines of 4 to 13 varied words, each numbered so that few repeat, until the file holds
// about megabytes; about one line in twelve holds the word in some case.
qint64 writeText(const QString &path, qint64 megabytes) {
    static const char *const words[] = {
        "invoice",  "order",    "delivery", "customer", "amount",    "reference", "balance",
        "payment",  "account",  "shipment", "quantity", "price",     "discount",  "warehouse",
        "supplier", "contract", "schedule", "receipt",  "statement", "credit",    "debit",
        "tax",      "net",      "gross",    "period",   "quarter",   "annual",    "report",
        "summary",  "item",     "unit",     "service",  "charge",    "fee",       "due",
        "date",     "number",   "address",  "street",   "city",      "region",    "office",
        "the",      "of",       "and",      "for",      "with",      "per",       "Rotterdam"};
    static const char *const forms[] = {"overdue", "Overdue", "OVERDUE"};
    const qint64 target = megabytes * 1000 * 1000;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    QRandomGenerator random{11};
    QByteArray block;
    block.reserve(4 << 20);
    qint64 written = 0;
    for (qint64 line = 1; written + block.size() < target; ++line) {
        block += "line ";
        block += QByteArray::number(line);
        block += ':';
        const int count = 4 + int(random.bounded(10));
        const int at = random.bounded(12) == 0 ? int(random.bounded(count)) : -1;
        for (int w = 0; w < count; ++w) {
            block += ' ';
            block +=
                w == at ? forms[random.bounded(3)] : words[random.bounded(int(std::size(words)))];
        }
        block += '\n';
        if (block.size() >= (4 << 20) - 200) {
            written += file.write(block);
            block.clear();
        }
    }
    written += file.write(block);
    return written;
}

// A stand-in for pdftotext that takes its arguments, whatever they are, and hands over the
// text: to its standard output when the last argument is "-", else to the file that names.
QString writeConverter(const QString &path, const QString &text) {
    PdfFixtures::writeFile(path, "#!/bin/sh\n"
                                 "for last; do :; done\n"
                                 "if [ \"$last\" = - ]; then exec cat '" +
                                     QFile::encodeName(text) +
                                     "'; fi\n"
                                     "exec cat '" +
                                     QFile::encodeName(text) + "' > \"$last\"\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return path;
}

// How late a timer due every 10 ms fires: armed again each time it fires, so each sample is the
// wait beyond 10 ms of one turn of the event loop, noted with the time it fired on the run's
// clock.
class LatenessProbe final : public QObject {
public:
    explicit LatenessProbe(const QElapsedTimer &clock) : m_clock(clock) {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_samples.push_back({now, double(now - m_due) / 1e6});
            arm();
        });
    }
    // Starts afresh; the clock must run.
    void start() {
        m_samples.clear();
        arm();
    }
    void stop() { m_timer.stop(); }

    // The samples of the timer fired from (in nanoseconds on the clock) up to before until.
    struct Figures {
        int samples = 0;
        int over50 = 0;
        double worst = 0;
        double p99 = 0;
        double median = 0;
    };
    Figures figures(qint64 from = 0, qint64 until = std::numeric_limits<qint64>::max()) const {
        std::vector<double> late;
        for (const Sample &sample : m_samples)
            if (sample.at >= from && sample.at < until)
                late.push_back(sample.lateMs);
        Figures figures;
        if (late.empty())
            return figures;
        std::sort(late.begin(), late.end());
        const auto at = [&late](double share) {
            return late[std::min(late.size() - 1, size_t(share * double(late.size())))];
        };
        figures.samples = int(late.size());
        figures.over50 = int(late.end() - std::upper_bound(late.begin(), late.end(), 50.0));
        figures.worst = late.back();
        figures.p99 = at(0.99);
        figures.median = at(0.5);
        return figures;
    }

private:
    struct Sample {
        qint64 at = 0;
        double lateMs = 0;
    };
    void arm() {
        m_due = m_clock.nsecsElapsed() + 10'000'000;
        m_timer.start(10);
    }

    const QElapsedTimer &m_clock;
    QTimer m_timer;
    qint64 m_due = 0;
    std::vector<Sample> m_samples;
};

// Runs the event loop until the window's run has ended.
void waitForEnd(MainWindow &window) {
    if (!window.isRunning())
        return;
    QEventLoop loop;
    QObject::connect(&window, &MainWindow::runningChanged, &loop, [&](bool running) {
        if (!running)
            loop.quit();
    });
    loop.exec();
}

void printLateness(const char *what, const LatenessProbe::Figures &figures) {
    std::printf("  event loop lateness %s: worst %.1f ms, 99th percentile %.1f ms, median %.1f "
                "ms; %d samples, %d later than 50 ms\n",
                what, figures.worst, figures.p99, figures.median, figures.samples, figures.over50);
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings and the cache folder of this benchmark alone.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    QApplication app(argc, argv);
    const qint64 megabytes =
        argc > 1 ? std::max(1LL, QString::fromLocal8Bit(argv[1]).toLongLong()) : 500;
    const bool keep = argc > 2 && QByteArray(argv[2]) == "keep";

    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("large.txt"));
    std::printf("writing %lld MB of text to %s...\n", megabytes, qPrintable(text));
    std::fflush(stdout);
    const qint64 bytes = writeText(text, megabytes);
    if (bytes < megabytes * 1000 * 1000) {
        std::printf("could not write the text\n");
        return 1;
    }
    const QString pdf = dir.filePath(QStringLiteral("large.pdf"));
    PdfFixtures::writeTextPdf(pdf, QStringList{QStringLiteral("The converter hands over the "
                                                              "large text in place of this.")});
    const QString converter = writeConverter(dir.filePath(QStringLiteral("converter")), text);

    // One pdftotext-like process per file (the stand-in), no time limit, nothing kept on disk
    // unless asked: each run converts the text afresh.
    SettingsStore().save(SettingKeys::Converter, QStringLiteral("pdftotext"));
    SettingsStore().saveNumber(SettingKeys::TimeLimit, 0);
    SettingsStore().saveNumber(SettingKeys::KeepConvertedText, keep ? 1 : 0);

    ScriptedPrompts prompts;
    MainWindow window(prompts);
    if (!window.converterPaths().useProgram(converter)) {
        std::printf("the window does not take the stand-in converter: %s\n",
                    qPrintable(window.converterPaths().problem()));
        return 1;
    }
    window.show();
    QCoreApplication::processEvents();
    window.sources().append(pdf);
    child<QLineEdit>(window, ObjectNames::ContainingText)->setText(Word);
    QPushButton *containing = window.button(ObjectNames::ContainingButton);
    auto *stop = child<QPushButton>(window, ObjectNames::StopButton);

    std::printf("one PDF whose text is %.1f MB, \"Containing\" \"%s\" (one line in twelve)%s\n",
                double(bytes) / 1e6, qPrintable(Word),
                keep ? ", converted text kept between sessions" : "");
    QElapsedTimer clock;
    LatenessProbe probe(clock);
    qint64 firstRowsAt = -1;
    QObject::connect(&window.results(), &QAbstractItemModel::rowsInserted, &window, [&] {
        if (firstRowsAt < 0)
            firstRowsAt = clock.nsecsElapsed();
    });

    // The whole run.
    clock.start();
    probe.start();
    containing->click();
    waitForEnd(window);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    probe.stop();
    std::printf("whole run: %.2f s (first rows after %.2f s), %d rows, final message \"%s\"\n",
                seconds, double(firstRowsAt) / 1e9, window.results().count(),
                qPrintable(prompts.messages.value(prompts.messages.size() - 1)));
    const LatenessProbe::Figures whole = probe.figures();
    printLateness("over the run", whole);
    // Before the first rows the text is converted and read; from them on, rows reach the table
    // as well.
    printLateness("before the first rows", probe.figures(0, firstRowsAt));
    printLateness("from the first rows on", probe.figures(firstRowsAt));

    // The same run, stopped as the first rows arrive: the click comes from the event loop, as
    // a user's would. Kept on disk, the text is found there.
    window.results().clear();
    if (keep)
        window.textCache().waitForDisk();
    window.textCache().clear();
    firstRowsAt = -1;
    qint64 clickedAt = -1;
    QObject::connect(&window.results(), &QAbstractItemModel::rowsInserted, stop, [&] {
        if (clickedAt >= 0)
            return;
        clickedAt = 0;
        QTimer::singleShot(0, stop, [&] {
            clickedAt = clock.nsecsElapsed();
            stop->click();
        });
    });
    clock.start();
    probe.start();
    containing->click();
    waitForEnd(window);
    const qint64 endedAt = clock.nsecsElapsed();
    probe.stop();
    const LatenessProbe::Figures stopped = probe.figures();
    const double worst = std::max(whole.worst, stopped.worst);
    if (clickedAt <= 0) {
        std::printf("stopped run: no rows came before its end (%.2f s): Stop not measured\n",
                    double(endedAt) / 1e9);
        std::printf("target event loop never later than 50 ms: %s (worst %.1f ms)\n",
                    worst <= 50 ? "holds" : "does not hold", worst);
        return 0;
    }
    const double stopMs = double(endedAt - clickedAt) / 1e6;
    std::printf("stopped run: first rows after %.2f s, Stop clicked %.1f ms after them; from the "
                "click to the run's end %.1f ms, %d rows kept, final message \"%s\"\n",
                double(firstRowsAt) / 1e9, double(clickedAt - firstRowsAt) / 1e6, stopMs,
                window.results().count(),
                qPrintable(prompts.messages.value(prompts.messages.size() - 1)));
    printLateness("over the stopped run", stopped);
    printLateness("before its first rows", probe.figures(0, firstRowsAt));

    std::printf("target event loop never later than 50 ms: %s (worst of both runs %.1f ms)\n",
                worst <= 50 ? "holds" : "does not hold", worst);
    std::printf("target Stop within 100 ms: %s (%.1f ms)\n",
                stopMs <= 100 ? "holds" : "does not hold", stopMs);
    return 0;
}
