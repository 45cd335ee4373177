// The file preview: the first 100 lines as the converter gives them, the message rows, the
// password prompt, the click on the source list and the command line's --preview.
#include "app/ui/mainwindow.h"
#include "base/errorreport.h"
#include "cliharness.h"
#include "conversion/conversionrequest.h"
#include "conversion/conversionservice.h"
#include "conversion/converterpaths.h"
#include "engine/previewjob.h"
#include "engine/progressmodel.h"
#include "filelist/sourcefilelist.h"
#include "pdffixtures.h"
#include "runharness.h"
#include "scriptedprompts.h"
#include "widgetlookup.h"

#include <QCheckBox>
#include <QDir>
#include <QStringListModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace PdfFixtures;

namespace {

// Builds one "line number i" entry for each i from first to last, inclusive. For example, (51, 99)
// gives 49 lines, and a first above last gives an empty list.
QStringList numberedLines(int first, int last) {
    QStringList lines;
    for (int i = first; i <= last; ++i)
        lines << QStringLiteral("line number %1").arg(i);
    return lines;
}

// Previews a file through the harness's converter and waits for the preview's end.
FilePreview previewAndWait(RunHarness &h, const QString &pdf, bool askPassword,
                           ProgressModel *bar) {
    // Uses the harness's own converter and prompts, so each test reads its password answers and
    // error reports from h.prompts. The bar may be nullptr, as firstHundredLinesWithFormFeeds
    // passes it.
    return previewWith(pdf, askPassword, h.converter(), h.prompts, bar);
}

// Clicks a source entry and waits until its preview shows.
void clickEntry(MainWindow &window, int row) {
    QTableView *view = window.sourceView();
    QSignalSpy shown(&window, &MainWindow::previewFinished);
    const QModelIndex index = view->model()->index(row, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    // The preview may end within the click itself, in which case the spy already holds the signal.
    // Waiting then would wait for a second signal that never comes.
    QVERIFY(shown.size() == 1 || shown.wait(30000));
}

} // namespace

// All fixtures are written once into m_dir by initTestCase and shared by every test. The tests
// refer to them only by file name through path().
class TestPreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // 300 lines on six pages of 50.
        std::vector<QStringList> pages;
        for (int page = 0; page < 6; ++page)
            pages.push_back(numberedLines(page * 50 + 1, page * 50 + 50));
        // Six pages of 50 lines make 300 lines in all, well past the 100 lines a preview keeps.
        writeTextPdf(path(QStringLiteral("long.pdf")), pages);
        writeTextPdf(path(QStringLiteral("short.pdf")), numberedLines(1, 12));
        // locked.pdf is made from short.pdf, so short.pdf has to be written first.
        writeProtectedPdf(path(QStringLiteral("short.pdf")), path(QStringLiteral("locked.pdf")),
                          QStringLiteral("user pw"), QStringLiteral("owner pw"));
        writeImagePdf(path(QStringLiteral("scan.pdf")));
        writeFile(path(QStringLiteral("junk.pdf")), "not a PDF at all");
        // Holds the user password and a newline, read by the command line row "protected, password
        // file".
        writeFile(path(QStringLiteral("right.pw")), "user pw\n");
    }

    void previews_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("askPassword");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("rows");
        const QStringList twelve = numberedLines(1, 12);
        const QString locked = QStringLiteral(
            "The file locked can not be read by this software - password protected.");
        // A readable file gives its 12 lines, then the empty line and the lone form feed the
        // converter ends a page with. That makes 14 rows, the count clickOnSourceList and
        // commandLine expect too.
        QTest::newRow("12 lines") << "short.pdf" << false << QString()
                                  << int(TextOutcome::TextReadable)
                                  << twelve + QStringList{QString(), QStringLiteral("\f")};
        // No prompt, a blank answer and a wrong password all end the same way: TextMissing with
        // the password message row.
        QTest::newRow("protected, no prompt")
            << "locked.pdf" << false << QString() << int(TextOutcome::TextMissing)
            << QStringList{locked};
        QTest::newRow("protected, blank answer")
            << "locked.pdf" << true << QString() << int(TextOutcome::TextMissing)
            << QStringList{locked};
        QTest::newRow("protected, wrong password")
            << "locked.pdf" << true << QStringLiteral("nope") << int(TextOutcome::TextMissing)
            << QStringList{locked};
        QTest::newRow("protected, right password")
            << "locked.pdf" << true << QStringLiteral("user pw") << int(TextOutcome::TextReadable)
            << twelve + QStringList{QString(), QStringLiteral("\f")};
        QTest::newRow("image only")
            << "scan.pdf" << false << QString() << int(TextOutcome::TextUnreadable)
            << QStringList{QStringLiteral(
                   "The file scan can not be read by this software - text unreadable. Please "
                   "view the file yourself to see if it is really a scanned image of text and "
                   "not proper PDF text.")};
        QTest::newRow("not a PDF")
            << "junk.pdf" << false << QString() << int(TextOutcome::TextMissing)
            << QStringList{QStringLiteral(
                   "The file junk can not be read by this software - not a PDF file.")};
    }
    void previews() {
        QFETCH(QString, file);
        QFETCH(bool, askPassword);
        QFETCH(QString, password);
        QFETCH(int, outcome);
        QFETCH(QStringList, rows);
        RunHarness h;
        // The one queued answer is taken only in rows where askPassword is set. The other rows
        // leave it unused.
        h.prompts.passwordAnswers << password;
        ProgressModel bar;

        const FilePreview preview = previewAndWait(h, path(file), askPassword, &bar);
        QCOMPARE(int(preview.outcome), outcome);
        QCOMPARE(preview.rows, rows);
        // A prompt is asked exactly once when askPassword is set and never otherwise, whatever the
        // answer.
        QCOMPARE(h.prompts.passwordPrompts.size(), askPassword ? 1 : 0);
        QVERIFY(h.prompts.errorReports.isEmpty());
        QCOMPARE(bar.caption(), QStringLiteral("Progress Bar"));
        // No text file is left behind, in the private folder or beside the PDF.
        QCOMPARE(QDir(h.installation.folder()).entryList(QDir::Files), QStringList{});
        QVERIFY(!QFile::exists(textPathFor(path(file))));
    }

    void firstHundredLinesWithFormFeeds() {
        RunHarness h;
        const FilePreview preview =
            previewAndWait(h, path(QStringLiteral("long.pdf")), false, nullptr);
        QCOMPARE(preview.rows.size(), 100);
        // The converter ends each page with an empty line and a form feed, which stays at the
        // start of the next page's first line.
        QStringList expected =
            numberedLines(1, 50) + QStringList{QString()} + numberedLines(51, 99);
        // Index 50 is the empty line, so index 51 is "line number 51", the first line of page two,
        // which carries the form feed.
        expected[51].prepend(QLatin1Char('\f'));
        QCOMPARE(preview.rows, expected);
    }

    void convertsTheFirstHundredPagesAndRestsTheBar() {
        // The converter records its arguments and writes nothing.
        const QString arguments = path(QStringLiteral("arguments"));
        const QString converter = path(QStringLiteral("recording-converter"));
        // The script writes its arguments to the file and exits with 1, so the preview finds no
        // text and ends as TextMissing.
        writeFile(converter, "#!/bin/sh\necho \"$@\" > \"" + arguments.toUtf8() + "\"\nexit 1\n");
        // The owner needs both read and execute permission for the shell to run the script.
        QFile::setPermissions(converter, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        RunHarness h(converter);
        ProgressModel bar;
        // The bar starts from a value and caption left by another file, so the checks below can
        // see that the preview resets both.
        bar.setValue(37);
        bar.setCaption(QStringLiteral("Processing: other.pdf"));
        const FilePreview preview =
            previewAndWait(h, path(QStringLiteral("short.pdf")), false, &bar);
        QCOMPARE(int(preview.outcome), int(TextOutcome::TextMissing));
        QFile recorded(arguments);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        // Only the start is compared, so any arguments after the page range, such as the file
        // paths, may vary.
        QVERIFY(recorded.readAll().startsWith("-f 1 -l 100 "));
        // The conversion's feedback starts from value 0 and ends at rest.
        QCOMPARE(bar.caption(), QStringLiteral("Progress Bar"));
        QCOMPARE(bar.value(), 0);
    }

    void clickOnSourceList() {
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableView *view = window.sourceView();
        // The option is restored from the settings an earlier run may have left.
        child<QCheckBox>(window, ObjectNames::PasswordPromptBox)->setChecked(false);

        // A click on the empty list changes nothing.
        window.preview().setStringList({QStringLiteral("earlier")});
        // With no entries, the point (20, 20) hits no row, so the earlier preview rows must stay
        // as they were.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(window.preview().stringList(), QStringList{QStringLiteral("earlier")});

        window.sources().append(
            QStringList{path(QStringLiteral("long.pdf")), path(QStringLiteral("locked.pdf"))});
        // long.pdf fills the preview with its first 100 lines.
        clickEntry(window, 0);
        QCOMPARE(window.preview().rowCount(), 100);
        QCOMPARE(window.preview().stringList().first(), QStringLiteral("line number 1"));
        QVERIFY(!window.isBusy());

        // With the prompt option off, locked.pdf shows only its message row and asks nothing.
        clickEntry(window, 1);
        QCOMPARE(window.preview().stringList(),
                 QStringList{QStringLiteral(
                     "The file locked can not be read by this software - password protected.")});
        QVERIFY(prompts.passwordPrompts.isEmpty());

        // With the password option every click asks again, also for the same file.
        child<QCheckBox>(window, ObjectNames::PasswordPromptBox)->setChecked(true);
        // Two answers are queued, one for each click below, because each click on the same file
        // asks again.
        prompts.passwordAnswers << QStringLiteral("user pw") << QStringLiteral("user pw");
        clickEntry(window, 1);
        clickEntry(window, 1);
        QCOMPARE(prompts.passwordPrompts.size(), 2);
        // The 14 rows are the 12 lines plus the empty line and the form feed, as in the "12 lines"
        // row.
        QCOMPARE(window.preview().rowCount(), 14);
        QCOMPARE(window.progress().caption(), QStringLiteral("Progress Bar"));
        QVERIFY(prompts.errorReports.isEmpty());
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("first");
        QTest::newRow("300 lines") << QStringList{QStringLiteral("long.pdf")} << 0 << 100
                                   << QStringLiteral("line number 1");
        QTest::newRow("image only")
            << QStringList{QStringLiteral("scan.pdf")} << 1 << 1
            << QStringLiteral("The file scan can not be read by this software - text unreadable. "
                              "Please view the file yourself to see if it is really a scanned "
                              "image of text and not proper PDF text.");
        QTest::newRow("protected")
            << QStringList{QStringLiteral("locked.pdf")} << 1 << 1
            << QStringLiteral("The file locked can not be read by this software - password "
                              "protected.");
        QTest::newRow("protected, password file")
            << QStringList{QStringLiteral("locked.pdf"), QStringLiteral("--password-file"),
                           QStringLiteral("right.pw")}
            << 0 << 14 << QStringLiteral("line number 1");
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(int, lines);
        QFETCH(QString, first);
        // The first entry is always the file, made a full path. With a password file, the flag and
        // its path are added after it.
        QStringList full{QStringLiteral("--preview"), path(arguments[0])};
        if (arguments.size() > 1)
            full << arguments[1] << path(arguments[2]);
        const CliOutcome o = runCliInProcess(full);
        QCOMPARE(o.status, status);
        QStringList printed = o.out.split(QLatin1Char('\n'));
        // The printed output ends with a newline, so splitting leaves an empty last entry. It is
        // checked and removed before counting the lines.
        QCOMPARE(printed.takeLast(), QString());
        QCOMPARE(printed.size(), lines);
        QCOMPARE(printed.first(), first);
    }

private:
    // Places a fixture name inside the test's temporary folder.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Holds every fixture file. It is removed along with the test object when the run ends.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
