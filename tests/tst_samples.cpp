// The sample files: their recording at a first start, "Load Sample/Example Files", the scrambled
// form of the recorded list, and the PDFs drawn beside the program.
#include "app/ui/mainwindow.h"
#include "base/settingsstore.h"
#include "filelist/samplefiles.h"
#include "filelist/sourcefilelist.h"
#include "help/helptexts.h"
#include "pdffixtures.h"
#include "scriptedprompts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace PdfFixtures;

// Stands in for the desktop's file browser.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

namespace {

const QString OpenFolderQuestion =
    QStringLiteral("Would you like this software to open the folder where these sample files are "
                   "stored (so that you can view them before working with them)?");

QString codes(const QString &text) {
    QStringList list;
    for (const QChar c : text)
        list << QString::number(c.unicode());
    return list.join(QLatin1Char(' '));
}

QStringList recordedPaths(const SettingsStore &settings) {
    QStringList paths =
        unscrambleText(settings.get(SettingKeys::Snapshot), SampleFiles::key(settings))
            .split(QLatin1Char('|'));
    paths.sort();
    return paths;
}

} // namespace

class TestSamples : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void scrambleExamples_data();
    void scrambleExamples();
    void scrambleRoundTrips_data();
    void scrambleRoundTrips();
    void recordsEveryFileOfTheSampleFolder();
    void noSampleFolderRecordsNothing();
    void keyIsASetting();
    void addsEachExistingSampleOnce();
    void firstStartRecordsAndButtonAddsOnce();
    void aFolderThatCannotBeOpenedIsNamed();
    void samplesBesideTheProgramShowEveryMode();

private:
    QString programSamples() const {
        return SampleFiles::folder(QCoreApplication::applicationDirPath());
    }
    QTemporaryDir m_dir;
    UrlCatcher m_catcher;
};

void TestSamples::initTestCase() {
    QVERIFY(m_dir.isValid());
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "open");
    // The window records the folder beside the running program: this test's own.
    QVERIFY(!QFileInfo::exists(programSamples()));
    writeTextPdf(programSamples() + QStringLiteral("/one.pdf"), QStringList{QStringLiteral("one")});
    writeTextPdf(programSamples() + QStringLiteral("/two.pdf"), QStringList{QStringLiteral("two")});
}

void TestSamples::init() {
    SettingsStore settings;
    settings.save(SettingKeys::Snapshot, QString());
    settings.save(SampleFiles::KeySetting, QString());
    m_catcher.opened.clear();
}

void TestSamples::cleanupTestCase() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDir(programSamples()).removeRecursively();
}

void TestSamples::scrambleExamples_data() {
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("scrambled");
    // "A" + "t": 65 + 116.
    QTest::newRow("one character") << "A"
                                   << "tamblerk" << QString(QChar(181));
    // The key starts again after its last character.
    QTest::newRow("key wraps") << "aaaaaaaaa"
                               << "tamblerk"
                               << QString(QChar(213)) + QChar(194) + QChar(206) + QChar(195) +
                                      QChar(205) + QChar(198) + QChar(211) + QChar(204) +
                                      QChar(213);
    // U+014C is the bytes 197 140; 140 + "t" (116) is exactly 256 and gives 1.
    QTest::newRow("sum of 256") << QString(QChar(0x14c)) << "xt" << QString(QChar(62)) + QChar(1);
    QTest::newRow("empty") << QString() << "tamblerk" << QString();
}

void TestSamples::scrambleExamples() {
    QFETCH(QString, plain);
    QFETCH(QString, key);
    QFETCH(QString, scrambled);
    QCOMPARE(codes(scrambleText(plain, key)), codes(scrambled));
    QCOMPARE(unscrambleText(scrambled, key), plain);
}

void TestSamples::scrambleRoundTrips_data() {
    QTest::addColumn<QString>("plain");
    QTest::newRow("paths") << "/opt/tessaline/Samples/poem.pdf|/opt/tessaline/Samples/x.pdf";
    QTest::newRow("every ASCII character") << [] {
        QString all;
        for (int c = 1; c < 128; ++c)
            all += QChar(c);
        return all;
    }();
    QTest::newRow("other scripts") << QString::fromUtf8(
        "/home/\xc3\xa9lise/\xe6\x97\xa5\xe6\x9c\xac/Samples/\xf0\x9f\x93\x84.pdf");
}

void TestSamples::scrambleRoundTrips() {
    QFETCH(QString, plain);
    const QString scrambled = scrambleText(plain, SampleFiles::DefaultKey);
    for (const QChar c : scrambled)
        QVERIFY(c.unicode() >= 1 && c.unicode() <= 255);
    QCOMPARE(unscrambleText(scrambled, SampleFiles::DefaultKey), plain);
    // Through the settings store and back.
    SettingsStore settings;
    settings.save(SettingKeys::Snapshot, scrambled);
    QCOMPARE(unscrambleText(settings.get(SettingKeys::Snapshot), SampleFiles::DefaultKey), plain);
}

void TestSamples::recordsEveryFileOfTheSampleFolder() {
    const QString program = m_dir.filePath(QStringLiteral("program"));
    writeFile(program + QStringLiteral("/Samples/a.pdf"), "%PDF-1.4\n");
    writeFile(program + QStringLiteral("/Samples/.b.pdf"), "%PDF-1.4\n");
    writeFile(program + QStringLiteral("/Samples/notes.txt"), "notes\n");
    writeFile(program + QStringLiteral("/Samples/deeper/c.pdf"), "%PDF-1.4\n");
    SettingsStore settings;
    recordSampleList(settings, program);
    QCOMPARE(recordedPaths(settings),
             (QStringList{program + QStringLiteral("/Samples/.b.pdf"),
                          program + QStringLiteral("/Samples/a.pdf"),
                          program + QStringLiteral("/Samples/notes.txt")}));
}

void TestSamples::noSampleFolderRecordsNothing() {
    SettingsStore settings;
    recordSampleList(settings, m_dir.filePath(QStringLiteral("nothing-here")));
    QCOMPARE(settings.get(SettingKeys::Snapshot, QStringLiteral("absent")), QString());

    // The button then adds nothing and still offers the folder.
    ScriptedPrompts prompts;
    MainWindow window(prompts);
    settings.save(SettingKeys::Snapshot, QString());
    window.button(QStringLiteral("PushButton20"))->click();
    QCOMPARE(window.sources().count(), 0);
    QCOMPARE(prompts.questions, QStringList{OpenFolderQuestion});
    QVERIFY(prompts.errorReports.isEmpty());
}

void TestSamples::keyIsASetting() {
    const QString program = m_dir.filePath(QStringLiteral("keyed"));
    writeFile(program + QStringLiteral("/Samples/k.pdf"), "%PDF-1.4\n");
    SettingsStore settings;
    QCOMPARE(SampleFiles::key(settings), QStringLiteral("tamblerk"));
    settings.save(SampleFiles::KeySetting, QStringLiteral("another key"));
    recordSampleList(settings, program);
    const QString path = program + QStringLiteral("/Samples/k.pdf");
    QCOMPARE(settings.get(SettingKeys::Snapshot),
             scrambleText(path, QStringLiteral("another key")));
    SourceFileList list;
    QCOMPARE(addRecordedSamples(settings, list), 1);
    QCOMPARE(list.paths(), QStringList{path});
}

void TestSamples::addsEachExistingSampleOnce() {
    const QString samples = m_dir.filePath(QStringLiteral("list/Samples"));
    writeFile(samples + QStringLiteral("/keep.pdf"), "%PDF-1.4\n");
    writeFile(samples + QStringLiteral("/Case.pdf"), "%PDF-1.4\n");
    const QString gone = samples + QStringLiteral("/gone.pdf");
    SettingsStore settings;
    settings.save(SettingKeys::Snapshot,
                  scrambleText(samples + QStringLiteral("/keep.pdf|") + gone + QLatin1Char('|') +
                                   samples + QStringLiteral("/Case.pdf"),
                               SampleFiles::DefaultKey));
    SourceFileList list;
    // Listed already in another letter case: the test is exact, so the sample still comes.
    list.append(samples + QStringLiteral("/case.pdf"));
    QCOMPARE(addRecordedSamples(settings, list), 2);
    QCOMPARE(addRecordedSamples(settings, list), 0);
    QCOMPARE(list.paths(), (QStringList{samples + QStringLiteral("/case.pdf"),
                                        samples + QStringLiteral("/keep.pdf"),
                                        samples + QStringLiteral("/Case.pdf")}));
}

void TestSamples::firstStartRecordsAndButtonAddsOnce() {
    ScriptedPrompts prompts;
    MainWindow window(prompts);
    SettingsStore settings;
    const QStringList expected{programSamples() + QStringLiteral("/one.pdf"),
                               programSamples() + QStringLiteral("/two.pdf")};
    QCOMPARE(recordedPaths(settings), expected);

    prompts.questionAnswers.enqueue(true);
    window.button(QStringLiteral("PushButton20"))->click();
    window.button(QStringLiteral("PushButton20"))->click();
    QStringList listed = window.sources().paths();
    listed.sort();
    QCOMPARE(listed, expected);
    QCOMPARE(prompts.questions, (QStringList{OpenFolderQuestion, OpenFolderQuestion}));
    QCOMPARE(m_catcher.opened,
             QList<QUrl>{QUrl::fromLocalFile(programSamples() + QLatin1Char('/'))});
    QVERIFY(prompts.errorReports.isEmpty());

    // A later start keeps the recorded list.
    const QString recorded = settings.get(SettingKeys::Snapshot);
    QFile::remove(programSamples() + QStringLiteral("/two.pdf"));
    MainWindow again(prompts);
    QCOMPARE(settings.get(SettingKeys::Snapshot), recorded);
    again.button(QStringLiteral("PushButton20"))->click();
    QCOMPARE(again.sources().paths(), QStringList{programSamples() + QStringLiteral("/one.pdf")});
    writeTextPdf(programSamples() + QStringLiteral("/two.pdf"), QStringList{QStringLiteral("two")});
}

// Without a program that opens folders, Yes says so, and where the samples are.
void TestSamples::aFolderThatCannotBeOpenedIsNamed() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/')))) {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "open");
        QSKIP("A program here opens folders");
    }
    ScriptedPrompts prompts;
    MainWindow window(prompts);
    prompts.questionAnswers.enqueue(true);
    window.button(QStringLiteral("PushButton20"))->click();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "open");
    QCOMPARE(prompts.messages,
             QStringList{QStringLiteral("No program could be started to show ") +
                         QDir::toNativeSeparators(programSamples()) + QLatin1Char('.')});
    QVERIFY(prompts.errorReports.isEmpty());
    // No asks for nothing more.
    window.button(QStringLiteral("PushButton20"))->click();
    QCOMPARE(prompts.messages.size(), 1);
}

void TestSamples::samplesBesideTheProgramShowEveryMode() {
    const QString folder =
        SampleFiles::folder(QFileInfo(QStringLiteral(TESSALINE_GUI)).absolutePath());
    if (!QFileInfo::exists(folder))
        QSKIP("The program and its samples are not built");
    const auto text = [&](const QString &name) {
        QProcess converter;
        converter.start(QStringLiteral("pdftotext"),
                        {folder + QLatin1Char('/') + name, QStringLiteral("-")});
        converter.waitForFinished();
        return QString::fromUtf8(converter.readAllStandardOutput());
    };
    QVERIFY(text(QStringLiteral("invoices.pdf")).contains(QStringLiteral("Overdue")));
    for (const QString &record :
         {QStringLiteral("customer-record-1.pdf"), QStringLiteral("customer-record-2.pdf")}) {
        const QStringList lines = text(record).split(QLatin1Char('\n'));
        QVERIFY(lines.size() > 3);
        QVERIFY(lines.at(1).startsWith(QStringLiteral("Name: ")));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("Phone: ")));
    }
    QVERIFY(text(QStringLiteral("order-notes.pdf")).contains(QStringLiteral("[A-1043]")));

    // The poem is the one the text-set help uses.
    const QStringList help = HelpTexts::textSet().split(QLatin1Char('\r'));
    const qsizetype from = help.indexOf(QStringLiteral("Sample File:"));
    const qsizetype to = help.indexOf(QStringLiteral("Containing Text:"));
    QVERIFY(from >= 0 && to > from);
    const QString poem = text(QStringLiteral("poem.pdf"));
    for (qsizetype i = from + 1; i < to; ++i)
        QVERIFY2(poem.contains(help.at(i).trimmed()), qPrintable(help.at(i)));
}

QTEST_MAIN(TestSamples)
#include "tst_samples.moc"
