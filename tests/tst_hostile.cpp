// Hostile input: each gives a clear outcome, nothing crashes or hangs, and the rows before it stay.
#include "conversion/conversionservice.h"
#include "conversion/jobconversions.h"
#include "conversion/processpool.h"
#include "conversion/workerpool.h"
#include "engine/extractionjob.h"
#include "pdffixtures.h"
#include "runharness.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace PdfFixtures;

namespace {

// Exercises the extraction run with hostile input: malformed, unreadable, oddly named or endless
// files, huge counts, hard passwords, interruption, lying page counts and files replaced mid-read.
// Most tests go through extractAll, which drives a RunHarness over a two-process ProcessPool and
// returns its report and rows. Others start the built command-line program with QProcess and check
// its standard output, standard error and exit status. CountingService replaces real conversion to
// record the page ranges the harness asks for. All files live in m_dir; initTestCase writes
// good.pdf, which most tests read, and the two password tests both overwrite locked.pdf and
// password.txt.
struct Run {
    RunReport report;
    QStringList rows;
};

// "Extract All Lines" over paths, converting with program (the built-in pdftotext when empty).
Run extractAll(const QStringList &paths, const QString &program = QString(), int timeLimit = 0) {
    // The pool launches the harness installation's converterPath, so the program given to the
    // harness decides which converter the pool runs.
    RunHarness h(program);
    h.sources.append(paths);
    ProcessPool pool(h.installation.converterPath(), 2);
    // timeLimit is passed on unchanged; the only non-zero value in these tests is 1, in
    // endlessTextIsStoppedByTheTimeLimit.
    pool.setTimeLimit(timeLimit);
    h.useService(pool);
    Run run;
    run.report = h.run();
    // Read after run() returns, so the rows are those of the finished run, failures excluded.
    run.rows = h.firstCells();
    return run;
}

// A one-page PDF whose linearization dictionary claims pages pages.
QByteArray linearizedLiar(qint64 pages) {
    const QByteArray content = "BT /F1 12 Tf 72 720 Td (Hello liar page) Tj ET";
    // Object 1 is left empty here and filled by build, because its /L entry needs the finished
    // file's size.
    const QList<QByteArray> objects{
        QByteArray(), // the linearization dictionary, once the file's length is known
        "<< /Type /Catalog /Pages 3 0 R >>",
        "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
        "/Resources << /Font << /F1 6 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
            "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    // The dictionary states the file's length, which its own digits are part of: a fixed width.
    const auto build = [&](qint64 length) {
        QList<QByteArray> all = objects;
        // The length is padded to ten digits, so the dictionary is the same size whatever the
        // length is. For example, build(0) writes "0000000000"; if that file is 700 bytes, the
        // second pass writes "0000000700" and is again 700 bytes, so the stated length is exact.
        all[0] = "<< /Linearized 1 /L " + QByteArray::number(length).rightJustified(10, '0') +
                 " /H [ 0 0 ] /O 4 /E 0 /N " + QByteArray::number(pages) + " /T 0 >>";
        return assemblePdf(all, 2);
    };
    // Two passes: the first only measures the size, and the second writes that size into the
    // dictionary.
    return build(build(0).size());
}

// A converter that converts nothing: it answers at once, and a request to tell the page count
// is told the count the test chose. The requests it was given stay for the test to see.
class CountingService final : public ConversionService {
public:
    // pages is the count reported for every startCountingPages call, whatever file is named.
    explicit CountingService(int pages) : m_pages(pages) {}
    int parallelism() const override { return 2; }
    bool convertsRanges() override { return true; }
    quint64 start(const ConversionRequest &request, const QString &textPath) override {
        return answer(request, textPath, false);
    }
    quint64 startCountingPages(const ConversionRequest &request, const QString &textPath) override {
        return answer(request, textPath, true);
    }
    void cancel(quint64) override {}
    void cancelAll() override {}

    // Every start and startCountingPages call is appended in call order, including the first.
    std::vector<ConversionRequest> requests;

private:
    // Each request gets one page of text, "page" and a form feed. The answer arrives through a
    // zero-delay timer, so the caller has the ticket before pagesCounted or the completion for it
    // is emitted.
    quint64 answer(const ConversionRequest &request, const QString &textPath, bool tell) {
        const quint64 ticket = newTicket();
        requests.push_back(request);
        writeFile(textPath, "page\f");
        // When counting is asked for, pagesCounted is emitted before complete, so the count is
        // known by the time the request finishes.
        QTimer::singleShot(0, this, [this, ticket, tell] {
            if (tell)
                Q_EMIT pagesCounted(ticket, m_pages);
            complete(ticket, ConversionFailure::None);
        });
        return ticket;
    }

    int m_pages;
};

} // namespace

class TestHostile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Most later tests copy, lock or convert this one-line file, so it must be written first.
        writeTextPdf(path(QStringLiteral("good.pdf")), QStringList{QStringLiteral("good line")});
        m_copying = writeCopyingConverter(path(QStringLiteral("copying-converter")));
    }

    void badFilesAreNamedAndTheRunGoesOn() {
        const QByteArray good = readAll(path(QStringLiteral("good.pdf")));
        writeFile(path(QStringLiteral("not-a-pdf.pdf")), "GIF89a this is a picture");
        writeFile(path(QStringLiteral("truncated.pdf")), good.left(good.size() / 2));
        writeFile(path(QStringLiteral("empty.pdf")), QByteArray());
        // A folder and a FIFO both carry a .pdf name. The FIFO has no writer, so a reader that
        // opened it and waited for data would block; the test requires it to fail as NotPdf
        // instead.
        QDir().mkpath(path(QStringLiteral("folder.pdf")));
        QVERIFY(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.pdf"))).constData(), 0600) ==
                0);
        // A copy of good.pdf whose name holds a newline and a tab. It is not among the five
        // failures, and only one "good line" row is expected.
        QFile::copy(path(QStringLiteral("good.pdf")), path(QStringLiteral("new\nline\ttab.pdf")));
        const QStringList names{
            QStringLiteral("good.pdf"),          QStringLiteral("not-a-pdf.pdf"),
            QStringLiteral("truncated.pdf"),     QStringLiteral("empty.pdf"),
            QStringLiteral("folder.pdf"),        QStringLiteral("pipe.pdf"),
            QStringLiteral("new\nline\ttab.pdf")};
        QStringList paths;
        for (const QString &name : names)
            paths << path(name);
        const Run run = extractAll(paths);
        QCOMPARE(run.rows, QStringList{QStringLiteral("good line")}); // the copy adds no duplicate
        // Each is named for what it is.
        const QStringList reasons{RunReasons::NotPdf, RunReasons::Damaged, RunReasons::NotPdf,
                                  RunReasons::NotPdf, RunReasons::NotPdf};
        // Seven inputs and five failures: good.pdf and the renamed copy succeed.
        QCOMPARE(int(run.report.failures.size()), 5);
        for (int i = 0; i < 5; ++i) {
            // Failures are expected in input order. Index i+1 skips good.pdf, so failure 0 is
            // not-a-pdf.pdf and failure 4 is pipe.pdf.
            QCOMPARE(run.report.failures[size_t(i)].path, paths[i + 1]);
            QCOMPARE(run.report.failures[size_t(i)].reason, reasons[i]);
        }
    }

    void unreadableFile() {
        // Root can read a file without read permission, so the check below would not hold.
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        writeFile(path(QStringLiteral("secret.pdf")), readAll(path(QStringLiteral("good.pdf"))));
        // Only the owner-write bit is left, so opening the file for reading is refused.
        QFile::setPermissions(path(QStringLiteral("secret.pdf")), QFileDevice::WriteOwner);
        const Run run = extractAll({path(QStringLiteral("secret.pdf"))});
        QCOMPARE(run.report.failures.front().reason, RunReasons::NoPermission);
    }

    void aNameThatIsNotUtf8() {
        // Made and passed as raw bytes, as a script would.
        const QByteArray name = QFile::encodeName(m_dir.path()) + "/bad\xff\xfe name.pdf";
        // decodeName may not give back the raw bytes, so a hard link created from the raw byte
        // name is the fallback.
        QVERIFY(QFile::copy(path(QStringLiteral("good.pdf")), QFile::decodeName(name)) ||
                ::link(QFile::encodeName(path(QStringLiteral("good.pdf"))).constData(),
                       name.constData()) == 0);
        QProcess shell;
        // $0 is the CLI, $1 the folder and $2 good.pdf. printf writes the same two bytes used in
        // the name, so the shell passes the name as bytes, never as a QString.
        shell.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("exec \"$0\" --json \"$1\"/bad$(printf '\\377\\376') name.pdf \"$2\""),
             QStringLiteral(TESSALINE_CLI), m_dir.path(), path(QStringLiteral("good.pdf"))});
        QVERIFY(shell.waitForFinished(60000));
        // Either status is accepted; the test requires only that good.pdf's row appears in the
        // JSON "rows", where each row is an array of cells.
        QVERIFY(shell.exitCode() == 0 || shell.exitCode() == 1);
        const QJsonObject json = QJsonDocument::fromJson(shell.readAllStandardOutput()).object();
        QVERIFY(json[QStringLiteral("rows")].toArray().contains(
            QJsonArray{QStringLiteral("good line")}));
    }

    void aTenMegabyteLine() {
        // 10 × 1024 × 1024 = 10,485,760 'x' bytes, with no newline inside.
        QByteArray text(10 * 1024 * 1024, 'x');
        text.prepend("before\n");
        text.append("\nafter\n");
        writeFile(path(QStringLiteral("long-line.txt")), text);
        // The copying converter passes the text file through as is, so the rows are the file's own
        // three lines.
        const Run run = extractAll({path(QStringLiteral("long-line.txt"))}, m_copying);
        QCOMPARE(run.rows.size(), 3);
        // The long line arrives whole, neither cut short nor split into more rows.
        QCOMPARE(run.rows[1].size(), 10 * 1024 * 1024);
        QCOMPARE(run.rows[2], QStringLiteral("after"));
    }

    void endlessTextIsStoppedByTheTimeLimit() {
        const QString endless = path(QStringLiteral("endless-converter"));
        // The for loop leaves last set to the final argument, which is the output path; the script
        // then writes to it forever.
        writeFile(endless, "#!/bin/sh\nfor last; do :; done\n"
                           "while :; do echo 'more text more text more text'; done > \"$last\"\n");
        QFile::setPermissions(endless, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // A time limit of 1 is the only thing that can end this conversion.
        const Run run = extractAll({path(QStringLiteral("good.pdf"))}, endless, 1);
        // The text written before the stop gives no rows.
        QVERIFY(run.rows.isEmpty());
        QCOMPARE(run.report.failures.front().reason, RunReasons::TimedOut);
    }

    void aHundredThousandFiles() {
        QStringList paths;
        paths.reserve(100000);
        // 100,000 paths in a folder that does not exist, each expected as its own failure.
        for (int i = 0; i < 100000; ++i)
            paths << path(QStringLiteral("missing/%1.pdf").arg(i));
        // good.pdf comes last, so it is converted only after every missing file has failed.
        paths << path(QStringLiteral("good.pdf"));
        const Run run = extractAll(paths);
        QCOMPARE(int(run.report.failures.size()), 100000);
        QCOMPARE(run.rows, QStringList{QStringLiteral("good line")});
    }

    void aPasswordOfEveryPrintableCharacter_data() {
        QTest::addColumn<QString>("converter");
        QTest::addColumn<QByteArray>("password");
        QByteArray all;
        // Characters 32 to 126: all 95 printable ASCII characters, space, quotes and backslash
        // included.
        for (char c = 32; c < 127; ++c)
            all += c;
        // Only the workers converter is tested. With pdftotext processes a password is refused, as
        // pdftotextProcessesGetNoPassword shows.
        QTest::newRow("workers, all at once") << QStringLiteral("workers") << all;
    }
    void aPasswordOfEveryPrintableCharacter() {
        QFETCH(QString, converter);
        QFETCH(QByteArray, password);
        writeProtectedPdf(path(QStringLiteral("good.pdf")), path(QStringLiteral("locked.pdf")),
                          QString::fromLatin1(password), QStringLiteral("owner"));
        // The trailing newline must not count as part of the password, or the file would not open
        // and the output check below would fail.
        writeFile(path(QStringLiteral("password.txt")), password + '\n');
        QProcess cli;
        cli.start(QStringLiteral(TESSALINE_CLI),
                  {QStringLiteral("--converter"), converter, QStringLiteral("--password-file"),
                   path(QStringLiteral("password.txt")), path(QStringLiteral("locked.pdf"))});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.readAllStandardOutput(), QByteArray("good line\n"));
        QCOMPARE(cli.exitCode(), 0);
    }

    void pdftotextProcessesGetNoPassword() {
        // On a command line, any local user could read it: a file that needs it is named, and
        // the others are converted as if no password was given.
        writeProtectedPdf(path(QStringLiteral("good.pdf")), path(QStringLiteral("locked.pdf")),
                          QStringLiteral("secret"), QStringLiteral("owner"));
        writeFile(path(QStringLiteral("password.txt")), "secret\n");
        writeFile(path(QStringLiteral("bad.pdf")), "GIF89a this is a picture");
        QProcess cli;
        cli.start(QStringLiteral(TESSALINE_CLI),
                  {QStringLiteral("--converter"), QStringLiteral("pdftotext"),
                   QStringLiteral("--password-file"), path(QStringLiteral("password.txt")),
                   path(QStringLiteral("locked.pdf")), path(QStringLiteral("good.pdf")),
                   path(QStringLiteral("bad.pdf"))});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.readAllStandardOutput(), QByteArray("good line\n"));
        // Line endings are made uniform so the checks do not depend on them.
        const QByteArray err = cli.readAllStandardError().replace("\r\n", "\n");
        // A failure line is the path followed by the reason text.
        QVERIFY(err.contains(path(QStringLiteral("locked.pdf")).toUtf8() +
                             RunReasons::PasswordNotPassed.toUtf8()));
        QVERIFY(!err.contains(path(QStringLiteral("good.pdf")).toUtf8()));
        // bad.pdf is still named with the "  - " separator, but for its own reason, not
        // PasswordNotPassed.
        QVERIFY(err.contains(path(QStringLiteral("bad.pdf")).toUtf8() + "  - "));
        QVERIFY(!err.contains(path(QStringLiteral("bad.pdf")).toUtf8() +
                              RunReasons::PasswordNotPassed.toUtf8()));
        // Status 1 because locked.pdf and bad.pdf were named, even though good.pdf converted.
        QCOMPARE(cli.exitCode(), 1);
    }

    void ctrlCKeepsTheRowsAndExits130() {
        const QString slow = path(QStringLiteral("slow-converter"));
        // Only a first argument containing "slow" sleeps. The unusual duration gives pgrep a
        // command line that no other process is likely to have.
        writeFile(
            slow,
            "#!/bin/sh\ncase \"$1\" in *slow*) exec sleep 617;; esac\nexec pdftotext \"$@\"\n");
        QFile::setPermissions(slow, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QFile::copy(path(QStringLiteral("good.pdf")), path(QStringLiteral("slow.pdf")));
        QProcess cli;
        // With --jobs 1, good.pdf is converted before slow.pdf, so its row is written before the
        // interrupt.
        cli.start(QStringLiteral(TESSALINE_CLI),
                  {QStringLiteral("--converter"), QStringLiteral("pdftotext"),
                   QStringLiteral("--converter-program"), slow, QStringLiteral("--jobs"),
                   QStringLiteral("1"), path(QStringLiteral("good.pdf")),
                   path(QStringLiteral("slow.pdf"))});
        QVERIFY(cli.waitForStarted());
        // The slow conversion has begun once its sleep is running.
        QTRY_VERIFY_WITH_TIMEOUT(isRunning(QStringLiteral("sleep 617")), 30000);
        ::kill(pid_t(cli.processId()), SIGINT);
        QVERIFY(cli.waitForFinished(30000));
        // 130 is 128 plus SIGINT's number, 2.
        QCOMPARE(cli.exitCode(), 130);
        QCOMPARE(cli.readAllStandardOutput(), QByteArray("good line\n"));
        QVERIFY(cli.readAllStandardError().startsWith("Stopped."));
    }

    // A page count is the document's word: a file claiming two billion pages is read in the
    // usual time and memory, and gives its one page's text.
    void aPageCountThatLiesIsNotBelieved() {
        // INT_MAX claimed pages, against one real page.
        writeFile(path(QStringLiteral("liar.pdf")), linearizedLiar(INT_MAX));
        QProcess cli;
#ifndef TESSALINE_ADDRESS_SANITIZER
        // Before, the ranges of the claimed pages were counted out until memory ran out.
        cli.setChildProcessModifier([] {
            // 768 << 20 = 805,306,368 bytes of address space, set in the child before it execs the
            // CLI. The cap is left off under the address sanitizer, whose shadow memory alone
            // needs more address space than this.
            const rlimit limit{rlim_t(768) << 20, rlim_t(768) << 20};
            ::setrlimit(RLIMIT_AS, &limit);
        });
#endif
        cli.start(QStringLiteral(TESSALINE_CLI), {QStringLiteral("--jobs"), QStringLiteral("2"),
                                                  path(QStringLiteral("liar.pdf"))});
        QVERIFY(cli.waitForFinished(60000));
        // A run killed by the memory cap would end as a crash, not a normal exit.
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.readAllStandardOutput(), QByteArray("Hello liar page\n"));
        QCOMPARE(cli.exitCode(), 0);
    }

    // Whatever count a converter tells, the ranges are few and cover the pages once; a count no
    // file of its size could hold is one range to wherever the document really ends.
    void rangesOfAnyPageCountAreFew_data() {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QList<int>>("ranges"); // first and last page of each, in page order
        // The last page 0 stands for the end of the document, as the comment above the test says.
        QTest::newRow("absurd") << INT_MAX << QList<int>{51, 0};
        QTest::newRow("just past the first") << 51 << QList<int>{51, 51};
        // 950 pages after page 50 are split into eight ranges: seven of 119 pages (51–169,
        // 170–288, …, 765–883) and one of 117 (884–1000).
        QTest::newRow("many") << 1000 << QList<int>{51,  169, 170, 288, 289, 407, 408, 526,
                                                    527, 645, 646, 764, 765, 883, 884, 1000};
    }
    void rangesOfAnyPageCountAreFew() {
        QFETCH(int, pages);
        QFETCH(QList<int>, ranges);
        // A file of a few kilobytes: room for a thousand pages' objects, not for two billion.
        writeTextPdf(path(QStringLiteral("counted.pdf")),
                     std::vector<QStringList>(8, QStringList{QStringLiteral("some text")}));
        // Over 1000 bytes is the size this test assumes can hold a thousand pages' objects but not
        // INT_MAX pages'.
        QVERIFY(QFileInfo(path(QStringLiteral("counted.pdf"))).size() > 1000);
        CountingService service(pages);
        RunHarness h;
        h.useService(service);
        ConversionRequest request(path(QStringLiteral("counted.pdf")));
        // The service writes one page per request and never reads counted.pdf; only the count it
        // reports drives the ranges.
        const CheckedText result = h.convert(request);
        QCOMPARE(result.failure, ConversionFailure::None);
        finishConversion(result);
        QList<int> asked;
        // Starts at 1: the first request is left out, and every expected list begins at page 51.
        for (size_t i = 1; i < service.requests.size(); ++i)
            asked << service.requests[i].pages.first() << service.requests[i].pages.last();
        std::vector<std::pair<int, int>> pairs;
        for (int i = 0; i + 1 < asked.size(); i += 2)
            pairs.emplace_back(asked[i], asked[i + 1]);
        // Sorting by first page makes the check independent of the order in which requests were
        // started.
        std::sort(pairs.begin(), pairs.end());
        asked.clear();
        for (const auto &[first, last] : pairs)
            asked << first << last;
        QCOMPARE(asked, ranges);
    }

    // Every range of a long document must read the same file: one replaced while its ranges
    // convert is named, never a blend of two documents.
    void aFileReplacedBetweenRangesIsNamed() {
        std::vector<QStringList> oldPages, newPages;
        for (int page = 1; page <= 130; ++page)
            oldPages.push_back({QStringLiteral("old page %1").arg(page)});
        for (int page = 1; page <= 100; ++page)
            newPages.push_back({QStringLiteral("new page %1").arg(page)});
        const QString file = path(QStringLiteral("replaced.pdf"));
        writeTextPdf(file, oldPages);
        writeTextPdf(path(QStringLiteral("replacement.pdf")), newPages);
        // Real workers read the file, so the replacement is seen by whatever reads happen after
        // it.
        WorkerPool workers(QStringLiteral(TESSALINE_CONVERT), 2);
        RunHarness h;
        h.useService(workers);
        // The first range has told the count and read its pages from the old file; the file is
        // replaced before the other ranges open it.
        QObject::connect(&workers, &ConversionService::pagesCounted, &workers, [&] {
            QFile::remove(file);
            QVERIFY(QFile::rename(path(QStringLiteral("replacement.pdf")), file));
        });
        ConversionRequest request(file);
        const CheckedText result = h.convert(request);
        // The run must reject the file rather than mix old and new pages.
        QCOMPARE(result.failure, ConversionFailure::ChangedWhileRead);
        QVERIFY(result.textPath.isEmpty() || !QFileInfo::exists(result.textPath));
        // No text file may be left in the installation folder after the rejected conversion.
        QCOMPARE(QDir(h.installation.folder()).entryList(QDir::Files), QStringList{});
        // false is passed as the second argument; with it, this failure maps to the
        // ChangedWhileRead reason.
        QCOMPARE(RunReasons::forFailure(result.failure, false), RunReasons::ChangedWhileRead);
    }

private:
    static bool isRunning(const QString &commandLine) {
        QProcess pgrep;
        // -f matches against the full command line, so "sleep 617" finds the slow converter's
        // sleep; pgrep's exit status is 0 only when some process matches.
        pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-f"), commandLine});
        pgrep.waitForFinished();
        return pgrep.exitCode() == 0;
    }
    static QByteArray readAll(const QString &file) {
        QFile in(file);
        // An empty array also stands for a file that could not be opened.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    QString path(const QString &name) const {
        return m_dir.filePath(name);
    }

    QTemporaryDir m_dir;
    QString m_copying;
};

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
