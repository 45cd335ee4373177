// "Keep the page layout": both converters give what pdftotext -layout gives, byte for byte; a
// table's row stays on one line only with it; the cache keeps the texts with and without it
// apart; the settings and the command line ask for it.
#include "base/legacynames.h"
#include "base/settingsstore.h"
#include "cliharness.h"
#include "conversion/conversionsettings.h"
#include "conversion/converterpaths.h"
#include "conversion/processpool.h"
#include "conversion/textcache.h"
#include "conversion/workerpool.h"
#include "pdffixtures.h"
#include "runharness.h"
#include "scriptedprompts.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace PdfFixtures;

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so an unreadable output
// compares unequal to any non-empty text instead of failing here.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What pdftotext itself gives for the PDF, with -layout or without.
QByteArray pdftotext(const QString &pdf, bool layout) {
    // The output file lives in a temporary folder that is removed when the function returns, so
    // repeated calls never read each other's text.
    QTemporaryDir folder;
    const QString text = folder.filePath(QStringLiteral("out.txt"));
    QStringList arguments;
    // The -layout flag goes before the file names, the same order converterArguments is checked
    // for in commandLineArguments.
    if (layout)
        arguments << QStringLiteral("-layout");
    arguments << pdf << text;
    QProcess process;
    process.start(ConverterPaths::systemConverter(), arguments);
    // A timeout after 60 s or a nonzero exit gives a fixed non-empty message instead of text, so
    // the comparisons that follow fail and show it.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QByteArray("pdftotext failed");
    return readAll(text);
}

} // namespace

// Holds the temporary folder for every fixture, the table PDF written into it by initTestCase, and
// the located converter paths; the test slots rely on all three being set up first.
class TestLayout : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    QString m_table;
    ConverterPaths m_paths;

    // Every fixture lives in m_folder, which is removed along with the test object.
    QString path(const QString &name) const { return m_folder.filePath(name); }

    // Only "workers" gives a WorkerPool; any other name, here "pdftotext", gives a ProcessPool on
    // the located converter path.
    std::shared_ptr<ConversionService> service(const QString &converter) {
        if (converter == QStringLiteral("workers"))
            return std::make_shared<WorkerPool>(QStringLiteral(TESSALINE_CONVERT), 1);
        return std::make_shared<ProcessPool>(m_paths.converterPath(), 1);
    }

    // The text the converter gives for the request, its bytes as written.
    QByteArray convert(const std::shared_ptr<ConversionService> &with, ConversionRequest request,
                       TextCache *cache = nullptr, bool *fromCache = nullptr) {
        // The conversion runs through convertAndWait with this service, the test's paths and an
        // optional cache.
        ConverterSetup setup;
        setup.service = with;
        setup.paths = &m_paths;
        setup.cache = cache;
        const CheckedText converted = convertAndWait(setup, request);
        // fromCache is optional; callers that do not need it leave it null.
        if (fromCache)
            *fromCache = converted.fromCache;
        QByteArray bytes;
        // A disk hit yields the marker "on disk" rather than its text, so only fresh conversions
        // and in-memory hits can equal real text through this helper.
        if (converted.fromCache)
            bytes = converted.cachedFile ? QByteArray("on disk") : converted.cachedText;
        else
            bytes = readAll(converted.textPath);
        // The bytes are read before finishConversion is called on the result, so the text file is
        // read while the conversion is still open.
        finishConversion(converted);
        return bytes;
    }

private Q_SLOTS:
    // A failed folder or converter lookup here stops the whole class, since each later slot uses
    // them.
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_paths.locate());
        m_table = path(QStringLiteral("table.pdf"));
        writeTablePdf(m_table);
    }

    // Builds one row per converter and fixture: the table, a three-page text PDF whose last page
    // is empty, a PDF with text placed at coordinates, a rotated copy of it, and any samples found
    // beside the GUI program.
    void layoutIsPdftotextLayout_data() {
        QTest::addColumn<QString>("converter");
        QTest::addColumn<QString>("pdf");
        QStringList fixtures;
        fixtures << m_table;
        const QString lines = path(QStringLiteral("lines.pdf"));
        // The runs of spaces inside the lines test that layout keeps the spacing pdftotext keeps.
        writeTextPdf(lines, std::vector<QStringList>{
                                {QStringLiteral("Invoice 2231"), QStringLiteral("  Total 12.00"),
                                 QStringLiteral("Order    A-17     delivered")},
                                {QStringLiteral("second page")},
                                {}});
        fixtures << lines;
        const QString placed = path(QStringLiteral("placed.pdf"));
        // Two texts at the same height, 40 and 320 across, make two columns on one line, and the
        // third line adds an accented letter and a ligature.
        writePlacedTextPdf(placed, {{{QStringLiteral("Left column text"), 40, 80},
                                     {QStringLiteral("Right column text"), 320, 80},
                                     {QStringLiteral("Café ﬁnal"), 40, 300}},
                                    {{QStringLiteral("Turned page"), 60, 60}}});
        fixtures << placed;
        const QString turned = path(QStringLiteral("turned.pdf"));
        // turned.pdf is made from placed.pdf, so it must be written after it.
        writeRotatedPdf(placed, turned, 2, 90);
        fixtures << turned;
        // The program's own samples: invoices and records, beside the program.
        const QDir samples(QFileInfo(QStringLiteral(TESSALINE_GUI)).absolutePath() +
                           QStringLiteral("/Samples"));
        // A missing Samples folder lists nothing, and the check below then fails.
        for (const QString &name : samples.entryList({QStringLiteral("*.pdf")}, QDir::Files))
            fixtures << samples.filePath(name);
        // More than 4 means at least one sample was found on top of the four fixtures written
        // above.
        QVERIFY(fixtures.size() > 4);
        // Rows are named such as "workers, table.pdf", so a failure names both the converter and
        // the file.
        for (const QString &converter : {QStringLiteral("workers"), QStringLiteral("pdftotext")}) {
            for (const QString &pdf : fixtures)
                QTest::addRow("%s, %s", qPrintable(converter),
                              qPrintable(QFileInfo(pdf).fileName()))
                    << converter << pdf;
        }
    }
    void layoutIsPdftotextLayout() {
        QFETCH(QString, converter);
        QFETCH(QString, pdf);
        const auto with = service(converter);
        ConversionRequest request(pdf);
        request.layout = true;
        const QByteArray expected = pdftotext(pdf, true);
        // An empty result would mean the output could not be read; a failed pdftotext run gives a
        // non-empty message and fails at the comparison instead.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(convert(with, request), expected);
        // And a range of pages, as a long document is shared out, is that range's text.
        request.pages = PageRange::span(1, 1);
        const QByteArray firstPage = convert(with, request);
        // The first page's text must be a prefix of the whole text and end with the form feed
        // pdftotext writes after each page.
        QVERIFY(expected.startsWith(firstPage));
        QVERIFY(firstPage.endsWith('\f'));
        // Without it, nothing changes.
        QCOMPARE(convert(with, ConversionRequest(pdf)), pdftotext(pdf, false));
    }

    // The point of it: a label and its value on one row of a table.
    void tableRowOnOneLine_data() {
        // Each row is the argument pair that picks the converter on the command line, put in front
        // of the search.
        QTest::addColumn<QStringList>("converter");
        QTest::newRow("workers") << QStringList{QStringLiteral("--converter"),
                                                QStringLiteral("workers")};
        QTest::newRow("pdftotext")
            << QStringList{QStringLiteral("--converter"), QStringLiteral("pdftotext")};
    }
    void tableRowOnOneLine() {
        QFETCH(QStringList, converter);
        // A regex search for the label followed on the same line by the value; the dot in 22.5 is
        // escaped so only a literal point matches.
        const QStringList search =
            converter + QStringList{QStringLiteral("--mode"),
                                    QStringLiteral("containing"),
                                    QStringLiteral("--regex"),
                                    QStringLiteral("--text"),
                                    QStringLiteral("Policy functions.*22\\.5"),
                                    m_table};
        // Without --layout the label and the value are not on one line, so no output line may hold
        // the value, yet the status is still 0.
        const CliOutcome without = runCliInProcess(search);
        QCOMPARE(without.status, 0);
        QVERIFY2(!without.out.contains(QStringLiteral("22.5")), qPrintable(without.out));
        // The same search with --layout put in front.
        const CliOutcome with = runCliInProcess(QStringList{QStringLiteral("--layout")} + search);
        QCOMPARE(with.status, 0);
        // Exactly one non-empty line must come out, and it also holds "Financial" and "30.57", so
        // the whole row stayed on one line.
        const QStringList rows = with.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows[0].contains(QStringLiteral("Financial")));
        QVERIFY(rows[0].contains(QStringLiteral("30.57")));
    }

    // The two texts of a file are kept apart, in memory and on disk, and so are the failures
    // the cache remembers (keyed as the texts are).
    void cacheKeepsTheTextsApart_data() {
        QTest::addColumn<bool>("onDisk");
        QTest::newRow("in memory") << false;
        QTest::newRow("on disk") << true;
    }
    void cacheKeepsTheTextsApart() {
        QFETCH(bool, onDisk);
        QTemporaryDir cacheFolder;
        TextCache cache;
        // A disk folder the cache refuses fails the row at once.
        if (onDisk)
            QVERIFY(cache.setDiskFolder(cacheFolder.filePath(QStringLiteral("kept"))));
        const auto with = service(QStringLiteral("workers"));
        ConversionRequest plain(m_table);
        ConversionRequest laidOut(m_table);
        laidOut.layout = true;
        // The two requests differ only in layout, so distinct keys show the flag is part of the
        // key.
        QVERIFY(TextCache::keyFor(plain) != TextCache::keyFor(laidOut));
        // Starts true so the check below fails if convert never sets it.
        bool fromCache = true;
        const QByteArray plainText = convert(with, plain, &cache, &fromCache);
        QVERIFY(!fromCache);
        // Waits for any disk write of the plain text before the laid-out conversion uses the same
        // cache.
        cache.waitForDisk();
        const QByteArray layoutText = convert(with, laidOut, &cache, &fromCache);
        QVERIFY(!fromCache);
        // Both texts must equal pdftotext's own output for their flag and differ from each other,
        // or keeping them apart would prove nothing.
        QCOMPARE(layoutText, pdftotext(m_table, true));
        QCOMPARE(plainText, pdftotext(m_table, false));
        QVERIFY(layoutText != plainText);
        cache.waitForDisk();
        // Each asked again comes from the cache, each its own.
        if (!onDisk) {
            // Only the in-memory row can compare through convert, since a disk hit comes back as
            // the marker "on disk".
            QCOMPARE(convert(with, laidOut, &cache, &fromCache), layoutText);
            QVERIFY(fromCache);
            QCOMPARE(convert(with, plain, &cache, &fromCache), plainText);
            QVERIFY(fromCache);
        } else {
            ConverterSetup setup;
            setup.service = with;
            setup.paths = &m_paths;
            setup.cache = &cache;
            // The laid-out request is asked first, the reverse of the order the texts were stored
            // in.
            for (const auto &[request, text] :
                 {std::pair{laidOut, layoutText}, std::pair{plain, plainText}}) {
                const CheckedText kept = convertAndWait(setup, request);
                QVERIFY(kept.fromCache);
                ScriptedPrompts prompts;
                // The kept text is read in chunks through readTextChunks with scripted prompts;
                // joined and encoded as UTF-8, it must match the bytes first converted.
                QCOMPARE(readTextChunks(kept.text(), prompts).join(QString()).toUtf8(), text);
                finishConversion(kept);
            }
        }
    }

    void settingsAskForIt() {
        SettingsStore store;
        // Resets the stored setting first, so a value left behind by an earlier run cannot turn
        // layout on.
        store.saveNumber(SettingKeys::KeepPageLayout, 0);
        ConverterPaths paths;
        QVERIFY(paths.locate());
        // Off by default: nothing changes for those who do not ask.
        QVERIFY(!storedConversionSettings(store).layout);
        // Off is checked both in the settings read from the store and in the setup built from
        // them.
        QVERIFY(!makeConverterSetup(storedConversionSettings(store), paths, nullptr).layout);
        store.saveNumber(SettingKeys::KeepPageLayout, 1);
        const ConversionSettings settings = storedConversionSettings(store);
        QVERIFY(settings.layout);
        const ConverterSetup setup = makeConverterSetup(settings, paths, nullptr);
        QVERIFY(setup.layout);
        // Every conversion of a job takes it from the setup, the preview's too.
        const CheckedText converted = convertAndWait(setup, ConversionRequest(m_table));
        QCOMPARE(readAll(converted.textPath), pdftotext(m_table, true));
        finishConversion(converted);
        // Puts the setting back to off so later runs start from the default.
        store.saveNumber(SettingKeys::KeepPageLayout, 0);
    }

    // Only builds arguments, no process runs: -layout first, then the PDF, then the text path; the
    // printed command line quotes the program and the path holding a space, leaves -layout bare
    // and names no text file.
    void commandLineArguments() {
        ConversionRequest request(QStringLiteral("/d/x y.pdf"));
        request.layout = true;
        QCOMPARE(converterArguments(request, QStringLiteral("/p/t.txt")),
                 (QStringList{QStringLiteral("-layout"), QStringLiteral("/d/x y.pdf"),
                              QStringLiteral("/p/t.txt")}));
        QCOMPARE(commandLineFor(QStringLiteral("/c/pdftotext"), request),
                 QStringLiteral("\"/c/pdftotext\" -layout \"/d/x y.pdf\""));
    }
};

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
