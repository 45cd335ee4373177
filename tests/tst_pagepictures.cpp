// A page's picture from the worker: its size at a resolution, its words, where a text is on it
// (checked against the converter's own word boxes, pdftotext -bbox), the PNG it is written as,
// and tessaline-cli --page-image.
#include "base/textmatching.h"
#include "cliharness.h"
#include "conversion/converterpaths.h"
#include "conversion/ocrlanguages.h"
#include "conversion/pagepicture.h"
#include "conversion/pagerenderer.h"
#include "conversion/processpool.h"
#include "conversion/workerpool.h"
#include "pagewait.h"
#include "pdffixtures.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace PdfFixtures;

namespace {

// One word as pdftotext -bbox reports it: the text between the tags and the box from xMin, yMin,
// xMax, yMax, in points with y growing down the page. Tests scale it by dpi / 72 before comparing
// it with the worker's pixel boxes.
struct BoxedWord {
    QString text;
    QRectF box; // in points
};

// The words of one page as pdftotext -bbox gives them.
QList<BoxedWord> pdftotextWords(const QString &pdf, int page) {
    // Runs the system converter with -bbox over the single page range page..page and "-" as
    // output, then reads its standard output. Waits at most 60 seconds. If the process fails or
    // times out, the output is empty, no word matches and the list is empty, so a caller comparing
    // counts fails rather than hangs.
    QProcess process;
    process.start(ConverterPaths::systemConverter(),
                  {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                   QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // Built once and reused by every call. Captures 1 to 4 are xMin, yMin, xMax and yMax, and
    // capture 5 is the word. The number pattern takes digits and dots only, with no sign or
    // exponent.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<BoxedWord> words;
    for (auto found = word.globalMatch(out); found.hasNext();) {
        const QRegularExpressionMatch m = found.next();
        QString text = m.captured(5);
        // Only &amp; is turned back into its character, so a word whose text holds another escaped
        // character keeps the escape as written.
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.append({text, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// Both the highlighted words and pdftotext's words go through this same folding before they are
// compared. The comparison then holds whichever form, accented or plain, ligature or letters,
// either side gives.
QString folded(const QString &text) {
    return accentFolded(text, true);
}

// True when box lies within any one rectangle grown by 0.02 on every side. For example, a
// rectangle from x 10 to 50 still holds a box whose left edge is 9.99.
bool inside(const QRectF &box, const QList<QRectF> &rectangles) {
    // Hundredths of a pixel travel; a little more for rounding.
    for (const QRectF &rectangle : rectangles) {
        if (rectangle.adjusted(-0.02, -0.02, 0.02, 0.02).contains(box))
            return true;
    }
    return false;
}

// Wraps the tightly packed RGB bytes with a stride of width * 3, with no row padding. copy() gives
// the image its own pixels, so it outlives the picture's buffer.
QImage imageOf(const PagePicture &picture) {
    return QImage(reinterpret_cast<const uchar *>(picture.rgb.constData()), picture.width,
                  picture.height, qsizetype(picture.width) * 3, QImage::Format_RGB888)
        .copy();
}

} // namespace

// Every slot uses the one renderer and the two fixture PDFs made in initTestCase, so that slot
// must run first, which QtTest does.
class TestPagePictures : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    // Located in initTestCase and handed to the shared renderer.
    ConverterPaths m_paths;
    // Built over a worker pool of size 1, so renders in this class queue on one worker process.
    std::unique_ptr<PageRenderer> m_renderer;
    // Three pages: five lines on page 1, one on page 2, two on page 3.
    QString m_pages;
    // Copy of m_pages with its first page turned to landscape. pictureSize expects 842 by 595
    // pixels at 72 dpi.
    QString m_turned;

    QString path(const QString &name) const { return m_folder.filePath(name); }

    // Fills a request and blocks in renderAndWait until the worker answers. Each call is a fresh
    // render, nothing is cached here. layout defaults to the plain reading order;
    // rowAcrossColumnsInLayoutMode is the only caller that passes true.
    RenderedPage draw(const QString &pdf, int page, double dpi, bool layout = false) {
        PagePictureRequest request;
        request.pdfPath = pdf;
        request.page = page;
        request.dpi = dpi;
        request.layout = layout;
        return renderAndWait(*m_renderer, request);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_paths.locate());
        // TESSALINE_CONVERT is the worker program. A pool of one keeps results in request order.
        m_renderer = std::make_unique<PageRenderer>(
            std::make_shared<WorkerPool>(QStringLiteral(TESSALINE_CONVERT), 1), m_paths);
        m_pages = path(QStringLiteral("pages.pdf"));
        // The lines at y 200 and 216 are adjacent rows for the two-line highlight case. "ﬁnal" is
        // written with the single fi ligature character for the folded ligature case. "Invoice"
        // appears once on page 1 and again on page 3, but never on page 2, which is what the "not
        // on the page" rows rely on.
        writePlacedTextPdf(m_pages, {{{QStringLiteral("Invoice 2231 total due"), 40, 80},
                                      {QStringLiteral("The piece starts here and"), 40, 200},
                                      {QStringLiteral("goes on to this line."), 40, 216},
                                      {QStringLiteral("An office with a ﬁnal word"), 40, 300},
                                      {QStringLiteral("Café Crème brûlée"), 40, 340}},
                                     {{QStringLiteral("A second page"), 40, 80}},
                                     {{QStringLiteral("Third page line"), 60, 400},
                                      {QStringLiteral("Invoice 9"), 300, 700}}});
        m_turned = path(QStringLiteral("turned.pdf"));
        writeRotatedPdf(m_pages, m_turned, 1, 90);
    }

    // Sizes are the page in points times dpi / 72. A 595 by 842 page at 144 dpi doubles to 1190 by
    // 1684. At 96 dpi the factor is 4/3, giving 793.3 by 1122.7, and the expected values are the
    // nearest whole pixels.
    void pictureSize_data() {
        QTest::addColumn<bool>("turned");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSize>("size");
        QTest::newRow("A4 at 72 dpi") << false << 72 << QSize(595, 842);
        QTest::newRow("A4 at 144 dpi") << false << 144 << QSize(1190, 1684);
        QTest::newRow("A4 at 96 dpi") << false << 96 << QSize(793, 1123);
        QTest::newRow("turned A4 at 72 dpi") << true << 72 << QSize(842, 595);
    }
    // Checks the picture's size and that rgb holds exactly three bytes per pixel with no padding.
    // It also checks that pageCount reports the whole document, 3, even though only page 1 is
    // drawn. Finally it checks that ink lies where the worker says the first word is: some pixel
    // in that box must be darker than mid grey.
    void pictureSize() {
        QFETCH(bool, turned);
        QFETCH(int, dpi);
        QFETCH(QSize, size);
        const RenderedPage page = draw(turned ? m_turned : m_pages, 1, dpi);
        QCOMPARE(page.failure, ConversionFailure::None);
        QCOMPARE(QSize(page.picture.width, page.picture.height), size);
        QCOMPARE(page.picture.rgb.size(), qsizetype(size.width()) * size.height() * 3);
        QCOMPARE(page.pageCount, 3);
        // White paper, and print on it.
        const QImage image = imageOf(page.picture);
        QCOMPARE(image.pixel(1, 1), qRgb(255, 255, 255));
        QVERIFY(!page.words.isEmpty());
        bool dark = false;
        // Intersecting with the image's rectangle keeps the loops below from reading outside the
        // picture if a box reaches past an edge.
        const QRect box = page.words.constFirst().box.toAlignedRect() & image.rect();
        for (int y = box.top(); y <= box.bottom() && !dark; ++y) {
            for (int x = box.left(); x <= box.right() && !dark; ++x)
                dark = qGray(image.pixel(x, y)) < 128;
        }
        QVERIFY(dark);
    }

    // The worker's words are the converter's: pdftotext -bbox's, scaled from points to pixels.
    void wordsAreTheConvertersWords_data() {
        QTest::addColumn<bool>("turned");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("dpi");
        QTest::newRow("page 1 at 72") << false << 1 << 72;
        QTest::newRow("page 3 at 150") << false << 3 << 150;
        QTest::newRow("turned page at 100") << true << 1 << 100;
    }
    // The worker must give the same words as pdftotext, in the same order and with the same text.
    // Only the left and bottom edges of each box are held to within 0.02 pixel of the scaled point
    // box.
    void wordsAreTheConvertersWords() {
        QFETCH(bool, turned);
        QFETCH(int, page);
        QFETCH(int, dpi);
        const QString pdf = turned ? m_turned : m_pages;
        const RenderedPage drawn = draw(pdf, page, dpi);
        QCOMPARE(drawn.failure, ConversionFailure::None);
        const QList<BoxedWord> expected = pdftotextWords(pdf, page);
        QCOMPARE(drawn.words.size(), expected.size());
        // At 150 dpi the scale is 150 / 72, about 2.083, so a word at x 40 points must start near
        // 83.33 pixels.
        const double scale = dpi / 72.0;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(drawn.words[i].text, expected[i].text);
            const QRectF box = expected[i].box;
            const QRectF scaled(box.topLeft() * scale, box.bottomRight() * scale);
            QVERIFY(std::abs(drawn.words[i].box.left() - scaled.left()) < 0.02);
            QVERIFY(std::abs(drawn.words[i].box.bottom() - scaled.bottom()) < 0.02);
        }
    }

    // Each matched word's glyph box (pdftotext -bbox's) is inside a highlight rectangle, the
    // others are not; each line a match covers has its rectangle.
    void highlightHoldsTheMatchedWords_data() {
        QTest::addColumn<bool>("turned");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fold");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("lines");
        // Splits on single spaces and drops empty parts, so each expected word is one entry.
        const auto list = [](const char *words) {
            return QString::fromUtf8(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        };
        QTest::newRow("plain line") << false << 1 << QStringLiteral("Invoice 2231") << false
                                    << false << list("Invoice 2231") << 1;
        // A match inside a word still covers the whole words it touches, Invoice and 2231, not
        // just the letters typed.
        QTest::newRow("part of a word") << false << 1 << QStringLiteral("voice 22") << false
                                        << false << list("Invoice 2231") << 1;
        // Runs of spaces around and between the search words do not stop the match.
        QTest::newRow("a row's spacing") << false << 1 << QStringLiteral("  Invoice   2231  ")
                                         << false << false << list("Invoice 2231") << 1;
        QTest::newRow("line on page 3") << false << 3 << QStringLiteral("Third page line") << false
                                        << false << list("Third page line") << 1;
        // The newline lets the search run from the row at y 200 into the row at y 216, and each
        // row gets its own rectangle, so two are expected.
        QTest::newRow("piece over two lines")
            << false << 1 << QStringLiteral("starts here and\ngoes on to") << false << false
            << list("starts here and goes on to") << 2;
        QTest::newRow("turned page") << true << 1 << QStringLiteral("Invoice 2231 total") << false
                                     << false << list("Invoice 2231 total") << 1;
        QTest::newRow("ligature, folded") << false << 1 << QStringLiteral("final word") << true
                                          << false << list("ﬁnal word") << 1;
        QTest::newRow("accents, folded") << false << 1 << QStringLiteral("cafe creme") << true
                                         << false << list("Café Crème") << 1;
        QTest::newRow("accents, not folded")
            << false << 1 << QStringLiteral("cafe creme") << false << false << QStringList() << 0;
        QTest::newRow("case matched")
            << false << 1 << QStringLiteral("INVOICE 2231") << false << true << QStringList() << 0;
        QTest::newRow("case ignored") << false << 1 << QStringLiteral("INVOICE 2231") << false
                                      << false << list("Invoice 2231") << 1;
        QTest::newRow("not on the page")
            << false << 2 << QStringLiteral("Invoice") << false << false << QStringList() << 0;
    }
    // Finds text in the worker's words with the given options. It checks the number of rectangles
    // and that there is one occurrence or none. Then, for every pdftotext word on the page, its
    // scaled glyph box must lie in some rectangle exactly when its folded text is among the wanted
    // words.
    void highlightHoldsTheMatchedWords() {
        QFETCH(bool, turned);
        QFETCH(int, page);
        QFETCH(QString, text);
        QFETCH(bool, fold);
        QFETCH(bool, matchCase);
        QFETCH(QStringList, words);
        QFETCH(int, lines);
        const QString pdf = turned ? m_turned : m_pages;
        // 144 dpi makes the scale exactly 2, so pdftotext's point boxes double into pixels.
        constexpr int Dpi = 144;
        const RenderedPage drawn = draw(pdf, page, Dpi);
        QCOMPARE(drawn.failure, ConversionFailure::None);
        MatchOptions options;
        options.ignoreAccents = fold;
        options.matchCase = matchCase;
        const PageHighlight found = locateText(drawn.words, text, options);
        QCOMPARE(found.rectangles.size(), lines);
        QCOMPARE(found.occurrences, words.isEmpty() ? 0 : 1);
        QStringList wanted;
        for (const QString &word : words)
            wanted << folded(word);
        const double scale = Dpi / 72.0;
        int held = 0;
        for (const BoxedWord &word : pdftotextWords(pdf, page)) {
            const QRectF box(word.box.topLeft() * scale, word.box.bottomRight() * scale);
            const bool matched = wanted.contains(folded(word.text));
            // The failing word's text is printed, so a wrong match or a miss names itself.
            QVERIFY2(inside(box, found.rectangles) == matched, qPrintable(word.text));
            held += matched ? 1 : 0;
        }
        // held counts pdftotext words that were wanted. It equals the number of wanted words only
        // while each of them occurs once on the page, which holds for every row above.
        QCOMPARE(held, words.size());
    }

    // In layout mode the words come in the order the layout's text reads: a row across two
    // columns of running text is found on its page, which the reading order, column after
    // column, does not give.
    void rowAcrossColumnsInLayoutMode() {
        // One page with two columns, at x 40 and x 320, and rows at y 100, 116 and 132, so each
        // row crosses both columns.
        const QString columns = path(QStringLiteral("columns.pdf"));
        writePlacedTextPdf(columns, {{{QStringLiteral("alpha one"), 40, 100},
                                      {QStringLiteral("alpha two"), 40, 116},
                                      {QStringLiteral("alpha three"), 40, 132},
                                      {QStringLiteral("beta one"), 320, 100},
                                      {QStringLiteral("beta two"), 320, 116},
                                      {QStringLiteral("beta three"), 320, 132}}});
        // The run of spaces stands for the gap between the columns as the layout text writes it.
        const QString row = QStringLiteral("alpha two      beta two");
        // Drawn at 72 dpi, where pixels equal points. The pdftotext boxes below are then compared
        // with the rectangles as they are, with no scaling.
        const RenderedPage laidOut = draw(columns, 1, 72, true);
        QCOMPARE(laidOut.failure, ConversionFailure::None);
        const PageHighlight found = locateText(laidOut.words, row, {});
        QCOMPARE(found.occurrences, 1);
        for (const BoxedWord &word : pdftotextWords(columns, 1)) {
            // The second row (drawn at 116, below the writer's margin of 10 points).
            const double middle = word.box.center().y();
            // The band is 16 points tall, the rows' spacing, so only the second row's word centres
            // fall inside it.
            const bool matched = middle > 114 && middle < 130;
            QVERIFY2(inside(word.box, found.rectangles) == matched, qPrintable(word.text));
        }
        // Without layout the words read column after column, so the row across columns is not
        // found. The two lines one above the other in the left column are found.
        const RenderedPage plain = draw(columns, 1, 72, false);
        QCOMPARE(locateText(plain.words, row, {}).occurrences, 0);
        QCOMPARE(locateText(plain.words, QStringLiteral("alpha two alpha three"), {}).occurrences,
                 1);
    }

    // Page 4 of the three-page fixture fails with NoPages but still reports pageCount 3. A path
    // with no file gives Missing, and a file of plain text gives NotPdf.
    void failures() {
        QCOMPARE(draw(m_pages, 4, 72).failure, ConversionFailure::NoPages);
        QCOMPARE(draw(m_pages, 4, 72).pageCount, 3);
        QCOMPARE(draw(path(QStringLiteral("none.pdf")), 1, 72).failure, ConversionFailure::Missing);
        const QString notPdf = path(QStringLiteral("not.pdf"));
        writeFile(notPdf, "just text");
        QCOMPARE(draw(notPdf, 1, 72).failure, ConversionFailure::NotPdf);
        // pdftotext processes draw nothing.
        ConverterPaths paths;
        QVERIFY(paths.locate());
        // A renderer over a pool of plain converter processes, not workers. Its request is refused
        // with NotStarted before any page is read.
        PageRenderer processes(std::make_shared<ProcessPool>(paths.converterPath(), 1), paths);
        PagePictureRequest request;
        request.pdfPath = m_pages;
        QCOMPARE(renderAndWait(processes, request).failure, ConversionFailure::NotStarted);
    }

    // A scanned page: its picture, with the words OCR reads.
    void scannedPageWords() {
        // Asks the worker program which OCR languages it has. The test is skipped, not failed,
        // where English is not installed.
        const OcrLanguages languages = findOcrLanguages(QStringLiteral(TESSALINE_CONVERT));
        if (!languages.offers(QStringLiteral("eng")))
            QSKIP("no English OCR here");
        const QString scan = path(QStringLiteral("scan.pdf"));
        writeScannedPdf(
            scan,
            {{{QStringLiteral("Invoice number 4471"), QStringLiteral("Total amount due")}, true}});
        PagePictureRequest request;
        request.pdfPath = scan;
        request.dpi = 100;
        // Without an OCR language the scanned page has no words to give, even though its picture
        // is drawn.
        QVERIFY(renderAndWait(*m_renderer, request).words.isEmpty());
        request.ocrLanguage = QStringLiteral("eng");
        const RenderedPage drawn = renderAndWait(*m_renderer, request);
        QCOMPARE(drawn.failure, ConversionFailure::None);
        const PageHighlight found = locateText(drawn.words, QStringLiteral("amount due"), {});
        QCOMPARE(found.occurrences, 1);
        const QRectF box = found.rectangles.constFirst();
        // Where the text is drawn: the second line, near the page's top left.
        QVERIFY(box.width() > 20 && box.height() > 5);
        QVERIFY(box.right() < drawn.picture.width && box.bottom() < drawn.picture.height / 2.0);
    }

    // Six pixels are written out as PNG and read back. The highlight must change only the pixels
    // it covers. fromPpm must refuse a short body and a grey P5 header, and take a 1 by 1 P6 byte
    // for byte.
    void pngRoundTrip() {
        PagePicture picture;
        picture.width = 3;
        picture.height = 2;
        // The explicit length of 18, which is 3 by 2 pixels times 3 bytes, is needed because the
        // bytes hold zeros that would end a C string. Row 0 is red, green, blue; row 1 is 10 20
        // 30, white, black.
        picture.rgb = QByteArray("\xff\x00\x00\x00\xff\x00\x00\x00\xff"
                                 "\x10\x20\x30\xff\xff\xff\x00\x00\x00",
                                 18);
        QImage image;
        QVERIFY(image.loadFromData(picture.toPng(), "PNG"));
        QCOMPARE(image.size(), QSize(3, 2));
        QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(2, 0), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(0, 1), qRgb(0x10, 0x20, 0x30));
        // QRectF(1, 1, 1, 1) covers only pixel (1, 1), the white one in the second row, so pixel
        // (2, 1) beside it must keep its black.
        picture.highlight(QRectF(1, 1, 1, 1));
        QVERIFY(image.loadFromData(picture.toPng(), "PNG"));
        // White under the marker turns yellow; outside it nothing changes.
        QCOMPARE(qBlue(image.pixel(1, 1)) < 200 && qRed(image.pixel(1, 1)) == 255, true);
        QCOMPARE(image.pixel(2, 1), qRgb(0, 0, 0));
        // The header promises 3 by 2 pixels, which is 18 bytes, but only 5 follow, so no picture
        // comes back.
        QVERIFY(!PagePicture::fromPpm("P6\n3 2\n255\nshort"));
        // P5 is the grey format and is refused even though the one byte it promises is there.
        QVERIFY(!PagePicture::fromPpm("P5\n1 1\n255\n\x01"));
        QCOMPARE(PagePicture::fromPpm(QByteArray("P6\n1 1\n255\n\x01\x02\x03", 14))->rgb,
                 QByteArray("\x01\x02\x03"));
    }

    // --page-image writes the page; --highlight changes it only inside the matched words'
    // boxes, and a text not on the page is said and changes nothing.
    void commandLine_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("plain line")
            << QStringList() << 1 << QStringLiteral("Invoice 2231")
            << QStringList{QStringLiteral("Invoice"), QStringLiteral("2231")};
        QTest::newRow("page 3, whole words")
            << QStringList{QStringLiteral("--whole-words")} << 3 << QStringLiteral("page line")
            << QStringList{QStringLiteral("page"), QStringLiteral("line")};
        QTest::newRow("folded") << QStringList{QStringLiteral("--fold")} << 1
                                << QStringLiteral("brulee")
                                << QStringList{QStringLiteral("brûlée")};
        QTest::newRow("not on the page")
            << QStringList() << 2 << QStringLiteral("Invoice") << QStringList();
    }
    // First writes the page at 72 dpi without a highlight, then again with the highlight options.
    // Where words is empty, the command must exit with status 1, name the text and page, and still
    // write the page unchanged. Otherwise it must exit 0, and the bounding rectangle of the
    // changed pixels must match the bounding rectangle of the wanted words' pdftotext boxes within
    // one pixel.
    void commandLine() {
        QFETCH(QStringList, options);
        QFETCH(int, page);
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        const QString plain = path(QStringLiteral("plain.png"));
        const QString marked = path(QStringLiteral("marked.png"));
        const QStringList pageOptions{QStringLiteral("--page-image"), QString::number(page),
                                      QStringLiteral("--dpi"), QStringLiteral("72")};
        const CliOutcome written =
            runCliInProcess(pageOptions + QStringList{QStringLiteral("-o"), plain, m_pages});
        QCOMPARE(written.status, 0);
        QVERIFY2(written.err.isEmpty(), qPrintable(written.err));
        const QImage before(plain, "PNG");
        // 72 dpi keeps the A4 page at 595 by 842 pixels and makes pdftotext's point boxes usable
        // as pixels below.
        QCOMPARE(before.size(), QSize(595, 842));
        const CliOutcome highlighted =
            runCliInProcess(pageOptions + options +
                            QStringList{QStringLiteral("--highlight"), text,
                                        QStringLiteral("--output"), marked, m_pages});
        const QImage after(marked, "PNG");
        QCOMPARE(after.size(), before.size());
        if (words.isEmpty()) {
            QCOMPARE(highlighted.status, 1);
            QVERIFY2(highlighted.err.contains(
                         QStringLiteral("\"%1\" is not on page %2 of").arg(text).arg(page)),
                     qPrintable(highlighted.err));
            // The marked file exists and equals the plain one. A missing file would give a null
            // image and fail the size comparison above.
            QCOMPARE(after, before);
            return;
        }
        QCOMPARE(highlighted.status, 0);
        QRect changed;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (after.pixel(x, y) != before.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
            }
        }
        // A union of the wanted words' boxes. With the union of changed pixels below, it checks
        // the outer bounds of the highlight, not each word's box on its own.
        QRectF boxes;
        for (const BoxedWord &word : pdftotextWords(m_pages, page)) {
            // Exact text comparison, so the expected words must be written as pdftotext gives
            // them, accents included.
            if (words.contains(word.text))
                boxes |= word.box;
        }
        // Every glyph box is marked, and nothing outside them (less a pixel of rounding).
        QVERIFY(!changed.isEmpty());
        QVERIFY(QRectF(changed).adjusted(-1, -1, 1, 1).contains(boxes));
        QVERIFY(boxes.adjusted(-1, -1, 1, 1).contains(QRectF(changed)));
    }

    void commandLineUsage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        QTest::newRow("no output") << QStringList{QStringLiteral("--page-image"),
                                                  QStringLiteral("1"), QStringLiteral("a.pdf")}
                                   << QStringLiteral("--page-image needs --output FILE");
        QTest::newRow("page 0") << QStringList{QStringLiteral("--page-image"), QStringLiteral("0"),
                                               QStringLiteral("-o"), QStringLiteral("x.png"),
                                               QStringLiteral("a.pdf")}
                                << QStringLiteral("--page-image takes a page number from 1");
        QTest::newRow("two PDFs") << QStringList{QStringLiteral("--page-image"),
                                                 QStringLiteral("1"),
                                                 QStringLiteral("-o"),
                                                 QStringLiteral("x.png"),
                                                 QStringLiteral("a.pdf"),
                                                 QStringLiteral("b.pdf")}
                                  << QStringLiteral("--page-image takes one PDF");
        QTest::newRow("dpi too high")
            << QStringList{QStringLiteral("--page-image"), QStringLiteral("1"),
                           QStringLiteral("--dpi"),        QStringLiteral("5000"),
                           QStringLiteral("-o"),           QStringLiteral("x.png"),
                           QStringLiteral("a.pdf")}
            << QStringLiteral("--dpi takes a whole number from 18 to 1200");
        QTest::newRow("highlight alone")
            << QStringList{QStringLiteral("--highlight"), QStringLiteral("x"),
                           QStringLiteral("a.pdf")}
            << QStringLiteral("--highlight goes with --page-image");
    }
    // Every argument error exits with status 2, and its message starts with the program's name.
    // a.pdf is never made, so these messages must come before any file is read.
    void commandLineUsage() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        const CliOutcome outcome = runCliInProcess(arguments);
        QCOMPARE(outcome.status, 2);
        QVERIFY2(outcome.err.startsWith(QStringLiteral("tessaline-cli: ") + said),
                 qPrintable(outcome.err));
    }

    // Page 9 of a three-page file exits with status 1, gives the page count in the message, and
    // leaves no output file behind.
    void commandLinePageMissing() {
        const CliOutcome outcome =
            runCliInProcess({QStringLiteral("--page-image"), QStringLiteral("9"),
                             QStringLiteral("-o"), path(QStringLiteral("nine.png")), m_pages});
        QCOMPARE(outcome.status, 1);
        QVERIFY2(outcome.err.contains(QStringLiteral("has 3 pages; there is no page 9")),
                 qPrintable(outcome.err));
        QVERIFY(!QFile::exists(path(QStringLiteral("nine.png"))));
    }
};

QTEST_MAIN(TestPagePictures)
#include "tst_pagepictures.moc"
