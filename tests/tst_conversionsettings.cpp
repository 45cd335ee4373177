// The conversion settings: the window and the command line take each number within the same
// range (the command line refuses what the window brings within it), and one setup serves jobs
// in a row until a setting that shapes its service changes.
#include "app/ui/mainwindow.h"
#include "base/legacynames.h"
#include "base/settingsstore.h"
#include "cliharness.h"
#include "conversion/conversionsettings.h"
#include "conversion/converterchoice.h"
#include "conversion/converterpaths.h"
#include "pdffixtures.h"
#include "scriptedprompts.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using namespace PdfFixtures;

// Qt Test runs each private slot as a test, feeding it one row at a time from the slot of the same
// name ending in _data; m_dir and m_converterNames last for the whole run and are shared by every
// test and row.
class TestConversionSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any test; the range test hands a.pdf to the command line in every row, so
    // the file must exist first.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        writeTextPdf(m_dir.filePath(QStringLiteral("a.pdf")),
                     QStringList{QStringLiteral("a line")});
    }

    // Runs before each test function and each of its data rows, wiping the stored settings so a
    // number saved by one row cannot reach the window built for the next.
    void init() { QSettings(QStringLiteral("Merrowind"), QStringLiteral("Tessaline")).clear(); }

    // Each row pairs a command-line option with its settings key. The command line exits 0 for an
    // accepted value and 2 otherwise, while the window, given the same number from the settings,
    // converts with the nearest value in range: in "too many jobs" the command line refuses 65 and
    // the window runs 64 jobs.
    void bothProgramsTakeTheSameRanges_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("used"); // what the window converts with when the value is stored
        const QString jobs = QStringLiteral("jobs");
        // Jobs run from 1 to 64; a stored 0 becomes 1.
        QTest::newRow("no jobs") << jobs << SettingKeys::Jobs << 0 << false << 1;
        QTest::newRow("one job") << jobs << SettingKeys::Jobs << 1 << true << 1;
        QTest::newRow("most jobs") << jobs << SettingKeys::Jobs << 64 << true << 64;
        QTest::newRow("too many jobs") << jobs << SettingKeys::Jobs << 65 << false << 64;
        const QString timeout = QStringLiteral("timeout");
        // The time limit runs from 0, meaning none, to 86400; a stored -1 becomes 0.
        QTest::newRow("no time limit") << timeout << SettingKeys::TimeLimit << 0 << true << 0;
        QTest::newRow("a time limit below none")
            << timeout << SettingKeys::TimeLimit << -1 << false << 0;
        QTest::newRow("a day") << timeout << SettingKeys::TimeLimit << 86400 << true << 86400;
        QTest::newRow("over a day") << timeout << SettingKeys::TimeLimit << 86401 << false << 86400;
        const QString memory = QStringLiteral("memory-limit");
        QTest::newRow("no memory limit") << memory << SettingKeys::MemoryLimit << 0 << true << 0;
        QTest::newRow("a memory limit below none")
            << memory << SettingKeys::MemoryLimit << -1 << false << 0;
        // Memory is 0 for none or from 128 to 1048576, so 127 is lifted to the least limit, 128,
        // not lowered to no limit as -1 is.
        QTest::newRow("too little memory")
            << memory << SettingKeys::MemoryLimit << 127 << false << 128;
        QTest::newRow("the least memory")
            << memory << SettingKeys::MemoryLimit << 128 << true << 128;
        QTest::newRow("the most memory")
            << memory << SettingKeys::MemoryLimit << 1048576 << true << 1048576;
        QTest::newRow("too much memory")
            << memory << SettingKeys::MemoryLimit << 1048577 << false << 1048576;
        const QString cache = QStringLiteral("cache-limit");
        // 0 is no limit, as for the time and memory.
        QTest::newRow("no cache limit") << cache << SettingKeys::CacheLimit << 0 << true << 0;
        QTest::newRow("a cache limit below none")
            << cache << SettingKeys::CacheLimit << -1 << false << 0;
        // Any cache limit from 1 to 1048576 is taken; the window reads it as that many megabytes
        // of 1048576 bytes.
        QTest::newRow("the smallest cache") << cache << SettingKeys::CacheLimit << 1 << true << 1;
        QTest::newRow("the largest cache")
            << cache << SettingKeys::CacheLimit << 1048576 << true << 1048576;
        QTest::newRow("too large a cache")
            << cache << SettingKeys::CacheLimit << 1048577 << false << 1048576;
    }
    void bothProgramsTakeTheSameRanges() {
        QFETCH(QString, option);
        QFETCH(QString, key);
        QFETCH(int, value);
        QFETCH(bool, accepted);
        QFETCH(int, used);

        // The cache's limit goes with a cache.
        const QStringList cache =
            key == SettingKeys::CacheLimit ? QStringList{QStringLiteral("--cache")} : QStringList();
        // For "too large a cache" the arguments are --cache --list --cache-limit 1048577 and the
        // path of a.pdf.
        const CliOutcome o = runCliInProcess(
            cache + QStringList{QStringLiteral("--list"), QStringLiteral("--") + option,
                                QString::number(value), m_dir.filePath(QStringLiteral("a.pdf"))});
        QCOMPARE(o.status, accepted ? 0 : 2);
        // A refusal names the option right after the program's prefix on the error stream, so the
        // message shows which number was wrong.
        if (!accepted)
            QVERIFY2(o.err.startsWith(QStringLiteral("tessaline-cli: --") + option),
                     qPrintable(o.err));

        // The number goes straight into the settings, past the range check the command line
        // applies, so the window receives out-of-range values as they are.
        SettingsStore().saveNumber(key, value);
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        const ConverterSetup setup = window.converterSetup();
        QVERIFY(setup.service);
        // Read back without starting a converter.
        QVERIFY(!hasSettled(setup.service.get()));
        // Each key is read back where the window puts it; the cache limit lands in the text cache
        // in bytes, with 0 becoming the largest qint64, so a stored 1 gives 1048576 bytes.
        if (key == SettingKeys::Jobs)
            QCOMPARE(setup.service->parallelism(), used);
        else if (key == SettingKeys::TimeLimit)
            QCOMPARE(setup.service->timeLimit(), used);
        else if (key == SettingKeys::MemoryLimit)
            QCOMPARE(setup.service->memoryLimit(), used);
        else
            QCOMPARE(window.textCache().diskBudget(),
                     used == 0 ? std::numeric_limits<qint64>::max() : qint64(used) * 1024 * 1024);
    }

    // Jobs in a row share one service and its workers; a changed setting makes a new one for
    // the next job, while the job that holds the old one keeps it.
    void aServiceServesJobsUntilASettingChanges() {
        // locate must find the converters, or the setups below cannot be built.
        ConverterPaths paths;
        QVERIFY(paths.locate());
        ConversionSettings settings;
        settings.converter = ConversionSettings::Converter::Pdftotext;
        // kept carries the service from one makeConverterSetup call to the next; passing it is
        // what lets a setup reuse the service.
        KeptConversionService kept;
        const ConverterSetup first = makeConverterSetup(settings, paths, nullptr, &kept);
        QVERIFY(first.service);
        // The setup points at the caller's paths instead of holding its own, so paths must outlive
        // any use of the setup.
        QCOMPARE(first.paths, &paths);
        // Unchanged settings with the same kept service give back the very same service object.
        QCOMPARE(makeConverterSetup(settings, paths, nullptr, &kept).service, first.service);
        // What does not shape the service leaves it as it is.
        settings.ocrLanguage = QStringLiteral("eng");
        settings.keepText = true;
        QCOMPARE(makeConverterSetup(settings, paths, nullptr, &kept).service, first.service);

        // Flipping between 1 and 2 changes the job count whatever its default is.
        settings.jobs = settings.jobs == 1 ? 2 : 1;
        const ConverterSetup second = makeConverterSetup(settings, paths, nullptr, &kept);
        // first still holds the old service; the new one runs with the new job count.
        QVERIFY(second.service != first.service);
        QCOMPARE(second.service->parallelism(), settings.jobs);
        QCOMPARE(makeConverterSetup(settings, paths, nullptr, &kept).service, second.service);
        // Without a kept service every setup has its own.
        QVERIFY(makeConverterSetup(settings, paths, nullptr).service != second.service);
        // Emptying kept drops the shared service, so even unchanged settings build a new one.
        kept.reset();
        QVERIFY(makeConverterSetup(settings, paths, nullptr, &kept).service != second.service);
    }

    // Only the workers read scanned pages: the OCR language reaches a setup only where they are
    // asked for.
    void theOcrLanguageGoesToTheWorkersAlone_data() {
        // Rows say whether pdftotext is chosen, whether a converter program is set, and whether
        // the setup should carry the OCR language, which it does only when neither is set.
        QTest::addColumn<bool>("pdftotext");
        QTest::addColumn<bool>("program");
        QTest::addColumn<bool>("ocr");
        QTest::newRow("workers") << false << false << true;
        QTest::newRow("pdftotext") << true << false << false;
        QTest::newRow("another program") << true << true << false;
        QTest::newRow("workers with another program") << false << true << false;
    }
    void theOcrLanguageGoesToTheWorkersAlone() {
        QFETCH(bool, pdftotext);
        QFETCH(bool, program);
        QFETCH(bool, ocr);
        ConverterPaths paths;
        QVERIFY(paths.locate());
        ConversionSettings settings;
        if (pdftotext)
            settings.converter = ConversionSettings::Converter::Pdftotext;
        // Setting any program means the workers are not used, even with the workers chosen, as the
        // last row checks.
        if (program)
            settings.converterProgram = ConverterPaths::systemConverter();
        settings.ocrLanguage = QStringLiteral("deu");
        QCOMPARE(settings.usesWorkers(), ocr);
        TextCache cache;
        // The text cache is passed through by address, unchanged.
        const ConverterSetup setup = makeConverterSetup(settings, paths, &cache);
        QCOMPARE(setup.cache, &cache);
        // Where the workers are not used the language is an empty string, not "deu".
        QCOMPARE(setup.ocrLanguage, ocr ? QStringLiteral("deu") : QString());
    }

    // The cache names the converter without starting it, as the service it settles on names
    // itself: the workers and pdftotext are two converters, and a program changed is another.
    void theConverterIsNamedWithoutStartingIt_data() {
        // Rows run in order and their names collect in m_converterNames, so each row's name must
        // differ from the names of the rows before it.
        QTest::addColumn<QString>("converter");
        QTest::newRow("workers") << QStringLiteral("workers");
        QTest::newRow("pdftotext") << QStringLiteral("pdftotext");
        QTest::newRow("another program") << QStringLiteral("another program");
    }
    void theConverterIsNamedWithoutStartingIt() {
        QFETCH(QString, converter);
        ConverterPaths paths;
        QVERIFY(paths.locate());
        ConversionSettings settings;
        // The program path sits in m_dir and is written only for the third row.
        const QString program = m_dir.filePath(QStringLiteral("converter"));
        if (converter != QLatin1String("workers"))
            settings.converter = ConversionSettings::Converter::Pdftotext;
        if (converter == QLatin1String("another program")) {
            // A shell script that hands all its arguments to pdftotext, so it converts as
            // pdftotext does yet is a separate program file.
            writeFile(program, "#!/bin/sh\nexec pdftotext \"$@\"\n");
            // Owner read, write and execute only, so the script can be run.
            QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
            settings.converterProgram = program;
            // useProgram must accept the script before a setup can name it.
            QVERIFY(paths.useProgram(program));
        }
        const ConverterSetup setup = makeConverterSetup(settings, paths, nullptr);
        // The name is asked for before the service settles, and must already be non-empty.
        const QByteArray named = setup.service->converterIdentity();
        QVERIFY(!named.isEmpty());
        QVERIFY(!hasSettled(setup.service.get()));
        QVERIFY(!m_converterNames.contains(named));
        m_converterNames << named;
        // Settling the service must leave its name as it was before.
        QVERIFY(settledService(setup.service.get()));
        QCOMPARE(setup.service->converterIdentity(), named);
        if (converter == QLatin1String("another program")) {
            // Rewriting the script with one more line changes the name the same service reports,
            // though the path stays the same.
            writeFile(program, "#!/bin/sh\n# rebuilt\nexec pdftotext \"$@\"\n");
            QVERIFY(setup.service->converterIdentity() != named);
            QVERIFY(!setup.service->converterIdentity().isEmpty());
        }
    }

private:
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    // Names seen by earlier rows of the naming test.
    QByteArrayList m_converterNames;
};

// Builds the application object and runs every test slot in order.
QTEST_MAIN(TestConversionSettings)
#include "tst_conversionsettings.moc"
