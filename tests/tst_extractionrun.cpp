// The run skeleton with "Extract All Lines": progress, classification, form feeds, duplicates,
// the final message and the error report's continuation.
#include "base/errorreport.h"
#include "conversion/conversionrequest.h"
#include "conversion/conversionservice.h"
#include "conversion/converterpaths.h"
#include "engine/extractionjob.h"
#include "engine/extractionmode.h"
#include "engine/progressmodel.h"
#include "engine/runcontrol.h"
#include "filelist/sourcefilelist.h"
#include "pdffixtures.h"
#include "results/resulttable.h"
#include "runharness.h"
#include "scriptedprompts.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace PdfFixtures;

// Qt Test cases that drive extraction runs in the all-lines mode and check the result rows, the
// progress model, the prompts and the RunReport that each run leaves. initTestCase writes the
// fixture files once into a temporary folder that every slot shares. Most slots build their own
// RunHarness, fill its source list, run it, and compare what it produced. A few slots drive
// RunControl or ExtractionJob directly to watch re-entry, the password signal and cancellation.
// The last slots check that a throwing step is reported while the later steps or files still run.
class TestExtractionRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every other slot; all later fixtures are read from here, and locked.pdf
    // must be written after a.pdf because it is built from that file's contents.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Kept for the slots that feed plain .txt files through the harness, so that their text
        // reaches the mode line by line as written.
        m_fake = writeCopyingConverter(m_dir.filePath(QStringLiteral("fake-converter")));
        writeTextPdf(path(QStringLiteral("a.pdf")),
                     QStringList{QStringLiteral("alpha line"), QStringLiteral("Shared Line")});
        writeTextPdf(path(QStringLiteral("b.pdf")),
                     QStringList{QStringLiteral("shared line"), QStringLiteral("Shared Line")});
        // locked.pdf holds a.pdf's two lines behind the passwords "user" and "owner", which is why
        // unlocking it later adds nothing new next to a.pdf.
        writeProtectedPdf(path(QStringLiteral("a.pdf")), path(QStringLiteral("locked.pdf")),
                          QStringLiteral("user"), QStringLiteral("owner"));
        writeImagePdf(path(QStringLiteral("scan.pdf")));
        // bad.pdf and empty.pdf are both expected to be classed as NotPdf in
        // failuresAreNamedAndTheRunGoesOn.
        writeFile(path(QStringLiteral("bad.pdf")), "not a PDF at all");
        writeFile(path(QStringLiteral("empty.pdf")), "");
    }

    // With no files, the run must not start at all, so the preset progress value of 40 and the
    // StartUp layout show that nothing was reset before the check.
    void emptyListChangesNothing() {
        RunHarness h;
        h.progress.setValue(40);
        const RunReport report = h.run();
        QVERIFY(!report.started);
        QCOMPARE(h.prompts.messages, QStringList{QStringLiteral("No files added.")});
        QCOMPARE(h.results.layout(), ResultTable::Layout::StartUp);
        QCOMPARE(h.progress.value(), 40);
    }

    void aRunInProgressIsNotEntered() {
        RunHarness h;
        h.sources.append(path(QStringLiteral("a.pdf")));
        // The two callbacks supply the settings and the converter at prepare time, so the current
        // source list is read only when a job is made.
        RunControl runs(
            {[&] { return RunSettings{h.sources.paths()}; }, [&] { return h.converter(); }},
            h.prompts, h.results, h.progress);
        QSignalSpy running(&runs, &RunControl::runningChanged);
        ExtractionJob *first = runs.prepare(std::make_unique<AllLinesMode>());
        QVERIFY(first);
        QVERIFY(runs.isRunning());
        // While the first job exists, a second prepare returns null instead of starting a parallel
        // run.
        QVERIFY(!runs.prepare(std::make_unique<AllLinesMode>()));
        QEventLoop loop;
        connect(first, &ExtractionJob::finished, &loop, &QEventLoop::quit);
        first->start();
        // start may finish before control returns, and then the quit has already fired; waiting on
        // the loop without this check would hang.
        if (!first->isFinished())
            loop.exec();
        QCOMPARE(h.prompts.messages, QStringList{QStringLiteral("Done.")});
        QCOMPARE(h.results.count(), 2);
        QVERIFY(!runs.isRunning());
        // runningChanged fires once when the run begins and once when it ends.
        QCOMPARE(running.size(), 2);
        QVERIFY(runs.prepare(std::make_unique<AllLinesMode>()));
    }

    // Three files are begun, so the value is set to 100*k/3 in integer steps before each caption:
    // 33, 66 and 100.
    void progressShowsFilesBegun() {
        RunHarness h;
        for (const QString &name :
             {QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("a.pdf")})
            h.sources.append(path(name));
        QList<int> begun;
        QStringList captions;
        QString lastCaption;
        connect(&h.progress, &ProgressModel::changed, this, [&] {
            // The value is set first, then the caption names the file begun.
            const QString caption = h.progress.caption();
            // A caption is counted only when it changes, so repeated change signals for the same
            // file record it once, together with the value set just before.
            if (caption != lastCaption && caption.startsWith(QStringLiteral("Processing: "))) {
                captions << caption;
                begun << h.progress.value();
            }
            lastCaption = caption;
        });
        h.prompts.onMessage = [&](const QString &) {
            // The bar is back at rest before the final message shows.
            QCOMPARE(h.progress.value(), 0);
            QCOMPARE(h.progress.caption(), QStringLiteral("Progress Bar"));
        };
        const RunReport report = h.run();
        QVERIFY(report.started);
        QCOMPARE(begun, (QList<int>{33, 66, 100}));
        QVERIFY(captions.first().startsWith(QStringLiteral("Processing: a.pdf")));
        QCOMPARE(h.prompts.messages, QStringList{QStringLiteral("Done.")});
        // The harness's busy state is turned on first and turned off last.
        QCOMPARE(h.busyCalls.first(), true);
        QCOMPARE(h.busyCalls.last(), false);
    }

    void formFeedsAndEmptyLines() {
        RunHarness h(m_fake);
        const QString text = path(QStringLiteral("pages.txt"));
        // Through the fake converter the lines are "first page", an empty line, three spaces,
        // "last of page one", then "page two starts" led by a form feed, and two lines that hold
        // only a form feed. The expected cells show that empty lines are dropped, a line of spaces
        // is kept, the leading form feed is stripped, and a line of only a form feed adds nothing.
        writeFile(text, "first page\n\n   \nlast of page one\n\fpage two starts\n\f\n\f");
        h.sources.append(text);
        h.run();
        QCOMPARE(h.firstCells(), (QStringList{QStringLiteral("first page"), QStringLiteral("   "),
                                              QStringLiteral("last of page one"),
                                              QStringLiteral("page two starts")}));
        QVERIFY(h.prompts.errorReports.isEmpty());
    }

    void duplicatesInOneColumn() {
        RunHarness h;
        h.sources.append({path(QStringLiteral("a.pdf")), path(QStringLiteral("b.pdf"))});
        h.run();
        // Case counts; the line shared by both files is kept once.
        QCOMPARE(h.firstCells(),
                 (QStringList{QStringLiteral("alpha line"), QStringLiteral("Shared Line"),
                              QStringLiteral("shared line")}));
        // The table is not cleared between runs, and the second run's lines match rows already
        // present, so the count stays at 3.
        h.run();
        QCOMPARE(h.results.count(), 3);

        h.keepDuplicates = true;
        // With duplicates kept, both files add all their lines: 3 existing rows + 2 + 2 = 7.
        h.run();
        QCOMPARE(h.results.count(), 7);
    }

    // With the source column, a line is a duplicate only together with its file. Here a.pdf gives
    // 2 rows, b.pdf gives 2 more although "Shared Line" repeats, and the second a.pdf repeats both
    // of its pairs, giving 4 rows.
    void duplicatesInTwoColumnsArePairs() {
        RunHarness h;
        h.sourceColumn = true;
        const QString a = path(QStringLiteral("a.pdf"));
        const QString b = path(QStringLiteral("b.pdf"));
        h.sources.append({a, b, a});
        h.run();
        QCOMPARE(h.results.columnCount(), 2);
        QCOMPARE(h.results.column(0).title, QStringLiteral("Source Filename"));
        QCOMPARE(h.results.column(1).title, QStringLiteral("Extraction Results"));
        QCOMPARE(h.results.count(), 4); // the second a.pdf adds nothing
        QCOMPARE(h.results.row(1).first, a);
        QCOMPARE(h.results.row(1).second, QStringLiteral("Shared Line"));
        QCOMPARE(h.results.row(3).first, b);
        QCOMPARE(h.results.row(3).second, QStringLiteral("Shared Line"));

        // Switching back to one column keeps the rows; their first cells are paths.
        h.sourceColumn = false;
        h.sources.clear();
        h.sources.append(b);
        // The old rows stay, with paths in their first cells, so b.pdf's two lines match none of
        // them: 4 + 2 = 6.
        h.run();
        QCOMPARE(h.results.columnCount(), 1);
        QCOMPARE(h.results.row(0).first, a);
        QCOMPARE(h.results.count(), 6);
    }

    void aPasswordForTheRemainingFilesOrAStop() {
        const QStringList files{path(QStringLiteral("locked.pdf")), path(QStringLiteral("a.pdf")),
                                path(QStringLiteral("locked.pdf"))};
        {
            // Chosen at the first prompt, the password serves the files after it unasked.
            RunHarness h;
            h.askPassword = true;
            h.sources.append(files);
            // The first flag makes this password serve the remaining files; the last flag would
            // end the run.
            h.prompts.runPasswordAnswers << PasswordAnswer{QStringLiteral("user"), true, false};
            const RunReport report = h.run();
            QCOMPARE(h.prompts.passwordPrompts.size(), 1);
            QVERIFY(report.failures.empty());
            // All three files hold the same two lines, so duplicates leave 2 rows.
            QCOMPARE(h.results.count(), 2);
        }
        {
            // "Stop the Run" at the second prompt ends the run there.
            RunHarness h;
            h.askPassword = true;
            h.sources.append(files);
            // The first answer unlocks locked.pdf for that file only, so a prompt comes again for
            // a.pdf, and that answer stops the run.
            h.prompts.runPasswordAnswers << PasswordAnswer{QStringLiteral("user"), false, false}
                                         << PasswordAnswer{QString(), false, true};
            const RunReport report = h.run();
            QCOMPARE(report.end, RunEnd::Stopped);
            QCOMPARE(h.prompts.passwordPrompts.size(), 2);
            QCOMPARE(h.prompts.messages, QStringList{QStringLiteral("Stopped.")});
            QCOMPARE(h.results.count(), 2); // the first file's lines
        }
    }

    // The job asks for each password with a signal and waits, converting nothing, until it is
    // answered; a stop while it waits ends the run once the answer comes.
    void passwordsAreAskedBySignal() {
        RunHarness h;
        const QStringList files{path(QStringLiteral("locked.pdf")), path(QStringLiteral("a.pdf"))};
        const auto makeJob = [&] {
            // The true in RunSettings turns on the per-file password prompt, which the job raises
            // through passwordWanted.
            return std::make_unique<ExtractionJob>(std::make_unique<AllLinesMode>(),
                                                   RunSettings{files, true}, h.converter(),
                                                   h.results, h.progress);
        };
        {
            auto job = makeJob();
            QSignalSpy asked(job.get(), &ExtractionJob::passwordWanted);
            QSignalSpy finished(job.get(), &ExtractionJob::finished);
            job->start();
            QVERIFY(asked.wait(10000));
            QCOMPARE(asked.last().at(0).toString(), files[0]);
            // Unanswered, the run holds.
            QCoreApplication::processEvents();
            QVERIFY(!job->isFinished());
            QCOMPARE(h.results.count(), 0);
            job->answerPassword(PasswordAnswer{QStringLiteral("user"), false, false});
            QVERIFY(asked.wait(10000));
            // The job also asks for a.pdf, which is not locked, so with this setting it asks
            // before every file.
            QCOMPARE(asked.last().at(0).toString(), files[1]);
            // A default answer carries no password and no flags, and a.pdf opens without one.
            job->answerPassword(PasswordAnswer{});
            QVERIFY(finished.wait(10000));
            QCOMPARE(job->report().message, QStringLiteral("Done."));
            QCOMPARE(h.results.count(), 2); // locked.pdf is a.pdf locked: duplicates dropped
        }
        {
            h.results.clear();
            auto job = makeJob();
            QSignalSpy asked(job.get(), &ExtractionJob::passwordWanted);
            QSignalSpy finished(job.get(), &ExtractionJob::finished);
            job->start();
            QVERIFY(asked.wait(10000));
            // Cancelling while the job waits does not end it; the stop takes effect only after the
            // pending answer arrives.
            job->cancel();
            QCoreApplication::processEvents();
            QVERIFY(!job->isFinished());
            job->answerPassword(PasswordAnswer{QStringLiteral("user"), false, false});
            // finished may already have been emitted during the earlier event processing, so the
            // spy's count is checked before waiting.
            QVERIFY(finished.size() == 1 || finished.wait(10000));
            QCOMPARE(job->report().end, RunEnd::Stopped);
            QCOMPARE(job->report().message, QStringLiteral("Stopped."));
            // The stop comes before a.pdf is reached, so no second prompt is made.
            QCOMPARE(asked.size(), 1);
        }
    }

    // Texts are matched away from the job's thread: a stop reaches a mode that is still reading,
    // and the rows it gave so far stay.
    void aStopReachesAReadingUnderWay() {
        // The mode emits the same row up to two million times and checks the stop flag before each
        // emit, so it can only end early through a stop.
        class Endless final : public ExtractionMode {
        public:
            QString location() const override { return QStringLiteral("in test "); }
            std::optional<ReadError> extract(const TextSource &, const Emit &emit,
                                             const StopFlag *stop) const override {
                const QString row = QStringLiteral("again");
                for (int i = 0; i < 2000000; ++i) {
                    if (stop && stop->load()) {
                        sawStop = true;
                        break;
                    }
                    emit(row, 1);
                }
                return std::nullopt;
            }
            // Atomic because extract runs off the job's thread while the test reads the flag, and
            // mutable because extract is const.
            mutable std::atomic<bool> sawStop{false};
        };
        RunHarness h;
        // Duplicates are kept so that each emitted "again" becomes a row and the count shows how
        // far the reading got.
        h.keepDuplicates = true;
        h.sources.append(path(QStringLiteral("a.pdf")));
        Endless mode;
        h.onStart = [&](ExtractionJob &job) {
            // The first inserted row cancels the job once; the single-shot connection keeps later
            // inserts from calling cancel again.
            connect(&h.results, &QAbstractItemModel::rowsInserted, &job, [&job] { job.cancel(); },
                    Qt::SingleShotConnection);
        };
        const RunReport report = h.run(mode);
        QCOMPARE(report.end, RunEnd::Stopped);
        QVERIFY(mode.sawStop);
        QVERIFY(h.results.count() > 0);
        // Rows were added before the stop but far fewer than the full loop would give, so the stop
        // reached the loop mid-reading.
        QVERIFY(h.results.count() < 2000000);
        QCOMPARE(h.prompts.messages, QStringList{QStringLiteral("Stopped.")});
    }

    void failuresAreNamedAndTheRunGoesOn() {
        RunHarness h;
        const QStringList files{
            path(QStringLiteral("a.pdf")),     path(QStringLiteral("locked.pdf")),
            path(QStringLiteral("scan.pdf")),  path(QStringLiteral("bad.pdf")),
            path(QStringLiteral("empty.pdf")), path(QStringLiteral("missing.pdf")),
            path(QStringLiteral("b.pdf"))};
        h.sources.append(files);
        const RunReport report = h.run();
        // Only a.pdf and b.pdf are read; their 4 lines hold 3 distinct ones: "alpha line", "Shared
        // Line" and "shared line".
        QCOMPARE(h.results.count(), 3);
        QCOMPARE(int(report.failures.size()), 5);
        // The message is "Done." followed by a header and then one CRLF-separated path-plus-reason
        // line for each failed file, in source order. locked.pdf is Protected because no password
        // is asked, scan.pdf is Unreadable, bad.pdf and empty.pdf are NotPdf, and missing.pdf is
        // Missing.
        const QString expected = QStringLiteral("Done.\r\nThe following files could not be read:") +
                                 QStringLiteral("\r\n") + files[1] + RunReasons::Protected +
                                 QStringLiteral("\r\n") + files[2] + RunReasons::Unreadable +
                                 QStringLiteral("\r\n") + files[3] + RunReasons::NotPdf +
                                 QStringLiteral("\r\n") + files[4] + RunReasons::NotPdf +
                                 QStringLiteral("\r\n") + files[5] + RunReasons::Missing;
        QCOMPARE(h.prompts.messages, QStringList{expected});
        QCOMPARE(report.message, expected);
        QVERIFY(h.prompts.errorReports.isEmpty());
        // No text file is left behind in the private folder.
        QCOMPARE(QDir(h.installation.folder()).entryList(QDir::Files), QStringList{});
    }

    // The user and owner passwords both open the file's 2 lines, a wrong one gives WrongPassword,
    // and a blank answer is treated like no password and gives Protected.
    void passwords_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("reason");
        QTest::newRow("user password") << QStringLiteral("user") << 2 << QString();
        QTest::newRow("owner password") << QStringLiteral("owner") << 2 << QString();
        QTest::newRow("wrong password")
            << QStringLiteral("guess") << 0 << RunReasons::WrongPassword;
        QTest::newRow("left blank") << QString() << 0 << RunReasons::Protected;
    }
    void passwords() {
        QFETCH(QString, answer);
        QFETCH(int, rows);
        QFETCH(QString, reason);
        RunHarness h;
        h.askPassword = true;
        h.sources.append(path(QStringLiteral("locked.pdf")));
        h.prompts.passwordAnswers << answer;
        const RunReport report = h.run();
        QCOMPARE(h.prompts.passwordPrompts.size(), 1);
        QCOMPARE(h.results.count(), rows);
        // An empty reason stands for "no failure", so each row's expectation can be compared with
        // one line.
        QCOMPARE(report.failures.empty() ? QString() : report.failures.front().reason, reason);
    }

    void unreadableTextStillAddsItsLine() {
        RunHarness h(m_fake);
        const QString text = path(QStringLiteral("four.txt"));
        // The file's text "abcd" is kept as a row even though the file is also listed as
        // Unreadable, so a reason can accompany partial output.
        writeFile(text, "abcd\n\f");
        h.sources.append(text);
        const RunReport report = h.run();
        QCOMPARE(h.firstCells(), QStringList{QStringLiteral("abcd")});
        QCOMPARE(report.failures.front().reason, RunReasons::Unreadable);
    }

    void errorReportsContinue() {
        ScriptedPrompts prompts;
        // A Procedure runs numbered steps. Each exception, StepError or std::exception, becomes
        // one error report made of the message, the location, the step number after "at line" and
        // a fixed closing line, and the remaining steps still run.
        Procedure procedure(prompts, ErrorReport::location(QStringLiteral("Form1"),
                                                           QStringLiteral("PushButton13_Click")));
        QStringList ran;
        procedure.step(1, [&] { throw StepError(QStringLiteral("Disk not ready")); });
        procedure.step(2, [&] { ran << QStringLiteral("two"); });
        procedure.step(3, [&] { throw std::runtime_error("Out of memory"); });
        procedure.step(4, [&] { ran << QStringLiteral("four"); });
        QCOMPARE(ran, (QStringList{QStringLiteral("two"), QStringLiteral("four")}));
        QCOMPARE(
            prompts.errorReports,
            (QStringList{
                QStringLiteral("Disk not ready\r\nin Korvane2021/08/31.Form1.PushButton13_Click "
                               "at line 1\r\rPlease email screenshot of this message to ") +
                    ErrorReport::supportAddress(),
                QStringLiteral("Out of memory\r\nin Korvane2021/08/31.Form1.PushButton13_Click "
                               "at line 3\r\rPlease email screenshot of this message to ") +
                    ErrorReport::supportAddress()}));
        QVERIFY(ErrorReport::supportAddress().endsWith(QStringLiteral("@tessaline.example.com")));
        // A third argument replaces the leading name that the two-argument form puts before the
        // form and routine names.
        QCOMPARE(ErrorReport::location(QStringLiteral("AddFolder"),
                                       QStringLiteral("GetSubDirectories2016"),
                                       QStringLiteral("BrannocTitle")),
                 QStringLiteral("in BrannocTitle2021/08/31.AddFolder.GetSubDirectories2016 "));
    }

    void aFailingStepDoesNotStopTheRun() {
        // A mode whose reading fails for one file: reported, the file named, and the next file
        // still runs.
        class FailingOnce final : public LineFilterMode {
        public:
            QString location() const override { return QStringLiteral("in test "); }
            void extractLines(QByteArrayView piece, LinePosition &position,
                              const Emit &emit) const override {
                // Files are read at the same time: the first file is told by its text.
                if (piece.startsWith("alpha line"))
                    throw StepError(QStringLiteral("Bad file name"));
                LineFilterMode::extractLines(piece, position, emit);
            }

        protected:
            // Every line is accepted, so only the throw for a.pdf's text keeps rows out.
            bool accepts(const QString &) const override { return true; }
        };
        RunHarness h;
        h.sources.append({path(QStringLiteral("a.pdf")), path(QStringLiteral("b.pdf"))});
        FailingOnce mode;
        h.run(mode);
        // The throw becomes exactly one report with the mode's location and a step number, and
        // a.pdf is then named with ReadError in the final message.
        QCOMPARE(h.prompts.errorReports.size(), 1);
        QVERIFY(h.prompts.errorReports[0].startsWith(
            QStringLiteral("Bad file name\r\nin test at line ")));
        QCOMPARE(h.results.count(), 2); // b.pdf's two lines
        QCOMPARE(h.prompts.messages,
                 QStringList{QStringLiteral("Done.\r\nThe following files could not be read:\r\n") +
                             path(QStringLiteral("a.pdf")) + RunReasons::ReadError});
        // Even after a step throws, no intermediate text file stays in the installation's private
        // folder.
        QCOMPARE(QDir(h.installation.folder()).entryList(QDir::Files), QStringList{});
    }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Lives as long as the test object, so the fixtures written in initTestCase stay available to
    // every slot.
    QTemporaryDir m_dir;
    QString m_fake;
};

// Creates the application object and runs the private slots in their declaration order,
// initTestCase first.
QTEST_MAIN(TestExtractionRun)
#include "tst_extractionrun.moc"
