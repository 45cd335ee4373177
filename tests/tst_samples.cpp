// The sample files: "Load Sample/Example Files" finds them beside the running program each time,
// whatever list an earlier version kept in the settings, and the PDFs drawn beside the program.
#include "app/ui/mainwindow.h"
#include "base/settingsstore.h"
#include "earliersettings.h"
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
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace PdfFixtures;

// Stands in for the desktop's file browser.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // The URLs handed to open, in the order the window asked for them.
    QList<QUrl> opened;

public Q_SLOTS:
    // setUrlHandler finds this slot by the name "open", so it must stay a slot with that name
    // taking a QUrl.
    void open(const QUrl &url) { opened << url; }
};

namespace {

// Must match the window's question word for word, since prompts.questions is compared exactly.
const QString OpenFolderQuestion =
    QStringLiteral("Would you like this software to open the folder where these sample files are "
                   "stored (so that you can view them before working with them)?");

// Turns the text into its UTF-16 code units as decimal numbers separated by spaces. A failed
// comparison then prints numbers rather than characters that may not display.
QString codes(const QString &text) {
    QStringList list;
    for (const QChar c : text)
        list << QString::number(c.unicode());
    return list.join(QLatin1Char(' '));
}

// Sorts a copy, so comparisons do not depend on the order files were added.
QStringList sorted(QStringList paths) {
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
    void earlierSnapshotExamples_data();
    void earlierSnapshotExamples();
    void addsEveryFileOfTheSampleFolder();
    void noSampleFolderAddsNothing();
    void buttonAddsTheProgramsOwnSamplesEachTime();
    void aFolderThatCannotBeOpenedIsNamed();
    void samplesBesideTheProgramShowEveryMode();

private:
    QString programSamples() const {
        // The samples folder beside the running test program, which is where the window looks.
        return SampleFiles::folder(QCoreApplication::applicationDirPath());
    }
    QTemporaryDir m_dir;
    UrlCatcher m_catcher;
};

void TestSamples::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Folder opens go to m_catcher instead of the desktop, so no real file browser starts.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "open");
    // The window records the folder beside the running program: this test's own.
    QVERIFY(!QFileInfo::exists(programSamples()));
    writeTextPdf(programSamples() + QStringLiteral("/one.pdf"), QStringList{QStringLiteral("one")});
    writeTextPdf(programSamples() + QStringLiteral("/two.pdf"), QStringList{QStringLiteral("two")});
}

void TestSamples::init() {
    // Each test starts with no snapshot key stored and no caught URLs.
    SettingsStore().remove(SettingKeys::Snapshot);
    m_catcher.opened.clear();
}

void TestSamples::cleanupTestCase() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDir(programSamples()).removeRecursively();
}

// The form earlier versions kept their list in, which the tests below start from.
void TestSamples::earlierSnapshotExamples_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("scrambled");
    // "A" + "t": 65 + 116.
    QTest::newRow("one character") << "A" << QString(QChar(181));
    // The key starts again after its last character.
    QTest::newRow("key wraps") << "aaaaaaaaa"
                               << QString(QChar(213)) + QChar(194) + QChar(206) + QChar(195) +
                                      QChar(205) + QChar(198) + QChar(211) + QChar(204) +
                                      QChar(213);
    // U+00E9 is the bytes 195 169: 195 + "t" (116) is 311 and gives 56.
    QTest::newRow("past 255") << QString(QChar(0xe9)) << QString(QChar(56)) + QChar(266 - 255);
}

void TestSamples::earlierSnapshotExamples() {
    QFETCH(QString, path);
    QFETCH(QString, scrambled);
    // Compares, code by code, what sampleSnapshot makes of a one-path list with the string the row
    // gives.
    QCOMPARE(codes(EarlierSettings::sampleSnapshot({path})), codes(scrambled));
}

void TestSamples::addsEveryFileOfTheSampleFolder() {
    // Writes a visible PDF, a hidden one, a text file, Case.pdf and a PDF in a subfolder. All but
    // the subfolder's PDF are expected in the list: 4 added.
    const QString program = m_dir.filePath(QStringLiteral("program"));
    writeFile(program + QStringLiteral("/Samples/a.pdf"), "%PDF-1.4\n");
    writeFile(program + QStringLiteral("/Samples/.b.pdf"), "%PDF-1.4\n");
    writeFile(program + QStringLiteral("/Samples/notes.txt"), "notes\n");
    writeFile(program + QStringLiteral("/Samples/Case.pdf"), "%PDF-1.4\n");
    writeFile(program + QStringLiteral("/Samples/deeper/c.pdf"), "%PDF-1.4\n");
    SourceFileList list;
    // Listed already in another letter case: the test is exact, so the sample still comes.
    list.append(program + QStringLiteral("/Samples/case.pdf"));
    QCOMPARE(SampleFiles::addTo(list, program), 4);
    QCOMPARE(sorted(list.paths()), (QStringList{program + QStringLiteral("/Samples/.b.pdf"),
                                                program + QStringLiteral("/Samples/Case.pdf"),
                                                program + QStringLiteral("/Samples/a.pdf"),
                                                program + QStringLiteral("/Samples/case.pdf"),
                                                program + QStringLiteral("/Samples/notes.txt")}));
    // A second call finds everything listed already and adds nothing: four samples plus the one
    // listed before gives 5.
    QCOMPARE(SampleFiles::addTo(list, program), 0);
    QCOMPARE(list.count(), 5);
}

void TestSamples::noSampleFolderAddsNothing() {
    SourceFileList list;
    QCOMPARE(SampleFiles::addTo(list, m_dir.filePath(QStringLiteral("nothing-here"))), 0);
    QCOMPARE(list.count(), 0);

    // The button then adds nothing, says where it looked and offers no folder to open.
    const QString away = m_dir.filePath(QStringLiteral("away"));
    // Moves the program's samples away. The guard renames them back even when a failed comparison
    // returns early.
    QVERIFY(QDir().rename(programSamples(), away));
    const auto restore = qScopeGuard([&] { QDir().rename(away, programSamples()); });
    ScriptedPrompts prompts;
    MainWindow window(prompts);
    // "PushButton20" is used here as the sample files button.
    window.button(QStringLiteral("PushButton20"))->click();
    QCOMPARE(window.sources().count(), 0);
    QCOMPARE(prompts.questions, QStringList());
    QCOMPARE(prompts.messages,
             QStringList{QStringLiteral("No sample files were found: there is no folder ") +
                         programSamples() + QLatin1Char('.')});
    QVERIFY(prompts.errorReports.isEmpty());
    QVERIFY(m_catcher.opened.isEmpty());
}

// Settings kept from another tree (an earlier version recorded its samples at its first start)
// neither add that tree's samples nor stop this program's own from being found.
void TestSamples::buttonAddsTheProgramsOwnSamplesEachTime() {
    // Records another tree's sample as an earlier version would have stored it.
    const QString other = m_dir.filePath(QStringLiteral("other-tree/Samples/other.pdf"));
    writeFile(other, "%PDF-1.4\n");
    SettingsStore settings;
    settings.save(SettingKeys::Snapshot, EarlierSettings::sampleSnapshot({other}));

    ScriptedPrompts prompts;
    MainWindow window(prompts);
    // Only what the user chose stays in the settings.
    QCOMPARE(settings.get(SettingKeys::Snapshot, QStringLiteral("none")), QStringLiteral("none"));
    const QString one = programSamples() + QStringLiteral("/one.pdf");
    const QString two = programSamples() + QStringLiteral("/two.pdf");
    // One yes answer is queued. The folder is opened once, as a URL ending in '/'.
    prompts.questionAnswers.enqueue(true);
    window.button(QStringLiteral("PushButton20"))->click();
    QCOMPARE(sorted(window.sources().paths()), (QStringList{one, two}));
    QCOMPARE(prompts.questions, QStringList{OpenFolderQuestion});
    QCOMPARE(m_catcher.opened,
             QList<QUrl>{QUrl::fromLocalFile(programSamples() + QLatin1Char('/'))});

    // The folder is looked at again on each click: a sample added since comes, once.
    const QString three = programSamples() + QStringLiteral("/three.pdf");
    writeTextPdf(three, QStringList{QStringLiteral("three")});
    const auto removeThree = qScopeGuard([&] { QFile::remove(three); });
    // Two more clicks: three.pdf comes in once, the question is asked on every click, and the
    // folder is still opened only once.
    window.button(QStringLiteral("PushButton20"))->click();
    window.button(QStringLiteral("PushButton20"))->click();
    QCOMPARE(sorted(window.sources().paths()), (QStringList{one, three, two}));
    QCOMPARE(prompts.questions.size(), 3);
    QCOMPARE(m_catcher.opened.size(), 1);
    QVERIFY(prompts.errorReports.isEmpty());
    QCOMPARE(settings.get(SettingKeys::Snapshot, QStringLiteral("none")), QStringLiteral("none"));
}

void TestSamples::aFolderThatCannotBeOpenedIsNamed() {
    // Uses the real desktop handler. If something on this machine opens folders, the handler is
    // restored and the test is skipped.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/')))) {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "open");
        QSKIP("A program here opens folders");
    }
    ScriptedPrompts prompts;
    MainWindow window(prompts);
    prompts.questionAnswers.enqueue(true);
    window.button(QStringLiteral("PushButton20"))->click();
    // The handler is put back before any comparison, so a failure cannot leave it unset for later
    // tests.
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
    // TESSALINE_GUI is used as the path of the built program; the test is skipped if its samples
    // folder is absent.
    const QString folder =
        SampleFiles::folder(QFileInfo(QStringLiteral(TESSALINE_GUI)).absolutePath());
    if (!QFileInfo::exists(folder))
        QSKIP("The program and its samples are not built");
    const auto text = [&](const QString &name) {
        QProcess converter;
        // Runs pdftotext with "-" so the text goes to standard output. waitForFinished waits at
        // most its default 30 seconds.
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
