// The file preview: the first 100 lines as the converter gives them, the message rows, the
// password prompt, the click on the source list and the command line's --preview.
#include "app/errorreport.h"
#include "app/ui/mainwindow.h"
#include "cliharness.h"
#include "engine/conversionjob.h"
#include "engine/converterinstallation.h"
#include "engine/converterrunner.h"
#include "engine/progressmodel.h"
#include "filelist/sourcefilelist.h"
#include "pdffixtures.h"
#include "results/preview.h"
#include "scriptedprompts.h"

#include <QCheckBox>
#include <QDir>
#include <QStringListModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace PdfFixtures;

namespace {

QStringList numberedLines(int first, int last) {
    QStringList lines;
    for (int i = first; i <= last; ++i)
        lines << QStringLiteral("line number %1").arg(i);
    return lines;
}

// Stands in for the converter: records how it was started and shows the first "Please wait.. "
// caption on the bar it was given, as a conversion of more than five seconds would.
class SlowRunner final : public ConverterRunner {
public:
    explicit SlowRunner(const ProgressModel &shown) : m_shown(shown) {}

    QStringList arguments;
    QString caption = QStringLiteral("<not run>");
    int value = -1;
    int fileCount = -1;
    QString captionWhileWaiting;

    int runAndWait(const QString &, const QStringList &args, ProgressModel *bar,
                   const QString &startCaption, int startValue, int files) override {
        arguments = args;
        caption = startCaption;
        value = startValue;
        fileCount = files;
        if (bar) {
            bar->setCaption(*progressAtPoll(60, startCaption, startValue, files).caption);
            captionWhileWaiting = m_shown.caption();
            bar->setCaption(startCaption.isEmpty() ? ProgressModel::restingCaption()
                                                   : startCaption);
        }
        return 0;
    }
    void cancel() override {}

private:
    const ProgressModel &m_shown;
};

void clickEntry(QTableView *view, int row) {
    const QModelIndex index = view->model()->index(row, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

} // namespace

class TestPreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // 300 lines on six pages of 50.
        std::vector<QStringList> pages;
        for (int page = 0; page < 6; ++page)
            pages.push_back(numberedLines(page * 50 + 1, page * 50 + 50));
        writeTextPdf(path(QStringLiteral("long.pdf")), pages);
        writeTextPdf(path(QStringLiteral("short.pdf")), numberedLines(1, 12));
        writeProtectedPdf(path(QStringLiteral("short.pdf")), path(QStringLiteral("locked.pdf")),
                          QStringLiteral("user pw"), QStringLiteral("owner pw"));
        writeImagePdf(path(QStringLiteral("scan.pdf")));
        writeFile(path(QStringLiteral("junk.pdf")), "not a PDF at all");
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
        QTest::newRow("12 lines") << "short.pdf" << false << QString()
                                  << int(TextOutcome::TextReadable)
                                  << twelve + QStringList{QString(), QStringLiteral("\f")};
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
                   "The file junk can not be read by this software - password protected.")};
    }
    void previews() {
        QFETCH(QString, file);
        QFETCH(bool, askPassword);
        QFETCH(QString, password);
        QFETCH(int, outcome);
        QFETCH(QStringList, rows);
        ConverterInstallation installation;
        QVERIFY(installation.install());
        ProcessRunner runner;
        ConversionJob job(installation, runner);
        ScriptedPrompts prompts;
        prompts.passwordAnswers << password;
        Procedure command(prompts, QStringLiteral("test "));
        ProgressModel bar;

        const FilePreview preview = previewPdf(command, job, path(file), askPassword, &bar);
        QCOMPARE(int(preview.outcome), outcome);
        QCOMPARE(preview.rows, rows);
        QCOMPARE(prompts.passwordPrompts.size(), askPassword ? 1 : 0);
        QVERIFY(prompts.errorReports.isEmpty());
        QCOMPARE(bar.caption(), QStringLiteral("Progress Bar"));
        // No text file is left behind, in the converter's folder or beside the PDF.
        QCOMPARE(QDir(installation.folder()).entryList(QDir::Files).size(), 1);
        QVERIFY(!QFile::exists(textPathFor(path(file))));
    }

    void firstHundredLinesWithFormFeeds() {
        ConverterInstallation installation;
        QVERIFY(installation.install());
        ProcessRunner runner;
        ConversionJob job(installation, runner);
        ScriptedPrompts prompts;
        Procedure command(prompts, QStringLiteral("test "));
        const FilePreview preview =
            previewPdf(command, job, path(QStringLiteral("long.pdf")), false, nullptr);
        QCOMPARE(preview.rows.size(), 100);
        // The converter ends each page with an empty line and a form feed, which stays at the
        // start of the next page's first line.
        QStringList expected =
            numberedLines(1, 50) + QStringList{QString()} + numberedLines(51, 99);
        expected[51].prepend(QLatin1Char('\f'));
        QCOMPARE(preview.rows, expected);
    }

    void waitingFeedback() {
        ConverterInstallation installation;
        QVERIFY(installation.install());
        ProgressModel bar;
        bar.setValue(37);
        SlowRunner runner(bar);
        ConversionJob job(installation, runner);
        ScriptedPrompts prompts;
        Procedure command(prompts, QStringLiteral("test "));
        const FilePreview preview =
            previewPdf(command, job, path(QStringLiteral("short.pdf")), false, &bar);
        // Started from an empty caption, value 0 and no file count, whatever the bar showed.
        QCOMPARE(runner.caption, QString());
        QCOMPARE(runner.value, 0);
        QCOMPARE(runner.fileCount, 0);
        QCOMPARE(runner.captionWhileWaiting, QStringLiteral("Please wait.. 10"));
        QCOMPARE(bar.caption(), QStringLiteral("Progress Bar"));
        QVERIFY(runner.arguments.join(QLatin1Char(' ')).startsWith(QStringLiteral("-f 1 -l 100 ")));
        QCOMPARE(int(preview.outcome), int(TextOutcome::TextMissing));
    }

    void clickOnSourceList() {
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableView *view = window.sourceView();
        // The option is restored from the settings an earlier run may have left.
        window.check1()->setChecked(false);

        // A click on the empty list changes nothing.
        window.preview().setStringList({QStringLiteral("earlier")});
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(window.preview().stringList(), QStringList{QStringLiteral("earlier")});

        window.sources().append(
            QStringList{path(QStringLiteral("long.pdf")), path(QStringLiteral("locked.pdf"))});
        clickEntry(view, 0);
        QCOMPARE(window.preview().rowCount(), 100);
        QCOMPARE(window.preview().stringList().first(), QStringLiteral("line number 1"));
        QVERIFY(!window.isBusy());

        clickEntry(view, 1);
        QCOMPARE(window.preview().stringList(),
                 QStringList{QStringLiteral(
                     "The file locked can not be read by this software - password protected.")});
        QVERIFY(prompts.passwordPrompts.isEmpty());

        // With the password option every click asks again, also for the same file.
        window.check1()->setChecked(true);
        prompts.passwordAnswers << QStringLiteral("user pw") << QStringLiteral("user pw");
        clickEntry(view, 1);
        clickEntry(view, 1);
        QCOMPARE(prompts.passwordPrompts.size(), 2);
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
        QStringList full{QStringLiteral("--preview"), path(arguments[0])};
        if (arguments.size() > 1)
            full << arguments[1] << path(arguments[2]);
        const CliOutcome o = runCliInProcess(full);
        QCOMPARE(o.status, status);
        QStringList printed = o.out.split(QLatin1Char('\n'));
        QCOMPARE(printed.takeLast(), QString());
        QCOMPARE(printed.size(), lines);
        QCOMPARE(printed.first(), first);
    }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
