// The window's Stop button ends a run at once and keeps the rows so far; the time limit names a
// file that took too long. Closing the window or a termination signal ends a run or a preview
// cleanly; a preview and a run go on side by side; a run keeps the options it started with.
#include "app/ui/mainwindow.h"
#include "base/settingsstore.h"
#include "base/terminationsignals.h"
#include "engine/extractionjob.h"
#include "engine/progressmodel.h"
#include "filelist/sourcefilelist.h"
#include "pdffixtures.h"
#include "results/resulttable.h"
#include "scriptedprompts.h"
#include "widgetlookup.h"
#include "windowwait.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

using namespace PdfFixtures;

// All tests share one temporary directory of sample PDFs and converter scripts made once in
// initTestCase, and each test builds its own window and prompts.
class TestStop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // a.pdf and b.pdf each hold one known line; slow.pdf and gated.pdf are copies of a.pdf, so
        // only their names make the scripts treat them differently.
        writeTextPdf(path(QStringLiteral("a.pdf")), QStringList{QStringLiteral("first file line")});
        QFile::copy(path(QStringLiteral("a.pdf")), path(QStringLiteral("slow.pdf")));
        writeTextPdf(path(QStringLiteral("b.pdf")), QStringList{QStringLiteral("third file line")});
        // The slow conversion becomes a sleep whose command line names this test process alone.
        m_marker = QStringLiteral("sleep %1").arg(3000000 + QCoreApplication::applicationPid());
        const QString converter = path(QStringLiteral("slow-converter"));
        // The script checks only its first argument for "slow"; exec runs the sleep in the
        // converter's own process, so ending that process ends the sleep, and every other call
        // goes on to pdftotext with unchanged arguments.
        writeFile(converter, "#!/bin/sh\ncase \"$1\" in *slow*) exec " + m_marker.toUtf8() +
                                 ";; esac\nexec pdftotext \"$@\"\n");
        // Owner read and execute are needed for the script to be run as a program.
        QFile::setPermissions(converter, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // The gated conversion waits until the test opens its gate, then converts.
        QFile::copy(path(QStringLiteral("a.pdf")), path(QStringLiteral("gated.pdf")));
        const QString gated = path(QStringLiteral("gated-converter"));
        // Here the whole argument string is matched, and the script polls for the gate file every
        // 0.02 seconds before handing over to pdftotext.
        writeFile(gated, "#!/bin/sh\ncase \"$*\" in *gated*) while [ ! -e \"" +
                             path(QStringLiteral("gate")).toUtf8() +
                             "\" ]; do sleep 0.02; done;; esac\nexec pdftotext \"$@\"\n");
        QFile::setPermissions(gated, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }

    // Each test starts from the same settings: pdftotext processes, nothing ticked.
    void init() {
        QSettings(QStringLiteral("Merrowind"), QStringLiteral("Tessaline")).clear();
        // Each test then points the converter at one of the scripts through useProgram.
        SettingsStore().save(SettingKeys::Converter, QStringLiteral("pdftotext"));
    }

    void stopEndsTheRunAndKeepsTheRows() {
        // Saved before the window is built, so the window starts with it; with 0 here the slow
        // conversion runs until Stop ends it.
        SettingsStore().saveNumber(SettingKeys::TimeLimit, 0);
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        QVERIFY(window.converterPaths().useProgram(path(QStringLiteral("slow-converter"))));
        window.sources().append({path(QStringLiteral("a.pdf")), path(QStringLiteral("slow.pdf")),
                                 path(QStringLiteral("b.pdf"))});
        QPushButton *stop = window.findChild<QPushButton *>(QStringLiteral("StopButton"));
        QVERIFY(stop);
        // Stop is disabled before any run has started.
        QVERIFY(!stop->isEnabled());
        bool clicked = false;
        // The click is made only once, when slow.pdf is being converted, and is posted with a zero
        // timer so it happens from the event loop after the change signal has returned.
        connect(&window.progress(), &ProgressModel::changed, this, [&] {
            if (!clicked && window.progress().caption() == QStringLiteral("Processing: slow.pdf")) {
                clicked = true;
                QTimer::singleShot(0, stop, [stop] {
                    QVERIFY(stop->isEnabled());
                    QTest::mouseClick(stop, Qt::LeftButton);
                });
            }
        });
        QVERIFY(clickAndWait(window, window.button(QStringLiteral("PushButton13"))));
        QVERIFY(clicked);
        // Only the first file's row survives: slow.pdf was stopped, b.pdf was never converted, and
        // the message is just "Stopped.".
        QCOMPARE(prompts.messages, QStringList{QStringLiteral("Stopped.")});
        QCOMPARE(window.results().count(), 1);
        QCOMPARE(window.results().row(0).first, QStringLiteral("first file line"));
        QVERIFY(!stop->isEnabled());
        QVERIFY(!window.isRunning());
        // pgrep exits with 1 when no process matches, so the sleep behind the stopped conversion
        // is gone.
        QCOMPARE(QProcess::execute(QStringLiteral("pgrep"), {QStringLiteral("-f"), m_marker}), 1);

        // The next run starts afresh.
        window.sources().removeAt(2);
        QVERIFY(clickAndWait(window, window.button(QStringLiteral("PushButton13"))));
        QCOMPARE(prompts.messages.last(), QStringLiteral("Done."));
        // Two rows rather than three show the earlier run's row was not carried over.
        QCOMPARE(window.results().count(), 2);
    }

    void aFileOverTheTimeLimitIsNamed() {
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        // A limit of 1 is set on the window's spin box, which slow.pdf overruns while b.pdf does
        // not.
        window.findChild<QSpinBox *>(QStringLiteral("TimeLimit"))->setValue(1);
        QVERIFY(window.converterPaths().useProgram(path(QStringLiteral("slow-converter"))));
        window.sources().append({path(QStringLiteral("slow.pdf")), path(QStringLiteral("b.pdf"))});
        QVERIFY(clickAndWait(window, window.button(QStringLiteral("PushButton13"))));
        // The run still ends with "Done.", followed by slow.pdf's full path and the reason, all
        // joined with "\r\n".
        QCOMPARE(prompts.messages,
                 QStringList{QStringLiteral("Done.\r\nThe following files could not be read:\r\n") +
                             path(QStringLiteral("slow.pdf")) +
                             QStringLiteral("  - conversion took too long and was stopped.")});
        // Only b.pdf yields a row.
        QCOMPARE(window.results().count(), 1);
        QCOMPARE(QProcess::execute(QStringLiteral("pgrep"), {QStringLiteral("-f"), m_marker}), 1);
    }

    void closingDuringARunEndsItQuietly() {
        SettingsStore().saveNumber(SettingKeys::TimeLimit, 0);
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        QVERIFY(window.converterPaths().useProgram(path(QStringLiteral("slow-converter"))));
        // The converter folder is read before the run so its removal can be checked once the
        // window has closed.
        const QString folder = window.converterPaths().folder();
        window.sources().append({path(QStringLiteral("a.pdf")), path(QStringLiteral("slow.pdf")),
                                 path(QStringLiteral("b.pdf"))});
        // Closes the window from the event loop once slow.pdf is being converted.
        closeWhenSlowIsConverted(window);
        QSignalSpy closed(&window, &MainWindow::closed);
        // click() only starts the run; the spy's wait below drives the event loop until the window
        // reports closed.
        window.button(QStringLiteral("PushButton13"))->click();
        QVERIFY(closed.wait(30000));
        QVERIFY(!window.isRunning());
        // Closing ends the run with no message at all, while the row already made from a.pdf is
        // kept.
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(window.results().count(), 1);
        QCOMPARE(QProcess::execute(QStringLiteral("pgrep"), {QStringLiteral("-f"), m_marker}), 1);
        // The folder must have been removed once the window closed.
        QVERIFY(!QFileInfo::exists(folder));
    }

    void closingDuringAPreviewEndsIt() {
        SettingsStore().saveNumber(SettingKeys::TimeLimit, 0);
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.converterPaths().useProgram(path(QStringLiteral("slow-converter"))));
        const QString folder = window.converterPaths().folder();
        window.sources().append(path(QStringLiteral("slow.pdf")));
        // Clicking the entry starts a preview of slow.pdf, which then blocks in the sleep.
        clickEntry(window, 0);
        QVERIFY(window.hasWork());
        QSignalSpy closed(&window, &MainWindow::closed);
        // Posted so the close happens inside the spy's wait, while the preview is still at work.
        QTimer::singleShot(0, &window, &QWidget::close);
        QVERIFY(closed.wait(30000));
        QVERIFY(!window.hasWork());
        QCOMPARE(QProcess::execute(QStringLiteral("pgrep"), {QStringLiteral("-f"), m_marker}), 1);
        QVERIFY(!QFileInfo::exists(folder));
    }

    void terminationSignalDuringARunEndsTheProgramCleanly() {
        SettingsStore().saveNumber(SettingKeys::TimeLimit, 0);
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        // The catcher is made before the run; its received() signal is connected to the window's
        // close.
        TerminationSignals termination;
        QVERIFY(termination.isCatching());
        connect(&termination, &TerminationSignals::received, &window, &QWidget::close);
        QVERIFY(window.converterPaths().useProgram(path(QStringLiteral("slow-converter"))));
        const QString folder = window.converterPaths().folder();
        window.sources().append({path(QStringLiteral("a.pdf")), path(QStringLiteral("slow.pdf"))});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool raised = false;
        connect(&window.progress(), &ProgressModel::changed, this, [&] {
            if (!raised && window.progress().caption() == QStringLiteral("Processing: slow.pdf")) {
                raised = true;
                // The signal is raised from a zero timer, so it arrives while exec below is
                // running the event loop.
                QTimer::singleShot(0, [] { ::raise(SIGTERM); });
            }
        });
        // A program that did not end would fail the test rather than hang it.
        QTimer::singleShot(60000, [] { QCoreApplication::exit(99); });
        window.button(QStringLiteral("PushButton13"))->click();
        // exec returns 0 when the application quits after its last window closes.
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(raised);
        QVERIFY(!window.isVisible());
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(QProcess::execute(QStringLiteral("pgrep"), {QStringLiteral("-f"), m_marker}), 1);
        QVERIFY(!QFileInfo::exists(folder));
    }

    // The signal's number is known as soon as the handler has run, before the event loop
    // delivers received(): a list read before the loop runs stops on it. Once the signals are
    // no longer caught, the handler that was there before is back, and a later catcher starts
    // afresh, with nothing of a signal its former one did not deliver.
    void theCaughtSignalIsKnownAtOnce_data() {
        // Each of the three termination signals is tried in turn.
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void theCaughtSignalIsKnownAtOnce() {
        QFETCH(int, signal);
        struct sigaction own = {};
        // A do-nothing handler of the test's own is installed first, so the test can check it is
        // put back when the catcher is gone.
        own.sa_handler = onOwnHandler;
        sigemptyset(&own.sa_mask);
        struct sigaction before = {};
        // before keeps whatever handler was installed earlier; it is restored near the end.
        QCOMPARE(::sigaction(signal, &own, &before), 0);
        {
            // In Interrupt mode the handler is installed without SA_RESTART.
            TerminationSignals termination(TerminationSignals::BlockingCalls::Interrupt);
            QVERIFY(termination.isCatching());
            QCOMPARE(TerminationSignals::caughtSignal(), 0);
            // A blocking call under way is interrupted rather than resumed.
            struct sigaction current = {};
            QCOMPARE(::sigaction(signal, nullptr, &current), 0);
            QCOMPARE(current.sa_flags & SA_RESTART, 0);
            QSignalSpy received(&termination, &TerminationSignals::received);
            QCOMPARE(::raise(signal), 0);
            // caughtSignal is set inside the handler itself, before any event is processed, so
            // received() has not fired yet.
            QCOMPARE(TerminationSignals::caughtSignal(), signal);
            QCOMPARE(received.count(), 0);
            // received() arrives only once the spy's wait runs the event loop.
            QVERIFY(received.wait(30000));
            QCOMPARE(received.count(), 1);
            // Not delivered to this one: the next one must not see it.
            QCOMPARE(::raise(signal), 0);
        }
        struct sigaction after = {};
        QCOMPARE(::sigaction(signal, nullptr, &after), 0);
        // After the catcher is destroyed, the test's own handler is installed again.
        QVERIFY(after.sa_handler == onOwnHandler);
        // Restores the handler that was there before the test.
        QCOMPARE(::sigaction(signal, &before, nullptr), 0);

        // A default-built catcher installs with SA_RESTART and must start with caughtSignal at 0,
        // though the last raise reached the earlier catcher undelivered.
        TerminationSignals next;
        QCOMPARE(TerminationSignals::caughtSignal(), 0);
        struct sigaction current = {};
        QCOMPARE(::sigaction(signal, nullptr, &current), 0);
        QCOMPARE(current.sa_flags & SA_RESTART, SA_RESTART);
        QSignalSpy received(&next, &TerminationSignals::received);
        // Running pending events shows the undelivered signal does not reach the new catcher
        // either.
        QCoreApplication::processEvents();
        QCOMPARE(received.count(), 0);
    }

    void aPreviewAndARunAtOnce() {
        SettingsStore().saveNumber(SettingKeys::TimeLimit, 0);
        // Jobs is saved as 1, and removing any old gate file makes the gated conversion block.
        SettingsStore().saveNumber(SettingKeys::Jobs, 1);
        QFile::remove(path(QStringLiteral("gate")));
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.converterPaths().useProgram(path(QStringLiteral("gated-converter"))));
        window.sources().append(path(QStringLiteral("gated.pdf")));
        // The preview waits at the gate; meanwhile "Files at once" changes and a run goes over
        // another file from start to end, with a service of its own.
        QSignalSpy previewed(&window, &MainWindow::previewFinished);
        clickEntry(window, 0);
        QVERIFY(window.hasWork());
        // Changed to 2 while the preview waits at the gate; the run must still complete.
        window.findChild<QSpinBox *>(QStringLiteral("Jobs"))->setValue(2);
        window.sources().clear();
        window.sources().append(path(QStringLiteral("b.pdf")));
        // The run converts b.pdf with the gated script, which lets it through because its
        // arguments do not contain "gated".
        QVERIFY(clickAndWait(window, window.button(QStringLiteral("PushButton13"))));
        QCOMPARE(prompts.messages, QStringList{QStringLiteral("Done.")});
        QCOMPARE(window.results().row(0).first, QStringLiteral("third file line"));
        // previewFinished has not fired, since the preview is still held at the gate.
        QCOMPARE(previewed.count(), 0);
        // The run's end left the preview's conversion alone: it shows the text.
        writeFile(path(QStringLiteral("gate")), "");
        QVERIFY(previewed.wait(30000));
        QCOMPARE(window.preview().stringList().first(), QStringLiteral("first file line"));
        // Removed again so a later gated conversion blocks too.
        QFile::remove(path(QStringLiteral("gate")));
    }

    void aRunKeepsTheOptionsItStartedWith() {
        SettingsStore().saveNumber(SettingKeys::TimeLimit, 0);
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        QVERIFY(window.converterPaths().useProgram(path(QStringLiteral("slow-converter"))));
        window.sources().append({path(QStringLiteral("a.pdf")), path(QStringLiteral("slow.pdf")),
                                 path(QStringLiteral("b.pdf"))});
        // The box starts unticked after the settings were cleared in init.
        QVERIFY(!child<QCheckBox>(window, ObjectNames::SourceColumnBox)->isChecked());
        bool toggled = false;
        connect(&window.progress(), &ProgressModel::changed, this, [&] {
            if (!toggled && window.progress().caption() == QStringLiteral("Processing: slow.pdf")) {
                toggled = true;
                // Ticked during the run, and the list changed: neither reaches this run.
                QTimer::singleShot(0, &window, [&window] {
                    child<QCheckBox>(window, ObjectNames::SourceColumnBox)->setChecked(true);
                    child<QCheckBox>(window, ObjectNames::KeepDuplicatesBox)->setChecked(true);
                    // removeAt counts from 1, so 3 drops b.pdf; stopRun then ends the run before
                    // slow.pdf finishes.
                    window.sources().removeAt(3);
                    window.stopRun();
                });
            }
        });
        QVERIFY(clickAndWait(window, window.button(QStringLiteral("PushButton13"))));
        QVERIFY(toggled);
        // The one-column layout and the empty second field show that the box ticked mid-run did
        // not reach this run.
        QCOMPARE(window.results().layout(), ResultTable::Layout::OneColumn);
        // b.pdf was never converted, so only a.pdf's row is there.
        QCOMPARE(window.results().count(), 1);
        QCOMPARE(window.results().row(0).first, QStringLiteral("first file line"));
        QCOMPARE(window.results().row(0).second, QString());
    }

    void commandsARunWouldRefuseAreDisabled() {
        SettingsStore().saveNumber(SettingKeys::TimeLimit, 0);
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        QVERIFY(window.converterPaths().useProgram(path(QStringLiteral("slow-converter"))));
        window.sources().append(path(QStringLiteral("slow.pdf")));
        // PushButton13 starts the run; all four buttons are checked while slow.pdf is being
        // converted.
        const QStringList runButtons{QStringLiteral("PushButton13"), QStringLiteral("PushButton2"),
                                     QStringLiteral("PushButton8"), QStringLiteral("PushButton7")};
        QStringList enabledDuringRun;
        connect(&window.progress(), &ProgressModel::changed, this, [&] {
            if (window.progress().caption() != QStringLiteral("Processing: slow.pdf") ||
                !enabledDuringRun.isEmpty())
                return;
            // The marker proves the check ran; any button found enabled during the run would
            // follow it.
            enabledDuringRun << QStringLiteral("checked");
            for (const QString &name : runButtons) {
                if (window.button(name)->isEnabled())
                    enabledDuringRun << name;
            }
            // Stopping is posted so it happens after the check, from the event loop.
            QTimer::singleShot(0, &window, &MainWindow::stopRun);
        });
        QVERIFY(clickAndWait(window, window.button(QStringLiteral("PushButton13"))));
        QCOMPARE(enabledDuringRun, QStringList{QStringLiteral("checked")});
        // After the run, each of the four buttons is enabled again.
        for (const QString &name : runButtons)
            QVERIFY2(window.button(name)->isEnabled(), qPrintable(name));
    }

private:
    // A handler that does nothing; its address lets the test recognise its own installation.
    static void onOwnHandler(int) {}
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Clicks a source entry, which starts its preview.
    static void clickEntry(MainWindow &window, int row) {
        // The click is aimed at the centre of the row's first cell, in viewport coordinates.
        QTableView *view = window.sourceView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
    }

    // Closes the window once the run has begun converting slow.pdf.
    void closeWhenSlowIsConverted(MainWindow &window) {
        // A shared pointer keeps the flag alive inside the lambda after this function has
        // returned.
        auto done = std::make_shared<bool>(false);
        connect(&window.progress(), &ProgressModel::changed, &window, [&window, done] {
            if (!*done && window.progress().caption() == QStringLiteral("Processing: slow.pdf")) {
                *done = true;
                // Posted so the close runs after the change signal returns, not inside it.
                QTimer::singleShot(0, &window, &QWidget::close);
            }
        });
    }

    // Holds the sample PDFs and scripts, and is removed with them when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    // The sleep command line given to the slow script and searched for with pgrep -f.
    QString m_marker;
};

// QTEST_MAIN creates the application and runs every private slot of TestStop in turn.
QTEST_MAIN(TestStop)
#include "tst_stop.moc"
