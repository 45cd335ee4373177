// Several conversions at once give what one at a time gives; workers write pdftotext's very
// text; a crash, a time limit, a stop and the text cache each end as they should.
#include "cliharness.h"
#include "conversion/conversionrequest.h"
#include "conversion/conversionservice.h"
#include "conversion/converterchoice.h"
#include "conversion/converterpaths.h"
#include "conversion/ocrlanguages.h"
#include "conversion/processpool.h"
#include "conversion/textcache.h"
#include "conversion/workerpool.h"
#include "engine/extractionjob.h"
#include "engine/progressmodel.h"
#include "pdffixtures.h"
#include "results/resulttable.h"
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

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one. The tests rely on this when both the expected and actual outputs are absent, and when
// a call counter has not been written yet.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes first and only then sets owner read, write and execute, so the script can be started as a
// converter. Group and other users get no permissions.
void writeScript(const QString &path, const QByteArray &text) {
    writeFile(path, text);
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// pdftotext that adds a line to counter each time it is run.
void writeCountingConverter(const QString &path, const QString &counter) {
    // The counter path is double-quoted inside the script. `exec` replaces the shell with
    // pdftotext and passes every argument through unchanged, so the output is exactly pdftotext's.
    // Each run appends one line, so counting '\n' in the counter gives the number of runs.
    writeScript(path, "#!/bin/sh\necho x >> \"" + counter.toUtf8() + "\"\nexec pdftotext \"$@\"\n");
}

// Runner adds no service of its own, so the harness keeps whatever it already has. Processes
// installs a ProcessPool over the installation's converter, and Workers installs a WorkerPool.
enum class Backend { Runner, Processes, Workers };

// Everything a run produced, flattened to strings so that runs through different backends can be
// compared with plain QCOMPARE.
struct Outcome {
    // Each result row as its first and second cells joined by '|'.
    QStringList rows;
    // Each failure as its path followed directly by its reason.
    QStringList failures;
    QString message;
    // Each distinct "Processing" caption with the progress value after '@', for example
    // "Processing: text.pdf@0".
    QStringList captions;
    QStringList passwordPrompts;
    QStringList captionsAtPrompts; // the bar's caption while each prompt was open
};

// One "Extract All Lines" run over files, through the given backend with jobs at once.
Outcome extractAll(const QStringList &files, Backend backend, int jobs,
                   const QStringList &passwords = {}) {
    // A fresh harness per call, so the runs being compared share no state.
    RunHarness h;
    // Answers are queued in the order given, for the prompts to hand out.
    for (const QString &password : passwords)
        h.prompts.passwordAnswers << password;
    h.sources.append(files);
    // Backend::Runner takes neither branch and leaves the harness's own service in place.
    if (backend == Backend::Processes) {
        h.service = std::make_shared<ProcessPool>(h.installation.converterPath(), jobs);
    } else if (backend == Backend::Workers) {
        auto workers = std::make_shared<WorkerPool>(QStringLiteral(TESSALINE_CONVERT), jobs);
        // The pool is asked whether it can start before it is handed to the harness.
        workers->canStart();
        h.service = std::move(workers);
    }

    Outcome outcome;
    QString last;
    // A caption is recorded only when it differs from the previous one and starts with
    // "Processing". Changes where only the value moves therefore add nothing, and each file's
    // caption is kept with the value the bar had when it appeared.
    QObject::connect(&h.progress, &ProgressModel::changed, [&] {
        if (h.progress.caption() != last &&
            h.progress.caption().startsWith(QStringLiteral("Processing")))
            outcome.captions << h.progress.caption() + QLatin1Char('@') +
                                    QString::number(h.progress.value());
        // `last` follows every caption, not just the Processing ones. A Processing caption that
        // comes back after some other caption is therefore recorded again.
        last = h.progress.caption();
    });
    // Notes the caption shown at the moment each password prompt opens.
    // passwordsAreAskedInListOrder uses this to prove no prompt runs ahead of the bar.
    h.prompts.onPassword = [&](const QString &) {
        outcome.captionsAtPrompts << h.progress.caption();
    };
    h.sourceColumn = true;
    // Password prompting is switched on only when answers were supplied.
    h.askPassword = !passwords.isEmpty();
    const RunReport report = h.run();
    for (const ResultRow &row : h.results.rows())
        outcome.rows << row.first + QLatin1Char('|') + row.second;
    for (const RunFailure &failure : report.failures)
        outcome.failures << failure.path + failure.reason;
    outcome.message = report.message;
    outcome.passwordPrompts = h.prompts.passwordPrompts;
    return outcome;
}

} // namespace

// Qt Test case: QTEST_MAIN runs every private slot as a test in declaration order. initTestCase
// first writes the PDF fixtures into m_dir, and every later test reads them through path().
class TestConcurrency : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Without a usable temporary folder every fixture path below would be invalid, so the
        // whole case stops here.
        QVERIFY(m_dir.isValid());
        writeTextPdf(path(QStringLiteral("text.pdf")),
                     QStringList{QStringLiteral("alpha beta"), QStringLiteral("gamma delta")});
        writeTextPdf(path(QStringLiteral("pages.pdf")),
                     std::vector<QStringList>{{QStringLiteral("page one")},
                                              {QStringLiteral("page two"), QStringLiteral("more")},
                                              {QStringLiteral("page three")}});
        writeTextPdf(
            path(QStringLiteral("unicode.pdf")),
            QStringList{QStringLiteral("Grüße, naïve café"), QStringLiteral("Ελληνικά Кириллица")});
        // locked.pdf has text.pdf's content, locked with a user password and an owner password.
        // Either password opens it.
        writeProtectedPdf(path(QStringLiteral("text.pdf")), path(QStringLiteral("locked.pdf")),
                          QStringLiteral("user"), QStringLiteral("owner"));
        writeImagePdf(path(QStringLiteral("scan.pdf")));
        // A PDF header followed by nothing a reader can use, so the file is recognised as a PDF
        // and then fails. aWorkerLogsWhatItsLibrariesSay expects ConversionFailure::Damaged for
        // it.
        writeFile(path(QStringLiteral("broken.pdf")), "%PDF-1.4\nthis is cut short");
        std::vector<QStringList> many;
        // 120 one-line pages, "page 1" through "page 120". This is more than the 100 a preview
        // takes, and enough to be split into page ranges.
        for (int page = 0; page < 120; ++page)
            many.push_back({QStringLiteral("page %1").arg(page + 1)});
        writeTextPdf(path(QStringLiteral("long.pdf")), many);
    }

    void workersWritePdftotextsText_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("preview");
        QTest::newRow("text") << "text.pdf" << QString() << false;
        QTest::newRow("several pages") << "pages.pdf" << QString() << false;
        QTest::newRow("unicode") << "unicode.pdf" << QString() << false;
        QTest::newRow("user password") << "locked.pdf" << QStringLiteral("user") << false;
        QTest::newRow("owner password") << "locked.pdf" << QStringLiteral("owner") << false;
        QTest::newRow("no password") << "locked.pdf" << QString() << false;
        QTest::newRow("image only") << "scan.pdf" << QString() << false;
        QTest::newRow("broken") << "broken.pdf" << QString() << false;
        // `preview` selects PageRange::firstPages(100), which on the 120-page long.pdf stops at
        // page 100 for both pdftotext and the worker.
        QTest::newRow("first hundred pages") << "long.pdf" << QString() << true;
    }
    // pdftotext run directly, with the arguments the program would give it, sets what one worker
    // must write. The files must exist together, success must match existence, and the bytes must
    // be equal.
    void workersWritePdftotextsText() {
        QFETCH(QString, file);
        QFETCH(QString, password);
        QFETCH(bool, preview);
        const ConversionRequest request(path(file), password,
                                        preview ? PageRange::firstPages(100) : PageRange::whole());
        const QString expected = path(QStringLiteral("expected.txt"));
        const QString actual = path(QStringLiteral("actual.txt"));
        // Both outputs are removed first, so a file left by an earlier row cannot pass as this
        // row's output.
        QFile::remove(expected);
        QFile::remove(actual);
        // The exit status is not checked. When pdftotext writes nothing, as in the "no password"
        // row, the worker is expected to write nothing and to report a failure.
        QProcess::execute(QStringLiteral("pdftotext"), converterArguments(request, expected));

        WorkerPool workers(QStringLiteral(TESSALINE_CONVERT), 1);
        QVERIFY(workers.canStart());
        QSignalSpy done(&workers, &ConversionService::finished);
        const quint64 ticket = workers.start(request, actual);
        QVERIFY(done.wait(30000));
        // take() returns an optional; it is dereferenced only after `finished` has fired for the
        // single request.
        const ConversionFailure end = *workers.take(ticket);
        QCOMPARE(QFile::exists(actual), QFile::exists(expected));
        // Success exactly when pdftotext produced a file. For example, "broken" gives no
        // expected.txt, so the worker must end with a failure other than None.
        QCOMPARE(end == ConversionFailure::None, QFile::exists(expected));
        QCOMPARE(readAll(actual), readAll(expected));
    }

    // A preview asked for during a run goes ahead of the run's files queued before it.
    void aPreviewGoesAheadOfQueuedFiles_data() {
        QTest::addColumn<bool>("workers");
        QTest::newRow("pdftotext processes") << false;
        QTest::newRow("workers") << true;
    }
    // A one-job pool runs one conversion at a time, so queued requests really wait and a preview
    // can overtake them.
    void aPreviewGoesAheadOfQueuedFiles() {
        QFETCH(bool, workers);
        RunHarness h;
        std::shared_ptr<ConversionService> pool;
        if (workers)
            pool = std::make_shared<WorkerPool>(QStringLiteral(TESSALINE_CONVERT), 1);
        else
            pool = std::make_shared<ProcessPool>(h.installation.converterPath(), 1);
        h.service = pool;
        QSignalSpy ended(pool.get(), &ConversionService::finished);
        QTemporaryDir texts;
        QList<quint64> queued;
        // Four conversions of pages.pdf are queued. Their tickets tell their `finished` signals
        // apart from the preview's.
        for (int i = 0; i < 4; ++i)
            queued << pool->start(ConversionRequest(path(QStringLiteral("pages.pdf"))),
                                  texts.filePath(QString::number(i)));
        // previewWith returns with the preview's rows. At that point the spy holds only the
        // `finished` signals that came before the preview finished.
        const FilePreview preview =
            previewWith(path(QStringLiteral("text.pdf")), false, h.converter(), h.prompts, nullptr);
        QVERIFY(preview.rows.contains(QStringLiteral("alpha beta")));
        // Only the file that was converting already when the preview came may end before it.
        int endedBefore = 0;
        // Counts the finished signals whose first argument, the ticket, belongs to one of the four
        // queued files.
        for (const QList<QVariant> &signal : std::as_const(ended))
            endedBefore += queued.contains(signal.at(0).value<quint64>()) ? 1 : 0;
        // At most one, the file already converting when the preview arrived. On failure the
        // message shows the count.
        QVERIFY2(endedBefore <= 1, qPrintable(QString::number(endedBefore)));
        // Four queued files plus the preview make five finished signals.
        while (ended.size() < 5)
            QVERIFY(ended.wait(30000));
        // Being overtaken must not harm the queued files: each still ends with
        // ConversionFailure::None.
        for (const quint64 ticket : std::as_const(queued))
            QCOMPARE(pool->take(ticket), std::optional(ConversionFailure::None));
    }

    void sameResultWithEveryBackend() {
        // Eight entries, with text.pdf listed twice and missing.pdf never written. The list mixes
        // successes and several kinds of failure.
        const QStringList files{
            path(QStringLiteral("text.pdf")),    path(QStringLiteral("locked.pdf")),
            path(QStringLiteral("pages.pdf")),   path(QStringLiteral("scan.pdf")),
            path(QStringLiteral("broken.pdf")),  path(QStringLiteral("missing.pdf")),
            path(QStringLiteral("unicode.pdf")), path(QStringLiteral("text.pdf"))};
        // The single-job run sets the reference outcome that every other backend and job count
        // must reproduce.
        const Outcome one = extractAll(files, Backend::Runner, 1);
        QCOMPARE(one.rows.size(), 8);
        QCOMPARE(one.failures.size(), 4);
        // Exactly one Processing caption per listed entry, including the duplicate and the missing
        // file.
        QCOMPARE(one.captions.size(), files.size());
        // With three jobs, conversions overlap. Rows, failures, message and captions must still
        // come out exactly as with one job, in list order.
        for (const auto &[backend, jobs] :
             {std::pair{Backend::Processes, 1}, std::pair{Backend::Processes, 3},
              std::pair{Backend::Workers, 1}, std::pair{Backend::Workers, 3}}) {
            const Outcome other = extractAll(files, backend, jobs);
            // Compared as ordered lists, so the rows must also match in their order.
            QCOMPARE(other.rows, one.rows);
            QCOMPARE(other.failures, one.failures);
            QCOMPARE(other.message, one.message);
            QCOMPARE(other.captions, one.captions);
        }
    }

    // The worker says which protocol it speaks: this program's.
    void theWorkerTellsItsProtocol() {
        QProcess worker;
        // `--check` asks only for the protocol. The reply must be the exact line
        // "tessaline-convert protocol N" with N equal to WorkerPool::protocol().
        worker.start(QStringLiteral(TESSALINE_CONVERT), {QStringLiteral("--check")});
        QVERIFY(worker.waitForFinished(30000));
        QCOMPARE(worker.exitCode(), 0);
        QCOMPARE(worker.readAllStandardOutput(),
                 "tessaline-convert protocol " + QByteArray::number(WorkerPool::protocol()) + '\n');
        // The same question asked through WorkerPool::check must find that the worker runs, that
        // it fits, and the same number.
        const WorkerPool::Check found = WorkerPool::check(QStringLiteral(TESSALINE_CONVERT));
        QVERIFY(found.runs && found.fits);
        QCOMPARE(found.protocol, WorkerPool::protocol());
    }

    // A worker of another protocol would read the program's requests with their fields shifted:
    // it is never sent one. Pdftotext processes take its place, or, where the workers were named,
    // the program stops and says which protocols differ.
    void aWorkerOfAnotherProtocolIsNotRun_data() {
        // The text handed to the program named by TESSALINE_FAKE_WORKER as its `--protocol` value.
        QTest::addColumn<QByteArray>("speaks"); // what the stand-in worker says for --check
        QTest::addColumn<int>("protocol");      // what the program makes of it
        QTest::newRow("older") << QByteArray("1") << 1;
        QTest::newRow("newer") << QByteArray::number(WorkerPool::protocol() + 1)
                               << WorkerPool::protocol() + 1;
        // The workers from before the version was told say nothing.
        QTest::newRow("unversioned") << QByteArray("none") << 1;
    }
    void aWorkerOfAnotherProtocolIsNotRun() {
        QFETCH(QByteArray, speaks);
        QFETCH(int, protocol);
        // The command line with the stand-in worker beside it, where it finds its own; each start
        // of the worker is written down.
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        // The command line is copied into a temporary folder, so the worker it looks for beside
        // itself is the script written below.
        const QString cli = bin.filePath(QStringLiteral("tessaline-cli"));
        QVERIFY(QFile::copy(QStringLiteral(TESSALINE_CLI), cli));
        const QString worker = bin.filePath(QStringLiteral("tessaline-convert"));
        const QString starts = bin.filePath(QStringLiteral("starts"));
        // The script appends its own arguments to `starts` as one line per start. It then execs
        // TESSALINE_FAKE_WORKER with `--protocol` set to this row's value, followed by the
        // original arguments.
        writeScript(worker, "#!/bin/sh\necho \"$*\" >> '" + starts.toUtf8() +
                                "'\nexec '" TESSALINE_FAKE_WORKER "' --protocol " + speaks +
                                " \"$@\"\n");

        // The worker runs and its number is read as the row expects. Because the number differs
        // from WorkerPool::protocol(), `fits` is false and a pool over this worker refuses to
        // start.
        const WorkerPool::Check found = WorkerPool::check(worker);
        QVERIFY(found.runs);
        QCOMPARE(found.protocol, protocol);
        QVERIFY(!found.fits);
        QVERIFY(!WorkerPool(worker, 1).canStart());

        const QStringList arguments{QStringLiteral("--source-column"),
                                    path(QStringLiteral("text.pdf")),
                                    path(QStringLiteral("pages.pdf"))};
        const CliOutcome expected = runCliInProcess(arguments);
        QCOMPARE(expected.status, 0);
        // Six lines: text.pdf's two and pages.pdf's four, one row each.
        QCOMPARE(expected.out.count(QLatin1Char('\n')), 6);
        // With no converter named, the copied command line must fall back and print exactly what
        // the in-process run printed.
        QProcess fallback;
        fallback.start(cli, arguments);
        QVERIFY(fallback.waitForFinished(60000));
        QCOMPARE(fallback.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(fallback.readAllStandardOutput()), expected.out);
        // The worker was only ever asked which protocol it speaks.
        const auto onlyChecked = [&starts] {
            const QStringList started =
                QString::fromUtf8(readAll(starts)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            return !started.isEmpty() &&
                   started == QStringList(started.size(), QStringLiteral("--check"));
        };
        QVERIFY(onlyChecked());

        // When the workers are named with `--converter workers` there is no fallback. The program
        // exits with 1, prints nothing on stdout, and names both protocols on stderr.
        QProcess named;
        named.start(cli, QStringList{QStringLiteral("--converter"), QStringLiteral("workers")} +
                             arguments);
        QVERIFY(named.waitForFinished(60000));
        QCOMPARE(named.exitCode(), 1);
        QCOMPARE(named.readAllStandardOutput(), QByteArray());
        QCOMPARE(QString::fromUtf8(named.readAllStandardError()),
                 QStringLiteral("tessaline-cli: the converter worker tessaline-convert speaks "
                                "protocol %1; this program speaks protocol %2\n")
                     .arg(protocol)
                     .arg(WorkerPool::protocol()));
        // Even when named, the worker was never sent a request.
        QVERIFY(onlyChecked());
    }

    // What the libraries say in a worker goes to a log of the worker's own, which the worker
    // empties before a request once it is past a megabyte.
    void aWorkerLogsWhatItsLibrariesSay_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("language");
        QTest::addColumn<ConversionFailure>("end");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("poppler, on a damaged file")
            << "broken.pdf" << QString() << ConversionFailure::Damaged
            << QByteArray("Syntax Error: Couldn't find trailer dictionary\n");
        // The language name "qqq" is used here only as a language the OCR lacks.
        QTest::newRow("Tesseract, on a language it lacks")
            << "scan.pdf" << QStringLiteral("qqq") << ConversionFailure::OcrUnavailable
            << QByteArray("Failed loading language 'qqq'\n");
    }
    void aWorkerLogsWhatItsLibrariesSay() {
        QFETCH(QString, file);
        QFETCH(QString, language);
        QFETCH(ConversionFailure, end);
        QFETCH(QByteArray, said);
        // Only the OCR row is skipped when no OCR languages can be found; the poppler row always
        // runs.
        if (!language.isEmpty() && !findOcrLanguages(QStringLiteral(TESSALINE_CONVERT)).available())
            QSKIP("no OCR here");
        QTemporaryDir logs;
        QVERIFY(logs.isValid());
        // The second worker's log is filled with 1.5 MiB of 'x', past the megabyte, so that worker
        // must empty its log before it serves its request.
        const QString log = logs.filePath(QStringLiteral("worker-2.log"));
        writeFile(log, QByteArray(1536 * 1024, 'x'));
        // Two workers with two requests. The checks below expect the first request on worker 1 and
        // the second on worker 2, whose log was filled.
        WorkerPool workers(QStringLiteral(TESSALINE_CONVERT), 2);
        workers.setLogFolder(logs.path());
        QSignalSpy done(&workers, &ConversionService::finished);
        const quint64 first = workers.start(ConversionRequest(path(QStringLiteral("text.pdf"))),
                                            path(QStringLiteral("logged-1.txt")));
        ConversionRequest request(path(file));
        request.ocrLanguage = language;
        const quint64 second = workers.start(request, path(QStringLiteral("logged-2.txt")));
        // Both requests must finish, each within 30 s of the previous signal.
        while (done.size() < 2)
            QVERIFY(done.wait(30000));
        QCOMPARE(*workers.take(first), ConversionFailure::None);
        QCOMPARE(*workers.take(second), end);
        // One log per worker: the first worker had nothing to say.
        QCOMPARE(readAll(logs.filePath(QStringLiteral("worker-1.log"))), QByteArray());
        const QByteArray logged = readAll(log);
        // The library's message is present, no run of 'x' remains, and the log is under 4 KiB, so
        // the old contents were dropped rather than appended to. On failure the first 400 bytes
        // are shown.
        QVERIFY2(logged.contains(said) && !logged.contains("xxxx") && logged.size() < 4096,
                 logged.left(400).constData());
    }

    void passwordsAreAskedInListOrder() {
        // locked.pdf, then text.pdf, then locked.pdf again. They are answered with "user", an
        // empty string and "wrong", so only the last file cannot be opened.
        const QStringList files{path(QStringLiteral("locked.pdf")),
                                path(QStringLiteral("text.pdf")),
                                path(QStringLiteral("locked.pdf"))};
        const Outcome outcome =
            extractAll(files, Backend::Workers, 3,
                       {QStringLiteral("user"), QString(), QStringLiteral("wrong")});
        QCOMPARE(outcome.passwordPrompts.size(), 3);
        // Each prompt comes while the caption names its file: none is asked ahead.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(outcome.passwordPrompts[i].contains(files[i]));
            QCOMPARE(outcome.captionsAtPrompts[i],
                     QStringLiteral("Processing: ") + QFileInfo(files[i]).fileName());
        }
        // The only failure is the second locked.pdf, opened with "wrong".
        QCOMPARE(outcome.failures, QStringList{files[2] + RunReasons::WrongPassword});
        // Four rows: locked.pdf opened with "user" gives text.pdf's two lines, and text.pdf gives
        // the same two again.
        QCOMPARE(outcome.rows.size(), 4);
    }

    void aCrashingWorkerIsReplaced() {
        // A stand-in worker that dies on any file named crash*, and converts the rest.
        const QString worker = QStringLiteral(TESSALINE_FAKE_WORKER);
        // crash.pdf has text.pdf's content. Only its name makes the worker program die on it.
        QFile::copy(path(QStringLiteral("text.pdf")), path(QStringLiteral("crash.pdf")));
        RunHarness h;
        h.sources.append({path(QStringLiteral("pages.pdf")), path(QStringLiteral("crash.pdf")),
                          path(QStringLiteral("text.pdf"))});
        // One worker, so pages.pdf, the crash and text.pdf all pass through the same worker.
        // text.pdf still being converted shows the dead worker was replaced.
        WorkerPool workers(worker, 1);
        QVERIFY(workers.canStart());
        h.useService(workers);
        const RunReport report = h.run();
        QCOMPARE(int(report.failures.size()), 1);
        QCOMPARE(report.failures[0].path, path(QStringLiteral("crash.pdf")));
        QCOMPARE(report.failures[0].reason, RunReasons::Crashed);
        // Six rows: pages.pdf's four and text.pdf's two, with nothing from crash.pdf.
        QCOMPARE(h.results.count(), 6); // pages.pdf and text.pdf, none of the half text
        // No text file from any conversion is left in the installation folder, including the
        // crashed one's.
        QCOMPARE(QDir(h.installation.folder()).entryList(QDir::Files), QStringList{});
    }

    void aConversionPastItsTimeLimitIsEnded() {
        // The converter becomes a sleep whose command line names this test process alone.
        const QString marker =
            QStringLiteral("sleep %1").arg(1000000 + QCoreApplication::applicationPid());
        const QString hanging = path(QStringLiteral("hanging-converter"));
        writeScript(hanging, "#!/bin/sh\nexec " + marker.toUtf8() + "\n");
        ProcessPool pool(hanging, 2);
        // The time limit of 1 makes every conversion overrun, because the converter only sleeps.
        pool.setTimeLimit(1);
        // The harness is built over the same script, so its own service also runs the sleeping
        // converter.
        RunHarness h(hanging);
        h.sources.append({path(QStringLiteral("text.pdf")), path(QStringLiteral("pages.pdf"))});
        h.useService(pool);
        const RunReport report = h.run();
        // Both files fail, and the second with RunReasons::TimedOut.
        QCOMPARE(int(report.failures.size()), 2);
        QCOMPARE(report.failures[1].reason, RunReasons::TimedOut);
        // Overrunning conversions end the run normally ("Done."), not as a stop.
        QVERIFY(report.message.startsWith(QStringLiteral("Done.")));
        // pgrep exits with 1 when nothing matches, so every sleep was ended along with its
        // conversion.
        QCOMPARE(QProcess::execute(QStringLiteral("pgrep"), {QStringLiteral("-f"), marker}), 1);
    }

    void stoppingKeepsTheRowsSoFar() {
        // The second file never finishes converting; the stop comes while it runs.
        const QString marker =
            QStringLiteral("sleep %1").arg(2000000 + QCoreApplication::applicationPid());
        const QString converter = path(QStringLiteral("stopping-converter"));
        // The script sleeps when its first argument contains "slow" and runs pdftotext otherwise,
        // so only slow.pdf hangs.
        writeScript(converter, "#!/bin/sh\n"
                               "case \"$1\" in *slow*) exec " +
                                   marker.toUtf8() +
                                   ";; esac\n"
                                   "exec pdftotext \"$@\"\n");
        // slow.pdf has text.pdf's content; only its name makes it hang.
        QFile::copy(path(QStringLiteral("text.pdf")), path(QStringLiteral("slow.pdf")));
        ProcessPool pool(converter, 2);
        RunHarness h(converter);
        h.sources.append({path(QStringLiteral("pages.pdf")), path(QStringLiteral("slow.pdf")),
                          path(QStringLiteral("text.pdf"))});
        h.useService(pool);
        bool stop = false;
        // onStart hands over the job before the run, so the stop can be hooked to the progress
        // model.
        h.onStart = [&](ExtractionJob &job) {
            QObject::connect(&h.progress, &ProgressModel::changed, &job, [&] {
                // `stop` makes the cancel be posted only once, even if the caption is reported
                // again.
                if (h.progress.caption() == QStringLiteral("Processing: slow.pdf") && !stop) {
                    stop = true;
                    // The cancel is posted with a zero timer, so it runs after the progress signal
                    // has returned rather than inside it.
                    QTimer::singleShot(0, &job, [&job] { job.cancel(); });
                }
            });
        };
        const RunReport report = h.run();
        QCOMPARE(report.end, RunEnd::Stopped);
        QCOMPARE(report.message, QStringLiteral("Stopped."));
        QCOMPARE(h.results.count(), 4); // pages.pdf's lines
        // Stopped files count neither as failures nor as rows: only pages.pdf's four lines remain.
        QVERIFY(report.failures.empty());
        // The hanging sleep was ended by the stop, and no text file is left behind.
        QCOMPARE(QProcess::execute(QStringLiteral("pgrep"), {QStringLiteral("-f"), marker}), 1);
        QCOMPARE(QDir(h.installation.folder()).entryList(QDir::Files), QStringList{});
    }

    void theCacheConvertsNothingTwice() {
        const QString counter = path(QStringLiteral("calls"));
        const QString converter = path(QStringLiteral("counting-converter"));
        // Each conversion appends one line to `calls`, so the line count shows how many times the
        // converter actually ran.
        writeCountingConverter(converter, counter);
        const QString file = path(QStringLiteral("cached.pdf"));
        QFile::copy(path(QStringLiteral("text.pdf")), file);
        RunHarness h(converter);
        TextCache cache;
        h.cache = &cache;
        bool fromCache = false;
        // Returns the text of one conversion. A cache hit must carry the text in memory with an
        // empty textPath; otherwise it returns "a file?", which fails the comparison.
        const auto convertOnce = [&](const QString &password) {
            const CheckedText result = h.convert(ConversionRequest(file, password));
            // A text from the cache is read where it is, never written to a file.
            fromCache = result.fromCache;
            if (fromCache)
                return result.textPath.isEmpty() ? result.cachedText : QByteArray("a file?");
            const QByteArray text = readAll(result.textPath);
            // Finished only after reading, so the text file is gone when the installation folder
            // is checked below.
            finishConversion(result);
            return text;
        };
        const QByteArray first = convertOnce(QString());
        QVERIFY(!fromCache);
        QCOMPARE(convertOnce(QString()), first);
        QVERIFY(fromCache);
        // Two conversions, one converter run.
        QCOMPARE(readAll(counter).count('\n'), 1);
        QCOMPARE(QDir(h.installation.folder()).entryList(QDir::Files), QStringList{});
        // Other pages are another entry; a changed file is converted again.
        const ConversionResult firstPages =
            h.convert(ConversionRequest(file, QString(), PageRange::firstPages(100)));
        finishConversion(firstPages);
        QCOMPARE(readAll(counter).count('\n'), 2);
        // Rewriting the file with other text must bypass the entry kept for the old file: the
        // converter runs a third time.
        QFile::remove(file);
        writeTextPdf(file, QStringList{QStringLiteral("changed text here")});
        QVERIFY(convertOnce(QString()).contains("changed text here"));
        QCOMPARE(readAll(counter).count('\n'), 3);

        // On disk: kept between sessions, never for a file read with a password.
        const QString folder = path(QStringLiteral("cache"));
        {
            TextCache disk;
            disk.setDiskFolder(folder);
            disk.store(ConversionRequest(file), "plain text");
            disk.store(ConversionRequest(file, QStringLiteral("secret")), "protected text");
        }
        // Two texts were stored but one file is on disk; the one stored with the password "secret"
        // is not there.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        TextCache later;
        later.setDiskFolder(folder);
        // A new cache over the same folder stands for a later session. It finds the plain text,
        // but nothing for the password-protected request.
        QCOMPARE(later.find(ConversionRequest(file)).value_or(QByteArray()),
                 QByteArray("plain text"));
        QVERIFY(!later.find(ConversionRequest(file, QStringLiteral("secret"))));
    }

    // A run whose every text is in the cache starts no converter, not even the workers' check,
    // and writes no text file: the same rows come from memory. The texts are those the same
    // choice of converter made: the converter program's are not the workers'.
    void aRunFromTheCacheStartsNoConverter() {
        const QString counter = path(QStringLiteral("cached-run-calls"));
        const QString converter = path(QStringLiteral("cached-run-converter"));
        writeCountingConverter(converter, counter);
        RunHarness h(converter);
        TextCache cache;
        h.cache = &cache;
        // Duplicates are kept, so rows are not dropped between the runs compared below.
        h.keepDuplicates = true;
        h.sources.append(
            QStringList{path(QStringLiteral("text.pdf")), path(QStringLiteral("pages.pdf"))});
        h.run();
        // The first run converts both files through the counting script and fills the cache for
        // that choice of converter.
        QCOMPARE(readAll(counter).count('\n'), 2);
        // `false` is the converter program and `true` is the workers. A fresh service for each run
        // checks what that choice alone does.
        for (const bool workers : {false, true}) {
            // Kept by a run of this choice (for the program, the run above already did).
            h.service = makeConversionService({workers, converter, 2, 0, 0});
            h.results.clear();
            h.run();
            // For the program, the texts are already cached and hasSettled stays false. The
            // workers' texts are not the program's, so the workers convert and hasSettled becomes
            // true.
            QVERIFY(hasSettled(h.service.get()) == workers);
            const QStringList first = h.firstCells();
            // A second fresh service over a now-filled cache must reproduce the same first cells
            // without settling. The counter stays at 2 and no text file is written.
            h.service = makeConversionService({workers, converter, 2, 0, 0});
            h.results.clear();
            const RunReport report = h.run();
            QVERIFY(report.failures.empty());
            QCOMPARE(h.firstCells(), first);
            QVERIFY(!hasSettled(h.service.get()));
            QCOMPARE(readAll(counter).count('\n'), 2);
            QCOMPARE(QDir(h.installation.folder()).entryList(QDir::Files), QStringList{});
        }
        // A file not in the cache settles it.
        h.sources.append(path(QStringLiteral("unicode.pdf")));
        h.run();
        QVERIFY(hasSettled(h.service.get()));
    }

    // The folder on disk keeps to its budget: the texts used longest ago go first, a text read
    // back counts as used, and clearing it says what it freed.
    void theFolderOnDiskStaysWithinItsBudget() {
        const QString folder = path(QStringLiteral("bounded-cache"));
        const QStringList files{path(QStringLiteral("text.pdf")), path(QStringLiteral("pages.pdf")),
                                path(QStringLiteral("unicode.pdf"))};
        const auto request = [&](int i) { return ConversionRequest(files[i]); };
        // Measured after storing one 40-byte text, so the budget below is expressed in the size
        // one text takes on the filesystem.
        qint64 entryBytes = 0; // what one short text takes on disk: a block or so
        {
            TextCache cache;
            QVERIFY(cache.setDiskFolder(folder));
            cache.store(request(0), QByteArray(40, 'a'));
            entryBytes = cache.diskBytes();
            QVERIFY(entryBytes >= 40);
            // Room for two.
            cache.setDiskBudget(2 * entryBytes + entryBytes / 2);
            cache.store(request(1), QByteArray(40, 'b'));
            QCOMPARE(cache.diskBytes(), 2 * entryBytes);
            // Read back from disk by a later session: the first is now the latest used.
            TextCache later;
            QVERIFY(later.setDiskFolder(folder));
            QCOMPARE(later.find(request(0)).value_or(QByteArray()), QByteArray(40, 'a'));
            // The third store must evict one entry. Request 1, the one used longest ago, goes, and
            // the total stays at two entries.
            cache.store(request(2), QByteArray(40, 'c'));
            QCOMPARE(cache.diskBytes(), 2 * entryBytes);
        }
        TextCache next;
        QVERIFY(next.setDiskFolder(folder));
        QVERIFY(next.find(request(0)));
        QVERIFY(!next.find(request(1)));
        QVERIFY(next.find(request(2)));
        // A text that takes more than the whole budget on disk is not kept there.
        next.setDiskBudget(entryBytes / 2);
        QCOMPARE(next.diskBytes(), 0);
        next.store(request(1), QByteArray(40, 'b'));
        QCOMPARE(next.diskBytes(), 0);
        // With room for ten, request 1 is stored again, so the folder now holds exactly one entry.
        next.setDiskBudget(10 * entryBytes);
        next.store(request(1), QByteArray(40, 'b'));
        // A file the cache did not write, placed in its folder.
        QFile stranger(folder + QStringLiteral("/notes.txt"));
        QVERIFY(stranger.open(QIODevice::WriteOnly));
        stranger.write("not the cache's");
        stranger.close();
        // clearDisk reports the bytes it freed, here the one entry, and leaves notes.txt in place.
        QCOMPARE(next.clearDisk(), entryBytes);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});
        // After clearing, request 1 is no longer found.
        QVERIFY(!next.find(request(1)));
    }

    // tessaline-cli --cache keeps texts in the user's cache folder, as the window does: a second
    // run over the same files starts no converter.
    void theCommandLineSharesTheLastingCache() {
        const QString counter = path(QStringLiteral("cli-cache-calls"));
        const QString converter = path(QStringLiteral("cli-cache-converter"));
        writeCountingConverter(converter, counter);
        const QString file = path(QStringLiteral("text.pdf"));
        const QStringList arguments{QStringLiteral("--cache"),
                                    QStringLiteral("--converter"),
                                    QStringLiteral("pdftotext"),
                                    QStringLiteral("--converter-program"),
                                    converter,
                                    file};
        // The default folder is emptied first, so the first run has to convert.
        QDir(TextCache::defaultDiskFolder()).removeRecursively();
        const CliOutcome first = runCliInProcess(arguments);
        QCOMPARE(first.status, 0);
        QCOMPARE(readAll(counter).count('\n'), 1);
        // After one run the cache folder holds one file, for text.pdf.
        QCOMPARE(QDir(TextCache::defaultDiskFolder()).entryList(QDir::Files).size(), 1);
        const CliOutcome second = runCliInProcess(arguments);
        QCOMPARE(second.out, first.out);
        // The second run prints the same output, and the converter's count is still 1.
        QCOMPARE(readAll(counter).count('\n'), 1);
        const CliOutcome wrong =
            runCliInProcess({QStringLiteral("--cache"), QStringLiteral("--cache-limit"),
                             QStringLiteral("lots"), file});
        QCOMPARE(wrong.status, 2);
        QVERIFY(wrong.err.contains(QStringLiteral("--cache-limit takes 0 or a whole number")));
    }

    // A long document shared among two workers as ranges of pages comes out byte for byte as
    // one conversion of the whole, empty pages and odd page counts included.
    void rangesJoinToTheWholeText_data() {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("splitAfter");
        QTest::addColumn<QList<int>>("emptyPages");
        // Ranges 1–7, 8–14, 15–21, 22–28 and 29–31. The last range is short and ends on an empty
        // page.
        QTest::newRow("odd count, empty pages") << 31 << 7 << QList<int>{5, 12, 13, 31};
        // Each range is one page, covering pages 1 through 9.
        QTest::newRow("ranges of one page") << 9 << 1 << QList<int>{2, 3};
        // Two ranges, 1–7 and 8, and the second is only the empty page 8.
        QTest::newRow("just over") << 8 << 7 << QList<int>{8};
        // Seven pages at seven per range give a single range.
        QTest::newRow("not long") << 7 << 7 << QList<int>{};
        // The first range, pages 1–4, yields nothing but empty pages.
        QTest::newRow("empty first range") << 23 << 4 << QList<int>{1, 2, 3, 4};
    }
    void rangesJoinToTheWholeText() {
        QFETCH(int, pages);
        QFETCH(int, splitAfter);
        QFETCH(QList<int>, emptyPages);
        const QString file = path(QStringLiteral("ranges-%1-%2.pdf").arg(pages).arg(splitAfter));
        std::vector<QStringList> content;
        for (int page = 1; page <= pages; ++page) {
            // An empty page gets no lines, but it still counts as a page.
            if (emptyPages.contains(page))
                content.push_back({});
            else
                content.push_back({QStringLiteral("page %1 first").arg(page),
                                   QStringLiteral("page %1 second").arg(page)});
        }
        writeTextPdf(file, content);
        RunHarness h;
        // A single conversion of the whole file, by the harness's default service, sets the
        // expected bytes.
        const CheckedText whole = h.convert(ConversionRequest(file));
        const QByteArray expected = readAll(whole.textPath);
        finishConversion(whole);
        // One form feed per page, empty pages included. For example, 31 pages give 31 form feeds.
        QCOMPARE(expected.count('\f'), pages);

        WorkerPool workers(QStringLiteral(TESSALINE_CONVERT), 2);
        h.useService(workers);
        // Two workers, with pagesPerRange set to this row's value, split the file into ranges and
        // join their texts into one.
        h.pagesPerRange = splitAfter;
        const CheckedText joined = h.convert(ConversionRequest(file));
        QCOMPARE(joined.failure, ConversionFailure::None);
        QCOMPARE(readAll(joined.textPath), expected);
        finishConversion(joined);
        // Every range's file went with the join.
        QCOMPARE(QDir(h.installation.folder()).entryList(QDir::Files), QStringList{});
    }

    // A run over a long document with two workers: the same rows and pages as with one, and a
    // stop in the middle leaves no range behind.
    void aLongDocumentUsesEveryWorker() {
        RunHarness one;
        one.pageColumn = true;
        one.sources.append(path(QStringLiteral("long.pdf")));
        // The reference run uses the harness's default service.
        one.run();
        RunHarness two;
        two.pageColumn = true;
        two.sources.append(path(QStringLiteral("long.pdf")));
        WorkerPool workers(QStringLiteral(TESSALINE_CONVERT), 2);
        two.useService(workers);
        two.run();
        // 120 rows, one per one-line page.
        QCOMPARE(two.results.count(), 120);
        for (int row = 0; row < 120; ++row) {
            QCOMPARE(two.results.row(row).first, one.results.row(row).first);
            // Each row carries the page it came from, 1 through 120.
            QCOMPARE(two.results.row(row).page, row + 1);
        }
        // The second worker started only because the ranges gave it work.
        QCOMPARE(workers.liveWorkers(), 2);

        RunHarness stopped;
        stopped.sources.append(path(QStringLiteral("long.pdf")));
        // The same pool is reused, so its two workers are already running when this run starts.
        stopped.useService(workers);
        stopped.onStart = [&](ExtractionJob &job) {
            // The stop is posted once the pages have been counted, so it lands while ranges are
            // being converted.
            QObject::connect(&workers, &ConversionService::pagesCounted, &job,
                             [&job] { QTimer::singleShot(0, &job, [&job] { job.cancel(); }); });
        };
        const RunReport report = stopped.run();
        QCOMPARE(report.end, RunEnd::Stopped);
        // Stopping during ranges leaves no range's text file behind.
        QCOMPARE(QDir(stopped.installation.folder()).entryList(QDir::Files), QStringList{});
    }

    // Each page range is its own text: a range is never served the whole document's text kept
    // before, nor the whole document a range's.
    void aPageRangeIsNeverServedTheWholeText() {
        const QString file = path(QStringLiteral("pages.pdf"));
        TextCache cache;
        RunHarness h;
        h.cache = &cache;
        const CheckedText whole = h.convert(ConversionRequest(file));
        QVERIFY(!whole.fromCache);
        finishConversion(whole);
        // Entries are looked up by converter identity as well as by request.
        const QByteArray converter = h.service->converterIdentity();
        QVERIFY(cache.find(ConversionRequest(file), converter));
        // Page 2 alone, and the first 100 pages, are separate entries. The first 100 pages miss
        // even though the 3-page file is covered whole by them.
        QVERIFY(!cache.find(ConversionRequest(file, QString(), PageRange::span(2, 2)), converter));
        QVERIFY(
            !cache.find(ConversionRequest(file, QString(), PageRange::firstPages(100)), converter));

        const CheckedText second =
            h.convert(ConversionRequest(file, QString(), PageRange::span(2, 2)));
        QVERIFY(!second.fromCache);
        // Page 2's two lines, an empty line, then the page's form feed.
        QCOMPARE(readAll(second.textPath), QByteArray("page two\nmore\n\n\f"));
        finishConversion(second);
        // Asked again, each range finds its own text.
        const CheckedText again =
            h.convert(ConversionRequest(file, QString(), PageRange::span(2, 2)));
        QVERIFY(again.fromCache);
        // The cached text read back splits into the same four lines, with the form feed as its own
        // line.
        QCOMPARE(readTextLines(again.text(), h.prompts),
                 (QStringList{QStringLiteral("page two"), QStringLiteral("more"), QString(),
                              QStringLiteral("\f")}));
    }

    void theCacheStaysWithinItsBudget() {
        // A budget of 100 bytes in memory.
        TextCache cache(100);
        const QStringList files{path(QStringLiteral("text.pdf")), path(QStringLiteral("pages.pdf")),
                                path(QStringLiteral("unicode.pdf"))};
        for (const QString &file : files)
            cache.store(ConversionRequest(file), QByteArray(40, 'x'));
        // Three 40-byte texts would take 120 bytes. The oldest is evicted, so 80 remain: files[0]
        // is gone and files[2] stays.
        QCOMPARE(cache.bytesHeld(), 80);
        QVERIFY(!cache.find(ConversionRequest(files[0])));
        QVERIFY(cache.find(ConversionRequest(files[2])));
    }

private:
    // Every fixture lives in m_dir.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Lives as long as the test object; QTemporaryDir removes the folder and every fixture when it
    // is destroyed.
    QTemporaryDir m_dir;
};

// QTEST_MAIN supplies main(), which creates the application object and runs every private slot of
// TestConcurrency.
QTEST_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
