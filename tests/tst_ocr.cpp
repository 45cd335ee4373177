// Scanned pages read with OCR in the workers: the recognised lines in every mode and in the
// preview, documents of text and scanned pages, the reason when there is nothing to read, the
// cache, the caption, Stop and the limits, and the option in the window and the command line.
#include "app/ui/mainwindow.h"
#include "cliharness.h"
#include "conversion/ocrlanguages.h"
#include "conversion/textcache.h"
#include "conversion/workerpool.h"
#include "engine/betweenmode.h"
#include "engine/linenumbermode.h"
#include "engine/previewjob.h"
#include "engine/textfiltermode.h"
#include "engine/textsetmode.h"
#include "engine/ui/ocroption.h"
#include "pdffixtures.h"
#include "runharness.h"
#include "textdistance.h"
#include "windowwait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace PdfFixtures;

namespace {

// Tesseract's code for English. It is used as the OCR language in most tests and is also the
// language the window is expected to pick.
const QString English = QStringLiteral("eng");

// A page of lines, one of them twice, so the duplicate rule has something to do.
const QStringList Invoice{QStringLiteral("Invoice 4471 for the northern depot"),
                          QStringLiteral("Total amount due: 1,250.00 EUR"),
                          QStringLiteral("Delivery before the end of March"),
                          QStringLiteral("Total amount due: 1,250.00 EUR"),
                          QStringLiteral("Reference QX-2291, balance paid")};
// These lines are the scanned middle page of mixed.pdf and the first page of two scans.pdf.
// Neither line repeats, so every line read should survive as a result.
const QStringList Pangrams{QStringLiteral("The quick brown fox jumps over the lazy dog"),
                           QStringLiteral("Pack my box with five dozen liquor jugs")};
// A single line that is a text page in mixed.pdf and a second scanned page in two scans.pdf. That
// gives the caption test two pages and 2 + 1 = 3 expected result lines.
const QStringList Closing{QStringLiteral("Signed in Lisbon on the 3rd of May")};

// How much of the original the read text has right: 1 - edit distance / original length.
double accuracy(const QString &read, const QString &original) {
    // For example, a 40-character original read with one wrong character scores 1 - 1/40 = 0.975,
    // which is under the 0.98 that the tests ask for. The max keeps the divisor at least 1, so an
    // empty original does not divide by zero.
    return 1.0 -
           double(editDistance(read, original)) / double(std::max<qsizetype>(1, original.size()));
}

// Turns a row name of recognisedLinesGoThroughEveryMode into a mode. Any other name, "all lines"
// included, falls through to AllLinesMode. The arguments are chosen against Invoice: "amount" is
// in the two duplicate lines, and "depot" and "March" are in the first and third lines.
std::unique_ptr<ExtractionMode> modeNamed(const QString &name) {
    if (name == QStringLiteral("containing"))
        return std::make_unique<TextFilterMode>(TextFilterMode::Kind::Containing,
                                                QStringLiteral("amount"));
    if (name == QStringLiteral("not containing"))
        return std::make_unique<TextFilterMode>(TextFilterMode::Kind::NotContaining,
                                                QStringLiteral("amount"));
    if (name == QStringLiteral("numbers"))
        return std::make_unique<LineNumberMode>(QStringLiteral("2,3"));
    // Start and end words that both occur in Invoice, on its third and fifth lines.
    if (name == QStringLiteral("between")) {
        BetweenMode::Inputs inputs;
        inputs.start = QStringLiteral("Delivery");
        inputs.end = QStringLiteral("paid");
        return std::make_unique<BetweenMode>(std::move(inputs));
    }
    if (name == QStringLiteral("text set"))
        return std::make_unique<TextSetMode>(
            QStringList{QStringLiteral("depot"), QStringLiteral("March")});
    return std::make_unique<AllLinesMode>();
}

// A file that cannot be opened gives an empty string. Splitting that on form feeds yields one
// part, so page-count checks fail rather than crash.
QString readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// init clears these settings before each test function. Within a single test they persist, which
// the window test relies on when it opens its second window.
QSettings storedSettings() {
    return QSettings(QStringLiteral("Merrowind"), QStringLiteral("Tessaline"));
}

// The lines as a scanner at 150 dpi would see them on an A4 page: a grey picture.
QImage scannedLines(const QStringList &lines) {
    // 1240 by 1754 is A4 at 150 dpi. Grayscale8 uses one byte per pixel, so the PDF image data is
    // 1240 × 1754 = 2,174,960 bytes before compression.
    QImage scan(1240, 1754, QImage::Format_Grayscale8);
    scan.fill(Qt::white);
    QPainter painter(&scan);
    QFont font(QStringLiteral("DejaVu Sans"));
    // Lines are 38 px tall and their baselines are 60 px apart, starting at 150. The five Invoice
    // lines end at a baseline of 390, well inside the page.
    font.setPixelSize(38);
    painter.setFont(font);
    int y = 150;
    for (const QString &line : lines) {
        painter.drawText(115, y, line);
        y += 60;
    }
    return scan;
}

// /Length is taken from the data so a reader finds endstream. With an empty dictionary and "/X Do"
// this gives "<<  /Length 5 >>".
QByteArray pdfStream(const QByteArray &dictionary, const QByteArray &data) {
    return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" +
           data + "\nendstream";
}

// A page of width by height points holding only the scan of the lines, drawn inside `groups`
// isolated transparency groups nested one in the other: the renderer draws each group on a
// page-sized picture of its own.
void writeGroupedScan(const QString &path, const QStringList &lines, int groups, int width,
                      int height) {
    // The scan is drawn afresh for each file, so the pixels match those of scannedLines.
    const QImage scan = scannedLines(lines);
    QByteArray pixels;
    // Only width bytes of each scanline are copied. QImage pads scanlines to 4 bytes, and that
    // padding must not reach the PDF image, which has no row padding.
    for (int y = 0; y < scan.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(scan.constScanLine(y)), scan.width());
    const QByteArray size = QByteArray::number(width) + ' ' + QByteArray::number(height);
    // The cm matrix stretches the unit-square image to width × height points, so the scan covers
    // the whole page.
    const QByteArray fill =
        "q " + QByteArray::number(width) + " 0 0 " + QByteArray::number(height) + " 0 0 cm /X Do Q";
    // Object 4 is the page's content, 5 to 4 + groups the groups, the last one the scan.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                              "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size +
                                  "] /Contents 4 0 R /Resources << /XObject << /X 5 0 R >> >> >>",
                              pdfStream({}, groups > 0 ? "/X Do" : fill)};
    // Each group names the object after itself. While group k is appended, objects holds 4 + k
    // entries, so the group is object size + 1 and refers to size + 2. With 16 groups the first is
    // object 5 (pointing to 6), the innermost is object 20, and it points to 21, the image. With 0
    // groups the page content draws the image itself, as object 5.
    for (int group = 0; group < groups; ++group) {
        const bool innermost = group == groups - 1;
        objects << pdfStream("/Type /XObject /Subtype /Form /BBox [0 0 " + size +
                                 "] /Group << /S /Transparency /I true >> /Resources << /XObject "
                                 "<< /X " +
                                 QByteArray::number(objects.size() + 2) + " 0 R >> >>",
                             innermost ? fill : "/X Do");
    }
    objects << pdfStream("/Type /XObject /Subtype /Image /Width " +
                             QByteArray::number(scan.width()) + " /Height " +
                             QByteArray::number(scan.height()) +
                             " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                         qCompress(pixels).mid(4));
    writeFile(path, assemblePdf(objects));
}

// Tesseract finds no language while this lives: its data folder is an empty one.
class NoLanguages {
public:
    // Both the directory and the variable live exactly as long as this object. Code that looks up
    // languages must therefore run while it exists.
    NoLanguages() { qputenv("TESSDATA_PREFIX", m_empty.path().toLocal8Bit()); }
    ~NoLanguages() { qunsetenv("TESSDATA_PREFIX"); }
    // A copy would unset the variable when the first of the two is destroyed.
    Q_DISABLE_COPY_MOVE(NoLanguages)

private:
    // Members are built before the constructor body runs, so the empty directory exists by the
    // time its path is put in the environment.
    QTemporaryDir m_empty;
};

// A converter named as another one that starts nothing: each conversion asked of it ends as
// not started, and is counted.
class RefusingService final : public ConversionService {
public:
    // The identity is what converterIdentity reports. Given the real worker's identity, the cache
    // takes this service for that converter.
    explicit RefusingService(QByteArray identity) : m_identity(std::move(identity)) {}
    int parallelism() const override { return 1; }
    // Every request fails at once as NotStarted. A readable result can therefore only come from
    // the cache, and starts lets the test prove that none was asked for.
    quint64 start(const ConversionRequest &request, const QString &textPath) override {
        Q_UNUSED(request)
        Q_UNUSED(textPath)
        ++starts;
        const quint64 ticket = newTicket();
        complete(ticket, ConversionFailure::NotStarted);
        return ticket;
    }
    void cancel(quint64 ticket) override { forget(ticket); }
    void cancelAll() override {}
    QByteArray converterIdentity() const override { return m_identity; }

    int starts = 0;

private:
    QByteArray m_identity;
};

} // namespace

class TestOcr : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without English installed, the whole test fails here with the language lookup's own
    // explanation. Each fixture is written once into m_dir. writeScannedPdf takes one {lines,
    // flag} pair per page, with the flag telling text pages from scanned ones.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const OcrLanguages languages = findOcrLanguages(QStringLiteral(TESSALINE_CONVERT));
        QVERIFY2(languages.offers(English), qPrintable(languages.problem));
        writeScannedPdf(path(QStringLiteral("text.pdf")), {{Invoice, false}});
        writeScannedPdf(path(QStringLiteral("scan.pdf")), {{Invoice, true}});
        writeScannedPdf(path(QStringLiteral("mixed.pdf")),
                        {{Invoice, false}, {Pangrams, true}, {Closing, false}});
        writeScannedPdf(path(QStringLiteral("two scans.pdf")), {{Pangrams, true}, {Closing, true}});
        writeImagePdf(path(QStringLiteral("bars.pdf")));
        // Six pages, which the stop test counts as "OCR page 1 of 6".
        writeBlankPagesPdf(path(QStringLiteral("posters.pdf")), 6, 5000);
        // An A4 page in points holding 16 nested isolated groups. The poster scan has no groups
        // but a 3000 by 4200 point page.
        writeGroupedScan(path(QStringLiteral("groups.pdf")), Invoice, 16, 595, 842);
        writeGroupedScan(path(QStringLiteral("poster scan.pdf")), Invoice, 0, 3000, 4200);
    }

    void init() { storedSettings().clear(); }

    void recognisedLinesGoThroughEveryMode_data() {
        QTest::addColumn<QString>("mode");
        for (const char *mode :
             {"all lines", "containing", "not containing", "numbers", "between", "text set"})
            QTest::newRow(mode) << QString::fromLatin1(mode);
    }
    // The expected lines come from the text version run without OCR and without a cache. The
    // scanned run uses m_cache, the class member, so it survives from one data row to the next.
    void recognisedLinesGoThroughEveryMode() {
        QFETCH(QString, mode);
        // The same page with its text, and scanned without it.
        RunHarness text;
        text.sources.append({path(QStringLiteral("text.pdf"))});
        RunReport report = text.run(*modeNamed(mode));
        QVERIFY(report.failures.empty());
        const QStringList expected = text.firstCells();
        QVERIFY(!expected.isEmpty());

        // OCR reads the page once; every mode reads its text from the cache after that, as the
        // window's runs do.
        RunHarness scanned;
        scanned.cache = &m_cache;
        scanned.ocrLanguage = English;
        scanned.sources.append({path(QStringLiteral("scan.pdf"))});
        report = scanned.run(*modeNamed(mode));
        QVERIFY(report.failures.empty());
        const QStringList read = scanned.firstCells();
        // The line count is compared first: a line lost or merged by OCR fails here even if the
        // characters all match.
        QCOMPARE(read.size(), expected.size());
        const double correct = accuracy(read.join(u'\n'), expected.join(u'\n'));
        QVERIFY2(
            correct >= 0.98,
            qPrintable(
                QStringLiteral("%1 right: %2").arg(correct).arg(read.join(QStringLiteral(" | ")))));
    }

    // The same request is converted twice, first without a language and then with English.
    void aMixedDocumentKeepsItsTextPages() {
        RunHarness h;
        ConversionRequest request(path(QStringLiteral("mixed.pdf")));
        const CheckedText plain = h.convert(request);
        request.ocrLanguage = English;
        const CheckedText read = h.convert(request);
        QCOMPARE(plain.failure, ConversionFailure::None);
        QCOMPARE(read.failure, ConversionFailure::None);
        const QStringList plainPages = readAll(plain.textPath).split(u'\f');
        const QStringList readPages = readAll(read.textPath).split(u'\f');
        // finishConversion is called only after readAll has taken both texts.
        finishConversion(plain);
        finishConversion(read);
        // Three pages, each ended by its form feed; the text pages byte for byte as without OCR.
        QCOMPARE(plainPages.size(), 4);
        QCOMPARE(readPages.size(), 4);
        QCOMPARE(readPages[0], plainPages[0]);
        QCOMPARE(readPages[2], plainPages[2]);
        QCOMPARE(readPages[3], QString());
        QVERIFY(plainPages[1].trimmed().isEmpty());
        QVERIFY(plainPages[0].contains(Invoice[0]));
        QVERIFY(plainPages[2].contains(Closing[0]));
        // With OCR only the middle page differs, and it must read the pangrams to 98%.
        const double correct = accuracy(readPages[1].trimmed(), Pangrams.join(u'\n'));
        QVERIFY2(correct >= 0.98, qPrintable(readPages[1]));
    }

    void nothingToReadLeavesTheFileUnreadable_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("language");
        QTest::newRow("OCR off") << "scan.pdf" << QString();
        QTest::newRow("a picture without text") << "bars.pdf" << English;
    }
    // Both rows end the same way: a scanned page with OCR off, and a picture with OCR on that
    // holds no text. Each gives one Unreadable failure and no result rows.
    void nothingToReadLeavesTheFileUnreadable() {
        QFETCH(QString, file);
        QFETCH(QString, language);
        RunHarness h;
        h.ocrLanguage = language;
        h.sources.append({path(file)});
        const RunReport report = h.run();
        QCOMPARE(int(report.failures.size()), 1);
        QCOMPARE(report.failures[0].reason, RunReasons::Unreadable);
        QCOMPARE(h.results.count(), 0);
    }

    // The OCR language is part of the key. A set of size 3 proves that plain, English and German
    // requests never share an entry.
    void theCacheKeepsOcrAndPlainTextsApart() {
        ConversionRequest plain(path(QStringLiteral("scan.pdf")));
        ConversionRequest english = plain;
        english.ocrLanguage = English;
        ConversionRequest german = plain;
        german.ocrLanguage = QStringLiteral("deu");
        const QList<QByteArray> keys{TextCache::keyFor(plain), TextCache::keyFor(english),
                                     TextCache::keyFor(german)};
        QCOMPARE(QSet<QByteArray>(keys.cbegin(), keys.cend()).size(), 3);

        TextCache cache;
        RunHarness h;
        h.cache = &cache;
        CheckedText result = h.convert(plain);
        // The plain text of the scan is empty, and it is cached under the plain key.
        QCOMPARE(result.outcome, TextOutcome::TextUnreadable);
        finishConversion(result);
        // The text without OCR, now cached, is not taken for the one with it.
        result = h.convert(english);
        QCOMPARE(result.outcome, TextOutcome::TextReadable);
        finishConversion(result);
        // Kept as the worker's text.
        const QByteArray worker = h.service->converterIdentity();
        QVERIFY(!worker.isEmpty());
        // The one-argument find does not see the OCR text, which is kept only under the
        // converter's identity and found with it.
        QVERIFY(!cache.find(english));
        const std::optional<QByteArray> cached = cache.find(english, worker);
        QVERIFY(cached);
        QVERIFY(accuracy(QString::fromUtf8(*cached).trimmed(), Invoice.join(u'\n')) >= 0.98);

        // Read again by the same converter, it comes from the cache: nothing is started.
        RefusingService none(worker);
        h.useService(none);
        result = h.convert(english);
        QCOMPARE(result.outcome, TextOutcome::TextReadable);
        QVERIFY(result.fromCache);
        QCOMPARE(result.cachedText, *cached);
        QCOMPARE(none.starts, 0);
    }

    // Every caption change is recorded, because each page's caption may be replaced before the run
    // ends. After the run the caption must be back at rest.
    void theCaptionNamesThePageOcrReads() {
        RunHarness h;
        h.ocrLanguage = English;
        h.sources.append({path(QStringLiteral("two scans.pdf"))});
        QStringList captions;
        connect(&h.progress, &ProgressModel::changed, this,
                [&] { captions << h.progress.caption(); });
        const RunReport report = h.run();
        QVERIFY(report.failures.empty());
        QVERIFY2(captions.contains(QStringLiteral("Processing: two scans.pdf, OCR page 1 of 2")),
                 qPrintable(captions.join(u'\n')));
        QVERIFY(captions.contains(QStringLiteral("Processing: two scans.pdf, OCR page 2 of 2")));
        QCOMPARE(h.progress.caption(), ProgressModel::restingCaption());
        QCOMPARE(h.firstCells().size(), Pangrams.size() + Closing.size());
    }

    // The preview's caption has no file name in front of it, unlike a run's caption.
    void thePreviewShowsTheRecognisedLines() {
        RunHarness h;
        ConverterSetup setup = h.converter();
        setup.ocrLanguage = English;
        ProgressModel bar;
        QStringList captions;
        connect(&bar, &ProgressModel::changed, this, [&] { captions << bar.caption(); });
        PreviewJob preview(path(QStringLiteral("scan.pdf")), false, setup, &bar);
        showPromptsOf(preview, h.prompts);
        FilePreview shown;
        QSignalSpy finished(&preview, &PreviewJob::finished);
        connect(&preview, &PreviewJob::finished, this, [&](const FilePreview &p) { shown = p; });
        preview.start();
        // The signal may already have come before wait is reached, so the spy is checked first.
        QVERIFY(!finished.isEmpty() || finished.wait(60000));
        QCOMPARE(shown.outcome, TextOutcome::TextReadable);
        QVERIFY(captions.contains(QStringLiteral("OCR page 1 of 1")));
        QCOMPARE(bar.caption(), ProgressModel::restingCaption());
        // Form feeds are removed before comparing, so page ends do not count as errors.
        const QString rows = shown.rows.join(u'\n').remove(u'\f').trimmed();
        QVERIFY2(accuracy(rows, Invoice.join(u'\n')) >= 0.98, qPrintable(rows));
    }

    void stopAndTheLimitsEndOcr_data() {
        QTest::addColumn<QString>("end");
        QTest::newRow("stop") << "stop";
        QTest::newRow("time limit") << "time limit";
        QTest::newRow("memory limit") << "memory limit";
    }
    // A pool of one worker means there is never a second worker to read the text file alongside
    // posters.pdf. The memory limit is in megabytes, as in the next test's data.
    void stopAndTheLimitsEndOcr() {
        QFETCH(QString, end);
        // Six pages of several seconds of OCR each, with a text file after them.
        auto workers = std::make_shared<WorkerPool>(QStringLiteral(TESSALINE_CONVERT), 1);
        if (end == QStringLiteral("time limit"))
            workers->setTimeLimit(1);
        if (end == QStringLiteral("memory limit")) {
#ifdef TESSALINE_ADDRESS_SANITIZER
            QSKIP("AddressSanitizer needs more address space than any limit leaves");
#endif
            workers->setMemoryLimit(256);
        }
        RunHarness h;
        h.service = workers;
        h.ocrLanguage = English;
        h.sources.append({path(QStringLiteral("posters.pdf")), path(QStringLiteral("text.pdf"))});
        QElapsedTimer sinceStop;
        if (end == QStringLiteral("stop")) {
            // The hook connects, for each job started, a watch on the caption. The first time it
            // reaches "OCR page 1 of 6", the timer starts and a cancel is queued. Queued, the
            // cancel runs from the event loop, not inside the emission of changed. The isValid
            // check makes it fire only once, and the job as context ends the connection with the
            // job.
            h.onStart = [&](ExtractionJob &job) {
                ExtractionJob *running = &job;
                connect(&h.progress, &ProgressModel::changed, running, [&h, &sinceStop, running] {
                    if (!sinceStop.isValid() &&
                        h.progress.caption().endsWith(QStringLiteral("OCR page 1 of 6"))) {
                        sinceStop.start();
                        QMetaObject::invokeMethod(running, &ExtractionJob::cancel,
                                                  Qt::QueuedConnection);
                    }
                });
            };
        }
        QElapsedTimer run;
        run.start();
        const RunReport report = h.run();
        // Stop must end the run within 1.5 s and leave no live worker. The worker in the middle of
        // OCR is ended, not waited for.
        if (end == QStringLiteral("stop")) {
            QVERIFY(sinceStop.isValid());
            QCOMPARE(report.end, RunEnd::Stopped);
            QVERIFY2(sinceStop.elapsed() < 1500, qPrintable(QString::number(sinceStop.elapsed())));
            QCOMPARE(workers->liveWorkers(), 0);
            return;
        }
        // Only posters.pdf fails. text.pdf still gives its five lines less the duplicate: 4
        // results, all within 5 s.
        QCOMPARE(int(report.failures.size()), 1);
        QCOMPARE(report.failures[0].reason, end == QStringLiteral("time limit")
                                                ? RunReasons::TimedOut
                                                : RunReasons::OutOfMemory);
        QVERIFY2(run.elapsed() < 5000, qPrintable(QString::number(run.elapsed())));
        // A fresh worker reads the next file.
        QCOMPARE(h.results.count(), 4);
    }

    // Each row names a PDF and the memory limit in megabytes. For groups.pdf, 16 × 2 × 8.7 MB is
    // about 278 MB, past 256. For the poster, two 64 MB pictures leave only 12 MB of the 140.
    void aPageDrawnInPartRanOutOfMemory_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("megabytes");
        // Each group takes two page-sized pictures of 8.7 MB: sixteen of them are past the limit,
        // the page itself is not.
        QTest::newRow("nested transparency groups") << "groups.pdf" << 256;
        // The page's picture takes 64 MB, and so does the scan scaled to it.
        QTest::newRow("a poster-sized scan") << "poster scan.pdf" << 140;
    }
    // Both runs share one cache, so a partial text kept by the first run would be what the second
    // finds. The expected lines are Invoice's first, second, third and fifth lines, the duplicate
    // dropped.
    void aPageDrawnInPartRanOutOfMemory() {
#ifdef TESSALINE_ADDRESS_SANITIZER
        QSKIP("AddressSanitizer needs more address space than any limit leaves");
#endif
        QFETCH(QString, file);
        QFETCH(int, megabytes);
        // The renderer leaves out what it cannot allocate: the page is not read as if it had
        // no text.
        TextCache cache;
        auto limited = std::make_shared<WorkerPool>(QStringLiteral(TESSALINE_CONVERT), 1);
        limited->setMemoryLimit(megabytes);
        RunHarness h;
        h.service = limited;
        h.cache = &cache;
        h.ocrLanguage = English;
        h.sources.append({path(file)});
        RunReport report = h.run();
        QCOMPARE(int(report.failures.size()), 1);
        QCOMPARE(report.failures[0].reason, RunReasons::OutOfMemory);
        QCOMPARE(h.results.count(), 0);

        // Nothing read in part was kept: without the limit the page is read whole.
        RunHarness whole;
        whole.cache = &cache;
        whole.ocrLanguage = English;
        whole.sources.append({path(file)});
        report = whole.run();
        QVERIFY(report.failures.empty());
        const QString lines = whole.firstCells().join(u'\n');
        QVERIFY2(accuracy(lines, QStringList(Invoice.mid(0, 3) << Invoice[4]).join(u'\n')) >= 0.98,
                 qPrintable(lines));
    }

    // Settings were cleared by init, so the option starts enabled and unticked. The converter
    // setup carries the language only while the box is ticked.
    void theWindowOffersOcrWhereItRuns() {
        ScriptedPrompts prompts;
        auto window = std::make_unique<MainWindow>(prompts);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        OcrOption *ocr = window->ocrOption();
        QVERIFY(ocr->box()->isEnabled());
        QVERIFY(!ocr->box()->isChecked());
        QCOMPARE(ocr->box()->text(), QStringLiteral("Read scanned pages with OCR"));
        QCOMPARE(ocr->languageList()->currentData().toString(), English);
        QCOMPARE(window->converterSetup().ocrLanguage, QString());

        // Ticking stores the setting at once. The run then reads the five Invoice lines, giving 4
        // results once the duplicate is dropped.
        ocr->box()->setChecked(true);
        QCOMPARE(storedSettings().value(QStringLiteral("Tessaline/Ocr")).toString(),
                 QStringLiteral("1"));
        QCOMPARE(window->converterSetup().ocrLanguage, English);
        window->sources().append({path(QStringLiteral("scan.pdf"))});
        QVERIFY(clickAndWait(*window, window->button(ObjectNames::AllLinesButton)));
        QCOMPARE(prompts.messages.last(), QStringLiteral("Done."));
        QCOMPARE(window->results().count(), 4);

        // pdftotext processes have no OCR.
        window->findChild<QCheckBox *>(ObjectNames::UsePdftotext)->setChecked(true);
        QVERIFY(!ocr->box()->isEnabled());
        QVERIFY(ocr->box()->toolTip().contains(QStringLiteral("built-in workers")));
        QCOMPARE(window->converterSetup().ocrLanguage, QString());
        // The box stayed ticked while disabled, so turning pdftotext off brings English back
        // without ticking again.
        window->findChild<QCheckBox *>(ObjectNames::UsePdftotext)->setChecked(false);
        QCOMPARE(window->converterSetup().ocrLanguage, English);
        // The first window is destroyed before the second is made, so that second window reads the
        // "1" from settings on its own.
        window.reset();

        // Nor is there OCR without a language; the option, ticked before, says why.
        const NoLanguages none;
        // Built after none, so the window finds no language. Destroyed before none, since locals
        // end in reverse order.
        MainWindow bare(prompts);
        QVERIFY(bare.ocrOption()->box()->isChecked());
        QVERIFY(!bare.ocrOption()->box()->isEnabled());
        QCOMPARE(bare.ocrOption()->box()->toolTip(),
                 findOcrLanguages(QStringLiteral(TESSALINE_CONVERT)).problem);
        QVERIFY(bare.ocrOption()->box()->toolTip().contains(QStringLiteral("No Tesseract")));
        QCOMPARE(bare.converterSetup().ocrLanguage, QString());
    }

    // Status 0 is success, 1 means the file was unreadable and 2 is a usage error. said must occur
    // in stderr, and an empty QString occurs in any text, so rows with QString() check only the
    // status.
    void theCommandLine_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("languages");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::newRow("--ocr") << QStringList{QStringLiteral("--ocr")} << true << 0 << QString();
        QTest::newRow("--ocr-lang eng")
            << QStringList{QStringLiteral("--ocr-lang"), English} << true << 0 << QString();
        QTest::newRow("no OCR") << QStringList{} << true << 1 << RunReasons::Unreadable;
        // The combination is refused because one part of it, xyz, is not installed.
        QTest::newRow("a language not installed")
            << QStringList{QStringLiteral("--ocr-lang"), QStringLiteral("eng+xyz")} << true << 2
            << QStringLiteral("the OCR language \"eng+xyz\" is not installed; installed: ");
        QTest::newRow("pdftotext processes")
            << QStringList{QStringLiteral("--ocr"), QStringLiteral("--converter"),
                           QStringLiteral("pdftotext")}
            << true << 2 << QStringLiteral("--ocr needs the built-in workers");
        QTest::newRow("no language at all")
            << QStringList{QStringLiteral("--ocr")} << false << 2
            << QStringLiteral("--ocr cannot be used: No Tesseract language is installed");
    }
    // none is emplaced only for the row with no languages, and ends with the function. scan.pdf is
    // appended after the row's options.
    void theCommandLine() {
        QFETCH(QStringList, options);
        QFETCH(bool, languages);
        QFETCH(int, status);
        QFETCH(QString, said);
        std::optional<NoLanguages> none;
        if (!languages)
            none.emplace();
        const CliOutcome o = runCliInProcess(options << path(QStringLiteral("scan.pdf")));
        QCOMPARE(o.status, status);
        QVERIFY2(o.err.contains(said), qPrintable(o.err));
        // On success stdout holds Invoice less its duplicate line, the same four lines as in the
        // memory test.
        if (status == 0) {
            const QString lines = o.out.trimmed();
            QVERIFY2(accuracy(lines, QStringList(Invoice.mid(0, 3) << Invoice[4]).join(u'\n')) >=
                         0.98,
                     qPrintable(lines));
        }
    }

    // Rows cover the locale's language when installed, English as the fallback, a script variant
    // from zh_CN, the only installed language when nothing matches, and an empty choice when none
    // is installed.
    void theDefaultLanguage_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("chosen");
        const QStringList both{QStringLiteral("deu"), English};
        QTest::newRow("the user's") << both << "de_DE"
                                    << "deu";
        QTest::newRow("English when the user's is missing") << both << "fr_FR"
                                                            << "eng";
        QTest::newRow("English in the C locale") << both << "C"
                                                 << "eng";
        QTest::newRow("with a script") << QStringList{English, QStringLiteral("chi_sim")} << "zh_CN"
                                       << "chi_sim";
        QTest::newRow("the only one") << QStringList{QStringLiteral("fra")} << "en_GB"
                                      << "fra";
        QTest::newRow("none") << QStringList{} << "en_GB"
                              << "";
    }
    // The join of every installed language must be offered, and it is refused only when nothing is
    // installed. Any combination with an unknown part, such as first + "+xyz", is refused.
    void theDefaultLanguage() {
        QFETCH(QStringList, installed);
        QFETCH(QString, locale);
        QFETCH(QString, chosen);
        OcrLanguages languages;
        languages.installed = installed;
        QCOMPARE(languages.defaultLanguage(QLocale(locale)), chosen);
        QCOMPARE(languages.offers(installed.join(u'+')), !installed.isEmpty());
        QVERIFY(!languages.offers(QStringLiteral("xyz")));
        if (!installed.isEmpty())
            QVERIFY(!languages.offers(installed.first() + QStringLiteral("+xyz")));
    }

private:
    // Every fixture and output lives in m_dir, which is removed with the test object.
    QString path(const QString &name) const {
        return m_dir.filePath(name);
    }

    QTemporaryDir m_dir;
    // A single cache for the whole test object, so OCR text from one data row is found by the
    // next.
    TextCache m_cache;
};

QTEST_MAIN(TestOcr)
#include "tst_ocr.moc"
