// What gives way around the parsing: a worker past its memory limit, a text that cannot be
// written, output that cannot be written, termination signals, paths that look like URLs and
// over-long passwords. Each is named for what it is, and nothing is lost without a word.
#include "conversion/conversionrequest.h"
#include "conversion/processpool.h"
#include "conversion/textcache.h"
#include "conversion/workerpool.h"
#include "engine/extractionjob.h"
#include "filesizelimit.h"
#include "pdffixtures.h"
#include "runharness.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

using namespace PdfFixtures;

namespace {

// One conversion through a worker of its own: how it ended (NotStarted when no worker runs,
// Cancelled when it did not end in time).
ConversionFailure workerAnswer(const ConversionRequest &request, const QString &textPath,
                               int memoryLimit = 0) {
    // A pool of its own per call, so a memory limit set here reaches no other test; the default of
    // 0 is what the tests pass when they want no limit.
    WorkerPool workers(QStringLiteral(TESSALINE_CONVERT), 1);
    workers.setMemoryLimit(memoryLimit);
    // A worker program that cannot start gives NotStarted at once instead of a 60 s wait.
    if (!workers.canStart())
        return ConversionFailure::NotStarted;
    // The spy is attached before start, so a finished signal sent during start is still recorded,
    // and the isEmpty check below then skips the wait.
    QSignalSpy done(&workers, &ConversionService::finished);
    const quint64 ticket = workers.start(request, textPath);
    if (done.isEmpty() && !done.wait(60000))
        return ConversionFailure::Cancelled;
    // take hands back the ticket's result; no result at all counts as Cancelled, like a timeout.
    return workers.take(ticket).value_or(ConversionFailure::Cancelled);
}

} // namespace

// Shares m_dir, the folder holding the fixtures written in initTestCase, and m_marker, the sleep
// command the scripted converters run so pgrep can tell whether they still live.
class TestLimits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Each of a.pdf and b.pdf holds one known line, which the tests look for in the output.
        writeTextPdf(path(QStringLiteral("a.pdf")), QStringList{QStringLiteral("first file line")});
        writeTextPdf(path(QStringLiteral("b.pdf")),
                     QStringList{QStringLiteral("second file line")});
        // slow.pdf has a.pdf's content; only its name differs, and the name is what the script
        // below matches.
        QFile::copy(path(QStringLiteral("a.pdf")), path(QStringLiteral("slow.pdf")));
        // The slow conversion becomes a sleep whose command line names this test process alone.
        m_marker = QStringLiteral("sleep %1").arg(4000000 + QCoreApplication::applicationPid());
        // The marker is 4000000 plus this process's id, so pid 1234 gives "sleep 4001234", seconds
        // far beyond any wait here; the script execs it when any argument holds "slow", so the
        // sleep takes over the converter's process, and passes any other file to pdftotext
        // unchanged.
        writeFile(path(QStringLiteral("slow-converter")),
                  "#!/bin/sh\ncase \"$*\" in *slow*) exec " + m_marker.toUtf8() +
                      ";; esac\nexec pdftotext \"$@\"\n");
        // Owner read and execute only; without execute the script could not be run as a converter.
        QFile::setPermissions(path(QStringLiteral("slow-converter")),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }

    void aWorkerPastItsMemoryLimitNamesTheFile() {
#ifdef TESSALINE_ADDRESS_SANITIZER
        QSKIP("AddressSanitizer needs more address space than any limit leaves");
#endif
        // 200 MB of text from a few hundred KB of PDF; the worker may use 128 MB.
        writeMemoryBombPdf(path(QStringLiteral("bomb.pdf")), 200 * 1024 * 1024);
        // With a limit of 128 the bomb must fail as OutOfMemory and leave no partial text file
        // behind.
        QCOMPARE(workerAnswer(ConversionRequest(path(QStringLiteral("bomb.pdf"))),
                              path(QStringLiteral("bomb.txt")), 128),
                 ConversionFailure::OutOfMemory);
        QVERIFY(!QFile::exists(path(QStringLiteral("bomb.txt"))));
        // Without the limit the same file converts.
        QCOMPARE(workerAnswer(ConversionRequest(path(QStringLiteral("bomb.pdf"))),
                              path(QStringLiteral("bomb.txt"))),
                 ConversionFailure::None);
        // Removes the large text the unlimited conversion wrote.
        QFile::remove(path(QStringLiteral("bomb.txt")));

        // Then through a whole run: the bomb fails with its own reason, and a.pdf, queued after
        // it, still converts.
        RunHarness h;
        auto workers = std::make_shared<WorkerPool>(QStringLiteral(TESSALINE_CONVERT), 1);
        workers->setMemoryLimit(128);
        QVERIFY(workers->canStart());
        h.service = workers;
        h.sources.append({path(QStringLiteral("bomb.pdf")), path(QStringLiteral("a.pdf"))});
        // The pool is limited to 128 as above, and canStart was checked so the failure is the
        // limit and not a missing worker.
        const RunReport report = h.run();
        QCOMPARE(int(report.failures.size()), 1);
        QCOMPARE(report.failures[0].reason, RunReasons::OutOfMemory);
        // A fresh worker takes the next file.
        QCOMPARE(h.firstCells(), QStringList{QStringLiteral("first file line")});
    }

    void aTextThatCannotBeWrittenWholeIsNeverRead_data() {
        // Three text paths that cannot take a whole text: /dev/full fails every write, "-" is used
        // as a path, and the folder of the third does not exist.
        QTest::addColumn<QString>("textPath");
        QTest::newRow("full disk") << QStringLiteral("/dev/full");
        QTest::newRow("the answer channel") << QStringLiteral("-");
        QTest::newRow("no such folder") << QStringLiteral("/nonexistent/x.txt");
    }
    void aTextThatCannotBeWrittenWholeIsNeverRead() {
        QFETCH(QString, textPath);
        // Each path must end as TextNotWritten.
        QCOMPARE(workerAnswer(ConversionRequest(path(QStringLiteral("a.pdf"))), textPath),
                 ConversionFailure::TextNotWritten);
        // The reason shown to the user for that failure is fixed text, with two leading spaces and
        // a question about the disk.
        QCOMPARE(RunReasons::forFailure(ConversionFailure::TextNotWritten, false),
                 QStringLiteral("  - the converted text could not be written (is the disk "
                                "full?)."));
    }

    void aFullDiskUnderPdftotextProcessesNamesTheFile() {
        // pdftotext writes to a pipe and this program to the file, so a full disk is seen.
        std::vector<QStringList> pages(10);
        for (int i = 0; i < 400; ++i)
            pages[size_t(i / 40)] << QStringLiteral("a line of text number %1").arg(i);
        writeTextPdf(path(QStringLiteral("long.pdf")), pages);
        // A harness on the system pdftotext rather than workers.
        RunHarness h(ConverterPaths::systemConverter());
        h.sources.append({path(QStringLiteral("long.pdf")), path(QStringLiteral("a.pdf"))});
        RunReport report;
        {
            // The limit holds only inside this block, for the run alone; the long text fails to be
            // written while a.pdf's short text is written.
            const FileSizeLimit limit(4096);
            report = h.run();
        }
        QCOMPARE(int(report.failures.size()), 1);
        QCOMPARE(report.failures[0].reason, RunReasons::TextNotWritten);
        QCOMPARE(h.firstCells(), QStringList{QStringLiteral("first file line")});
        // The installation folder holds no files after the run, so nothing of the failed text
        // stayed there.
        QCOMPARE(QDir(h.installation.folder()).entryList(QDir::Files), QStringList{});
    }

    void pathsAreFileNamesNotUrls_data() {
        QTest::addColumn<QString>("converter");
        QTest::newRow("workers") << QStringLiteral("workers");
        QTest::newRow("pdftotext") << QStringLiteral("pdftotext");
    }
    void pathsAreFileNamesNotUrls() {
        QFETCH(QString, converter);
        // "file://tmp/a.pdf" names a file below a folder "file:", not ./tmp/a.pdf.
        QDir(m_dir.path()).mkpath(QStringLiteral("tmp"));
        // tmp/a.pdf exists beneath the working folder, so a missing-file report proves the
        // argument was not taken as ./tmp/a.pdf.
        QFile::copy(path(QStringLiteral("a.pdf")), path(QStringLiteral("tmp/a.pdf")));
        QProcess cli;
        cli.setWorkingDirectory(m_dir.path());
        cli.start(QStringLiteral(TESSALINE_CLI),
                  {QStringLiteral("--converter"), converter, QStringLiteral("file://tmp/a.pdf"),
                   QStringLiteral("fd://0")});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.readAllStandardOutput(), QByteArray());
        const QByteArray err = cli.readAllStandardError();
        QVERIFY2(err.contains("file://tmp/a.pdf  - the file is missing."), err.constData());
        QVERIFY2(err.contains("fd://0  - the file is missing."), err.constData());
        QCOMPARE(cli.exitCode(), 1);

        // Once there is such a file, both converters read it.
        QDir(m_dir.path()).mkpath(QStringLiteral("file:/tmp"));
        QFile::copy(path(QStringLiteral("b.pdf")), path(QStringLiteral("file:/tmp/a.pdf")));
        cli.start(QStringLiteral(TESSALINE_CLI),
                  {QStringLiteral("--converter"), converter, QStringLiteral("file://tmp/a.pdf")});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.readAllStandardOutput(), QByteArray("second file line\n"));
        QCOMPARE(cli.exitCode(), 0);
        // Removes the "file:" folder so the next data row starts without it.
        QDir(path(QStringLiteral("file:"))).removeRecursively();
    }

    void passwordsAreCutAsTheFormatReadsThem_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("cut");
        const QString long127 = QString(127, QLatin1Char('x'));
        QTest::newRow("short") << QStringLiteral("secret") << QStringLiteral("secret");
        // 127 bytes, the most allowed, stay whole.
        QTest::newRow("127 bytes") << long127 << long127;
        // 1000 bytes are cut to the first 127.
        QTest::newRow("1000 bytes")
            << QString(1000, QLatin1Char('y')) << QString(127, QLatin1Char('y'));
        // 126 ASCII bytes and a two-byte letter would make 128: the letter goes whole.
        QTest::newRow("no letter cut in two")
            << QString(126, QLatin1Char('z')) + QStringLiteral("é")
            << QString(126, QLatin1Char('z'));
    }
    // formatPassword must give the expected cut, and its UTF-8 form never exceeds 127 bytes,
    // checked for every row.
    void passwordsAreCutAsTheFormatReadsThem() {
        QFETCH(QString, password);
        QFETCH(QString, cut);
        QCOMPARE(formatPassword(password), cut);
        QVERIFY(formatPassword(password).toUtf8().size() <= 127);
    }

    void aLongPasswordReachesTheConverterCut() {
        // The worker cuts too, so an AES-256 file's password check never sees more.
        writeProtectedPdf(path(QStringLiteral("a.pdf")), path(QStringLiteral("aes.pdf")),
                          QString(127, QLatin1Char('k')), QStringLiteral("owner"));
        // The file was protected with 127 k's and the request carries 1000, so the password only
        // matches if the worker cuts it to the same 127.
        QCOMPARE(workerAnswer(ConversionRequest(path(QStringLiteral("aes.pdf")),
                                                QString(1000, QLatin1Char('k'))),
                              path(QStringLiteral("aes.txt"))),
                 ConversionFailure::None);
        QFile::remove(path(QStringLiteral("aes.txt")));
    }

    void unwritableOutputIsNamedInTheStatus_data() {
        // One row per output form of the command line: rows by default, then preview, list and
        // JSON.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("rows") << QStringList{};
        QTest::newRow("preview") << QStringList{QStringLiteral("--preview")};
        QTest::newRow("list") << QStringList{QStringLiteral("--list")};
        QTest::newRow("json") << QStringList{QStringLiteral("--json")};
    }
    void unwritableOutputIsNamedInTheStatus() {
        QFETCH(QStringList, arguments);
        QProcess cli;
        // Standard output goes to /dev/full, where every write fails; each form must end with
        // status 3 and say so on standard error.
        cli.setStandardOutputFile(QStringLiteral("/dev/full"));
        cli.start(QStringLiteral(TESSALINE_CLI), arguments << path(QStringLiteral("a.pdf")));
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 3);
        QVERIFY(cli.readAllStandardError().contains("could not all be written to standard output"));
    }

    void terminationSignalsStopTheCommandLine_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void terminationSignalsStopTheCommandLine() {
        QFETCH(int, signal);
        // TMPDIR points at a private temporary folder, so the check below can show the command
        // line left nothing there.
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        // An export that is there already stays as it was.
        const QString saved = path(QStringLiteral("saved.txt"));
        writeFile(saved, "the user's own file\n");
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temp.path());
        cli.setProcessEnvironment(environment);
        // The files come in the order a, slow, b with one job, so the signal arrives while
        // slow.pdf's sleep runs and only a.pdf's line is expected on output.
        cli.start(QStringLiteral(TESSALINE_CLI),
                  {QStringLiteral("--converter"), QStringLiteral("pdftotext"),
                   QStringLiteral("--converter-program"), path(QStringLiteral("slow-converter")),
                   QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--save-spaced"),
                   saved, path(QStringLiteral("a.pdf")), path(QStringLiteral("slow.pdf")),
                   path(QStringLiteral("b.pdf"))});
        QVERIFY(cli.waitForStarted());
        // The slow conversion is under way once its sleep runs.
        QTRY_COMPARE_WITH_TIMEOUT(
            QProcess::execute(QStringLiteral("pgrep"), {QStringLiteral("-f"), m_marker}), 0, 30000);
        // pgrep exits 0 once the marker is found, within 30 s; only then is the signal sent.
        QCOMPARE(::kill(pid_t(cli.processId()), signal), 0);
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        // A normal exit whose status is 128 plus the signal, e.g. 143 for SIGTERM, 129 for SIGHUP
        // and 130 for SIGINT.
        QCOMPARE(cli.exitCode(), 128 + signal);
        QCOMPARE(cli.readAllStandardOutput(), QByteArray("first file line\n"));
        QVERIFY(cli.readAllStandardError().contains("left as it was"));
        // pgrep exits 1 when nothing matches: the slow converter's sleep was ended as well.
        QCOMPARE(QProcess::execute(QStringLiteral("pgrep"), {QStringLiteral("-f"), m_marker}), 1);
        QCOMPARE(QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{});
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the user's own file\n"));
    }

    void convertersDieWithTheirParent() {
        QProcess cli;
        cli.start(QStringLiteral(TESSALINE_CLI),
                  {QStringLiteral("--converter"), QStringLiteral("pdftotext"),
                   QStringLiteral("--converter-program"), path(QStringLiteral("slow-converter")),
                   path(QStringLiteral("slow.pdf"))});
        QVERIFY(cli.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(
            QProcess::execute(QStringLiteral("pgrep"), {QStringLiteral("-f"), m_marker}), 0, 30000);
        // Killed outright, the parent cannot end its converters: they end with it.
        cli.kill();
        QVERIFY(cli.waitForFinished(30000));
        // The sleep must vanish within 30 s even though the killed parent ran no clean-up.
        QTRY_COMPARE_WITH_TIMEOUT(
            QProcess::execute(QStringLiteral("pgrep"), {QStringLiteral("-f"), m_marker}), 1, 30000);
    }

    void aWorkerThatCannotRunIsNoWorker() {
        // Executable, but not a program this machine can run: pdftotext processes do the work.
        writeFile(path(QStringLiteral("not-a-program")), "\x7f"
                                                         "ELF garbage");
        QFile::setPermissions(path(QStringLiteral("not-a-program")),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // The file that cannot run is refused, and the real worker program is accepted.
        QVERIFY(!WorkerPool(path(QStringLiteral("not-a-program")), 1).canStart());
        QVERIFY(WorkerPool(QStringLiteral(TESSALINE_CONVERT), 1).canStart());
    }

    void stoppingStartsNoConverterForQueuedFiles() {
        // Every conversion start is counted; each sleeps until stopped.
        const QString counter = path(QStringLiteral("starts"));
        // Clears the count from any earlier run.
        QFile::remove(counter);
        const QString converter = path(QStringLiteral("counting-sleeper"));
        // Each start appends a line to the counter file and then becomes the marker sleep.
        writeFile(converter, "#!/bin/sh\necho x >> \"" + counter.toUtf8() + "\"\nexec " +
                                 m_marker.toUtf8() + "\n");
        QFile::setPermissions(converter, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        RunHarness h(converter);
        h.service = std::make_shared<ProcessPool>(converter, 2);
        // Ten copies of a.pdf are queued, yet only two may ever start.
        for (int i = 0; i < 10; ++i)
            h.sources.append(path(QStringLiteral("a.pdf")));
        // Counts the lines in the counter file, one per start; a missing file counts as 0.
        const auto started = [&counter] {
            QFile starts(counter);
            return starts.open(QIODevice::ReadOnly) ? int(starts.readAll().count('\n')) : 0;
        };
        // On fileBegun the job queues a zero-delay timer that waits until two starts are counted
        // and then cancels the job.
        h.onStart = [&](ExtractionJob &job) {
            // Once both converters run, stop.
            QObject::connect(&job, &ExtractionJob::fileBegun, &job, [&] {
                // The timer moves the wait out of the signal's own call; the QTRY wait processes
                // events, so the second converter can start meanwhile.
                QTimer::singleShot(0, &job, [&] {
                    QTRY_COMPARE_WITH_TIMEOUT(started(), 2, 30000);
                    job.cancel();
                });
            });
        };
        // The run ends as Stopped, the count stays at 2 so no queued file got a converter, and no
        // marker sleep survives.
        QCOMPARE(h.run().end, RunEnd::Stopped);
        QCOMPARE(started(), 2);
        QCOMPARE(QProcess::execute(QStringLiteral("pgrep"), {QStringLiteral("-f"), m_marker}), 1);
    }

    void workersStartOnlyForFilesThatNeedConverting() {
        RunHarness h;
        TextCache cache;
        h.cache = &cache;
        h.sources.append({path(QStringLiteral("a.pdf")), path(QStringLiteral("b.pdf"))});
        // The first run fills the cache with both texts.
        h.run();
        // The texts are at hand now: a second run over them starts no worker.
        auto workers = std::make_shared<WorkerPool>(QStringLiteral(TESSALINE_CONVERT), 4);
        QVERIFY(workers->canStart());
        // The new pool has no live worker before any run uses it.
        QCOMPARE(workers->liveWorkers(), 0);
        h.service = workers;
        // keepDuplicates lets the same two files count again; results must total 4 with no worker
        // started.
        h.keepDuplicates = true;
        h.run();
        QCOMPARE(h.results.count(), 4);
        QCOMPARE(workers->liveWorkers(), 0);
        // One file to convert starts one worker, however many may run.
        h.sources.append(path(QStringLiteral("slow.pdf")));
        // slow.pdf is not cached, so it alone needs converting, and exactly one worker goes live
        // although the pool was made with 4.
        h.run();
        QCOMPARE(workers->liveWorkers(), 1);
    }

    void aScanNamesWhatItLeavesOut() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeTextPdf(dir.filePath(QStringLiteral("good.pdf")), QStringList{QStringLiteral("x")});
        // A hard link to good.pdf whose name holds the byte 0xff, which is not valid UTF-8, so no
        // second PDF has to be written.
        const QByteArray odd = QFile::encodeName(dir.path()) + "/odd\xff.pdf";
        QVERIFY(::link(QFile::encodeName(dir.filePath(QStringLiteral("good.pdf"))).constData(),
                       odd.constData()) == 0);
        QProcess cli;
        cli.start(QStringLiteral(TESSALINE_CLI),
                  {QStringLiteral("--scan"), dir.path(), QStringLiteral("--list")});
        QVERIFY(cli.waitForFinished(60000));
        // Only good.pdf is listed; the odd name appears on standard error with the byte written as
        // \xff.
        QCOMPARE(cli.readAllStandardOutput(),
                 QFile::encodeName(dir.filePath(QStringLiteral("good.pdf"))) + "\n");
        QVERIFY(cli.readAllStandardError().contains("left out " + QFile::encodeName(dir.path()) +
                                                    "/odd\\xff.pdf"));
        // The list is incomplete, and the status says so.
        QCOMPARE(cli.exitCode(), 1);
        ::unlink(odd.constData());
    }

    void theDiskCacheIsPrivateAndChecked() {
        const QString file = path(QStringLiteral("a.pdf"));
        const ConversionRequest request(file);
        const QString folder = path(QStringLiteral("cache"));
        TextCache cache;
        QVERIFY(cache.setDiskFolder(folder));
        // 0x0077 covers Qt's group and other permission bits, so the folder must grant them
        // nothing.
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
        cache.store(request, "the text");
        cache.waitForDisk();
        const QStringList entries = QDir(folder).entryList(QDir::Files);
        QCOMPARE(entries.size(), 1);
        const QString entry = QDir(folder).filePath(entries.first());
        // The same holds for the stored entry.
        QCOMPARE(QFileInfo(entry).permissions() & 0x0077, QFileDevice::Permissions());

        // What is planted under an entry's name is not read: a pipe would hold the run, a link
        // could point anywhere.
        QFile::remove(entry);
        // A named pipe in the entry's place; opening it for reading would block until a writer
        // came.
        QVERIFY(::mkfifo(QFile::encodeName(entry).constData(), 0600) == 0);
        // A new cache object, so the lookup can only come from the folder.
        TextCache fresh;
        QVERIFY(fresh.setDiskFolder(folder));
        QVERIFY(!fresh.find(request));
        QFile::remove(entry);
        writeFile(path(QStringLiteral("elsewhere.txt")), "planted text");
        // A symbolic link to a file elsewhere, in the entry's place, must not be read either.
        QVERIFY(QFile::link(path(QStringLiteral("elsewhere.txt")), entry));
        QVERIFY(!fresh.find(request));
        // Storing replaces the link and leaves its target alone.
        QFile::remove(path(QStringLiteral("elsewhere.txt")));
        // The target is gone before storing, so a store that followed the link would bring
        // elsewhere.txt back.
        fresh.store(request, "the text");
        fresh.waitForDisk();
        QVERIFY(!QFile::exists(path(QStringLiteral("elsewhere.txt"))));
        QVERIFY(!QFileInfo(entry).isSymLink());

        // A folder others may write in is refused.
        const QString shared = path(QStringLiteral("shared-cache"));
        QDir().mkpath(shared);
        // 0x7777 sets every Qt permission bit, write for group and others included.
        QFile::setPermissions(shared, QFileDevice::Permissions(0x7777));
        TextCache refused;
        QVERIFY(!refused.setDiskFolder(shared));
        QCOMPARE(refused.diskProblem(), QStringLiteral("other users may write in it"));
        // Storing after the refusal writes nothing into the shared folder.
        refused.store(request, "the text");
        QCOMPARE(QDir(shared).entryList(QDir::Files), QStringList{});
    }

    void aReplacedFileMissesTheCache() {
        const QString file = path(QStringLiteral("replaced.pdf"));
        writeTextPdf(file, QStringList{QStringLiteral("old words")});
        TextCache cache;
        const ConversionRequest request(file);
        // The cache holds the text for the file as it was.
        cache.store(request, "old words");
        QVERIFY(cache.find(request));
        // The same size and time, as cp -p or rsync -t leave them: another file all the same.
        const QDateTime time = QFileInfo(file).lastModified();
        // The old modification time is kept so it can be put back.
        QByteArray bytes = readAll(file);
        // "old" and "new" are both three letters, so the size stays the same.
        bytes.replace("old words", "new words");
        // Removing and writing again makes a new file rather than changing the old one in place.
        QFile::remove(file);
        writeFile(file, bytes);
        QFile touched(file);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(time, QFileDevice::FileModificationTime));
        touched.close();
        QCOMPARE(QFileInfo(file).size(), qint64(bytes.size()));
        // Size and time match the cached ones, yet the lookup must miss, so the cache checks more
        // than size and time.
        QVERIFY(!cache.find(request));
    }

    void aFileChangedWhileItConvertsIsNotCached() {
        // The converter changes the file while it converts it, as a copy still being written
        // would.
        const QString file = path(QStringLiteral("changing.pdf"));
        QFile::copy(path(QStringLiteral("a.pdf")), file);
        const QString converter = path(QStringLiteral("changing-converter"));
        // The script sets the file's modification time to a fixed past time and then runs
        // pdftotext with the same arguments, so the file looks changed during its own conversion.
        writeFile(converter, "#!/bin/sh\nfor last; do :; done\ntouch -d '2001-01-01' \"" +
                                 file.toUtf8() + "\"\nexec pdftotext \"$@\"\n");
        QFile::setPermissions(converter, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        RunHarness h(converter);
        TextCache cache;
        h.cache = &cache;
        const CheckedText result = h.convert(ConversionRequest(file));
        // The conversion itself succeeds with readable text; only caching is withheld, so the
        // cache holds 0 bytes.
        QCOMPARE(result.outcome, TextOutcome::TextReadable);
        finishConversion(result);
        QCOMPARE(cache.bytesHeld(), 0);
    }

private:
    static QByteArray readAll(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString path(const QString &name) const {
        return m_dir.filePath(name);
    }

    QTemporaryDir m_dir;
    // Set in initTestCase; pgrep -f looks for it to tell whether a scripted converter still runs.
    QString m_marker;
};

QTEST_MAIN(TestLimits)
#include "tst_limits.moc"
