// tessaline-cli: the rows, the JSON object and lines, passwords, exit statuses and usage errors;
// rows that reach a pipe while the run goes on, a reader that leaves early, lists of files read
// from standard input, the progress line on a terminal, and a run from its cache folder that
// starts no process.
#include "cli/progressline.h"
#include "cli/rowprinter.h"
#include "cliharness.h"
#include "conversion/conversionservice.h"
#include "engine/extractionjob.h"
#include "pdffixtures.h"
#include "results/resulttable.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace PdfFixtures;

namespace {

// A pseudo-terminal whose other side a program writes to, as to a person's terminal.
class PseudoTerminal {
public:
    // Opens the controlling side of a new pseudo-terminal. O_NOCTTY keeps it from becoming this
    // process's controlling terminal, and O_CLOEXEC keeps it out of the programs the tests start.
    // The other side can be opened by path only after grantpt and unlockpt both succeed. If either
    // fails, the descriptor is closed and m_fd becomes -1, which isOpen then reports as false.
    PseudoTerminal() : m_fd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (m_fd >= 0 && (::grantpt(m_fd) != 0 || ::unlockpt(m_fd) != 0)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    // Closes only a descriptor that was really opened, so a failed constructor leaves nothing to
    // close.
    ~PseudoTerminal() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The object owns one descriptor. A copy would close it a second time in its destructor, so
    // copying and moving are both refused.
    Q_DISABLE_COPY_MOVE(PseudoTerminal)

    bool isOpen() const { return m_fd >= 0; }
    // The path a program opens to write to the terminal.
    QString side() const { return QString::fromLocal8Bit(::ptsname(m_fd)); }
    // What was written so far, as the terminal shows it (lines end with CR LF).
    QByteArray screen() const {
        // Everything the program wrote must fit in the terminal's buffer until now, because
        // callers read the screen only after the program has finished. A writer that meets a full
        // buffer waits, and the caller's waitForFinished would then time out.
        QByteArray screen;
        ::fcntl(m_fd, F_SETFL, O_NONBLOCK);
        char buffer[4096];
        // With O_NONBLOCK set just above, read returns -1 instead of waiting once nothing is left,
        // so the loop ends on that or on 0. After the first call the descriptor stays
        // non-blocking.
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            screen.append(buffer, got);
        // Holds whatever the terminal's line discipline passed on, so the program's LF arrives
        // here as CR LF.
        return screen;
    }

private:
    // The controlling side's descriptor, or -1 when opening or unlocking failed.
    int m_fd;
};

} // namespace

// Runs tessaline-cli in three ways. runCliInProcess covers arguments and output. QProcess on the
// built TESSALINE_CLI covers pipes, signals, terminals and resource limits.
// installWithRecordingConverters makes copies whose converter starts are counted. All fixtures
// live in m_dir and are written once by initTestCase, so every later slot relies on the files it
// makes.
class TestCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this once before any other slot. A fixture written here is shared by all the
    // slots that name it, and none of them writes it again.
    void initTestCase() {
        // If the temporary folder could not be made, none of the writes below can succeed, so the
        // run stops here.
        QVERIFY(m_dir.isValid());
        // a.pdf's two lines are the rows most outcomes below expect: "first line\nsecond line\n".
        writeTextPdf(path(QStringLiteral("a.pdf")),
                     QStringList{QStringLiteral("first line"), QStringLiteral("second line")});
        // locked.pdf is a.pdf behind a password. right.pw holds the same first text given here,
        // followed by a line end. wrong.pw holds a different one.
        writeProtectedPdf(path(QStringLiteral("a.pdf")), path(QStringLiteral("locked.pdf")),
                          QStringLiteral("open sesame"), QStringLiteral("owner"));
        // An image-only PDF. jsonNamesEveryFailure expects it to fail with RunReasons::Unreadable.
        writeImagePdf(path(QStringLiteral("scan.pdf")));
        // The trailing newline is part of the file as written. The row "right" still expects
        // status 0, so the program must take the password without that line end.
        writeFile(path(QStringLiteral("right.pw")), "open sesame\n");
        writeFile(path(QStringLiteral("wrong.pw")), "guess\n");
        // b.pdf contributes "third line", which tells its rows apart from a.pdf's in every
        // combined output.
        writeTextPdf(path(QStringLiteral("b.pdf")), QStringList{QStringLiteral("third line")});
        // The same content as a.pdf, but the name contains "slow", which is the pattern
        // slow-converter matches on.
        QFile::copy(path(QStringLiteral("a.pdf")), path(QStringLiteral("slow.pdf")));
        // The slow conversion becomes a sleep whose command line names this test process alone.
        m_marker = QStringLiteral("sleep %1").arg(5000000 + QCoreApplication::applicationPid());
        // With any argument containing "slow", the script execs the marker's sleep. The shell is
        // then replaced rather than kept as a parent, so pgrep -f finds the sleep's own command
        // line. Every other call runs pdftotext with the same arguments. For a process id of 4321
        // the marker is "sleep 5004321".
        writeFile(path(QStringLiteral("slow-converter")),
                  "#!/bin/sh\ncase \"$*\" in *slow*) exec " + m_marker.toUtf8() +
                      ";; esac\nexec pdftotext \"$@\"\n");
        // Only read and execute bits for the owner. The shell must be able to read a script in
        // order to run it, so both bits are needed.
        QFile::setPermissions(path(QStringLiteral("slow-converter")),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // The copying converter makes a file's own bytes come out as its text. cells.txt, long.txt
        // and controls.pdf depend on this, and so does the "%PDF" output in
        // aKeptTextIsServedOnlyToTheConverterThatMadeIt.
        writeCopyingConverter(path(QStringLiteral("copying-converter")));
    }

    // One good path and three that fail for different reasons. The status is 1, a.pdf's rows are
    // still there, and each bad file gets one failure entry in command-line order: locked, then
    // scan, then missing.
    void jsonNamesEveryFailure() {
        const CliOutcome o =
            runCliInProcess({QStringLiteral("--json"), path(QStringLiteral("a.pdf")),
                             path(QStringLiteral("locked.pdf")), path(QStringLiteral("scan.pdf")),
                             path(QStringLiteral("missing.pdf"))});
        QCOMPARE(o.status, 1);
        // If stdout is not a JSON object, object() is empty and every compare below fails, not
        // just the first.
        const QJsonObject json = QJsonDocument::fromJson(o.out.toUtf8()).object();
        QCOMPARE(json[QStringLiteral("columns")].toArray(), QJsonArray{QStringLiteral("Results")});
        QCOMPARE(json[QStringLiteral("rows")].toArray(),
                 (QJsonArray{QJsonArray{QStringLiteral("first line")},
                             QJsonArray{QStringLiteral("second line")}}));
        const QJsonArray failures = json[QStringLiteral("failures")].toArray();
        // Exactly three entries: the good file adds none, and no file is named twice.
        QCOMPARE(failures.size(), 3);
        QCOMPARE(failures[0].toObject()[QStringLiteral("path")].toString(),
                 path(QStringLiteral("locked.pdf")));
        QCOMPARE(failures[0].toObject()[QStringLiteral("reason")].toString(),
                 RunReasons::Protected);
        QCOMPARE(failures[1].toObject()[QStringLiteral("reason")].toString(),
                 RunReasons::Unreadable);
        QCOMPARE(failures[2].toObject()[QStringLiteral("reason")].toString(), RunReasons::Missing);
        // Inside the JSON the message uses CR LF. Plain standard error to a pipe uses LF alone, as
        // theProgramItself checks.
        const QString message = json[QStringLiteral("message")].toString();
        QVERIFY(message.startsWith(
            QStringLiteral("Done.\r\nThe following files could not be read:\r\n")));
        // The same failure list also goes to standard error, beside the JSON on standard output.
        QVERIFY(o.err.contains(QStringLiteral("The following files could not be read:")));
    }

    // Each row names a password file in m_dir and gives the expected status, standard output, and
    // text that standard error must contain.
    void passwordFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("right") << "right.pw" << 0 << "first line\nsecond line\n" << QString();
        // The wrong password gives status 1, no rows at all, and RunReasons::WrongPassword on
        // standard error.
        QTest::newRow("wrong") << "wrong.pw" << 1 << QString() << RunReasons::WrongPassword;
    }
    // The password file comes before the path, and only locked.pdf is given, so the status depends
    // on that file alone.
    void passwordFile() {
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const CliOutcome o = runCliInProcess(
            {QStringLiteral("--password-file"), path(file), path(QStringLiteral("locked.pdf"))});
        QCOMPARE(o.status, status);
        QCOMPARE(o.out, out);
        QVERIFY(o.err.contains(err));
    }

    // The same file is given twice and --keep-duplicates lets the second pass's identical rows
    // through. That gives four rows, two per pass, each made of the path, a TAB, then the line.
    void rowsAreTabSeparated() {
        const CliOutcome o =
            runCliInProcess({QStringLiteral("--source-column"), QStringLiteral("--keep-duplicates"),
                             path(QStringLiteral("a.pdf")), path(QStringLiteral("a.pdf"))});
        QCOMPARE(o.status, 0);
        const QString a = path(QStringLiteral("a.pdf"));
        QCOMPARE(o.out,
                 a + QStringLiteral("\tfirst line\n") + a + QStringLiteral("\tsecond line\n") + a +
                     QStringLiteral("\tfirst line\n") + a + QStringLiteral("\tsecond line\n"));
        // Nothing but the final message reaches standard error when every file is read.
        QCOMPARE(o.err, QStringLiteral("Done.\n"));
    }

    // The --jsonl form writes one complete JSON object per line. Here a missing file sits between
    // two good ones.
    void jsonLinesComeOneObjectALine() {
        const CliOutcome o =
            runCliInProcess({QStringLiteral("--jsonl"), QStringLiteral("--page-column"),
                             path(QStringLiteral("a.pdf")), path(QStringLiteral("missing.pdf")),
                             path(QStringLiteral("b.pdf"))});
        QCOMPARE(o.status, 1);
        // The output must end with a line end. chopped(1) removes it so that split does not
        // produce an empty last element that would fail to parse.
        QVERIFY(o.out.endsWith(QLatin1Char('\n')));
        QList<QJsonObject> lines;
        for (const QString &line : o.out.chopped(1).split(QLatin1Char('\n'))) {
            // error{} starts as NoError. Each line must parse alone as an object, and QVERIFY2
            // prints the offending line.
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
            QVERIFY2(error.error == QJsonParseError::NoError && document.isObject(),
                     qPrintable(line));
            lines << document.object();
        }
        // Six objects: the header, a.pdf's two rows, the failure for missing.pdf, b.pdf's row, and
        // the closing message.
        QCOMPARE(lines.size(), 6);
        // With --page-column the Page column comes before Results, and page numbers are JSON
        // numbers: here 1, not "1".
        QCOMPARE(lines[0],
                 (QJsonObject{{QStringLiteral("columns"),
                               QJsonArray{QStringLiteral("Page"), QStringLiteral("Results")}}}));
        QCOMPARE(lines[1], (QJsonObject{{QStringLiteral("row"),
                                         QJsonArray{1, QStringLiteral("first line")}}}));
        QCOMPARE(lines[2], (QJsonObject{{QStringLiteral("row"),
                                         QJsonArray{1, QStringLiteral("second line")}}}));
        // Each failure in its place among the rows, as the files are read.
        QCOMPARE(
            lines[3],
            (QJsonObject{{QStringLiteral("failure"),
                          QJsonObject{{QStringLiteral("path"), path(QStringLiteral("missing.pdf"))},
                                      {QStringLiteral("reason"), RunReasons::Missing}}}}));
        QCOMPARE(lines[4], (QJsonObject{{QStringLiteral("row"),
                                         QJsonArray{1, QStringLiteral("third line")}}}));
        // The last object carries the same CR LF message as the --json form.
        QVERIFY(lines[5][QStringLiteral("message")].toString().startsWith(
            QStringLiteral("Done.\r\nThe following files could not be read:\r\n")));
        // That last object holds only the message key.
        QCOMPARE(lines[5].size(), 1);
    }

    // text is written as cells.txt. cell is what the JSON forms must carry unchanged, and out is
    // the escaped TAB form on standard output.
    void cellsStayOnOneLine_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("out");
        // In between mode the piece runs from <b> across the line end to </b>. On the row line,
        // that line end becomes a backslash followed by n.
        QTest::newRow("a piece between X and Y spans lines")
            << QByteArray("intro <b>one\ntwo</b> out\n")
            << QStringList{QStringLiteral("--mode"),  QStringLiteral("between"),
                           QStringLiteral("--start"), QStringLiteral("<b>"),
                           QStringLiteral("--end"),   QStringLiteral("</b>")}
            << QStringLiteral("<b>one\ntwo</b>") << QStringLiteral("<b>one\\ntwo</b>\n");
        // Each TAB becomes backslash-t, the CR becomes backslash-r, and a backslash is doubled.
        // "C:\dir" therefore prints as "C:\\dir", so a printed backslash-t can only mean a TAB.
        QTest::newRow("TAB, backslash and CR in a line")
            << QByteArray("name\tC:\\dir\rover\n") << QStringList{}
            << QStringLiteral("name\tC:\\dir\rover") << QStringLiteral("name\\tC:\\\\dir\\rover\n");
        // A line with nothing to escape prints exactly as read.
        QTest::newRow("nothing to escape")
            << QByteArray("plain line\n") << QStringList{} << QStringLiteral("plain line")
            << QStringLiteral("plain line\n");
    }
    void cellsStayOnOneLine() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, arguments);
        QFETCH(QString, cell);
        QFETCH(QString, out);
        // The file is rewritten for each data row, so each row sees only its own text.
        writeFile(path(QStringLiteral("cells.txt")), text);
        // pdftotext is named as the converter, but copying-converter runs in its place, so the
        // text file's bytes reach the row logic unchanged.
        const CliOutcome o =
            runCliInProcess(QStringList{QStringLiteral("--converter"), QStringLiteral("pdftotext"),
                                        QStringLiteral("--converter-program"),
                                        path(QStringLiteral("copying-converter"))} +
                            arguments + QStringList{path(QStringLiteral("cells.txt"))});
        QCOMPARE(o.status, 0);
        QCOMPARE(o.out, out);
        // The JSON forms carry the cell as it is.
        const CliOutcome json = runCliInProcess(
            QStringList{QStringLiteral("--json"), QStringLiteral("--converter"),
                        QStringLiteral("pdftotext"), QStringLiteral("--converter-program"),
                        path(QStringLiteral("copying-converter"))} +
            arguments + QStringList{path(QStringLiteral("cells.txt"))});
        // The --json form has a single row holding a single cell, equal byte for byte to cell.
        QCOMPARE(
            QJsonDocument::fromJson(json.out.toUtf8()).object()[QStringLiteral("rows")].toArray(),
            QJsonArray{QJsonArray{cell}});
    }

    // first is the exact prefix expected before the slow file's conversion. For --json it stops
    // inside the open rows array, because the closing brackets can come only when the run ends.
    void firstRowsReachAPipeWhileTheRunGoesOn_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("first");
        QTest::newRow("rows") << QStringList{} << QByteArray("first line\nsecond line\n");
        QTest::newRow("--jsonl") << QStringList{QStringLiteral("--jsonl")}
                                 << QByteArray("{\"columns\":[\"Results\"]}\n{\"row\":[\"first "
                                               "line\"]}\n{\"row\":[\"second line\"]}\n");
        QTest::newRow("--json") << QStringList{QStringLiteral("--json")}
                                << QByteArray("{\"columns\":[\"Results\"],\"rows\":[[\"first "
                                              "line\"],[\"second line\"]");
    }
    // Proves that rows are flushed as each file finishes, not held until exit. A sleeping
    // conversion keeps the program alive while the output is read.
    void firstRowsReachAPipeWhileTheRunGoesOn() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, first);
        // The second file's conversion never ends by itself.
        QProcess cli;
        // --jobs 1 runs one conversion at a time, so a.pdf's rows are complete while slow.pdf's
        // conversion sleeps.
        cli.start(QStringLiteral(TESSALINE_CLI),
                  arguments << QStringLiteral("--converter") << QStringLiteral("pdftotext")
                            << QStringLiteral("--converter-program")
                            << path(QStringLiteral("slow-converter")) << QStringLiteral("--jobs")
                            << QStringLiteral("1") << path(QStringLiteral("a.pdf"))
                            << path(QStringLiteral("slow.pdf")));
        // Collects output until it reaches the expected length. The loop also stops after 30 s
        // pass with nothing new, and the shorter result then fails the compare.
        QByteArray out;
        while (out.size() < first.size() && cli.waitForReadyRead(30000))
            out += cli.readAllStandardOutput();
        QCOMPARE(out, first);
        // Still running here means the rows were written before the end, not at exit.
        QCOMPARE(cli.state(), QProcess::Running);
        // The program's own process id receives the signal; the sleeping converter does not.
        QCOMPARE(::kill(pid_t(cli.processId()), SIGTERM), 0);
        QVERIFY(cli.waitForFinished(30000));
        // A normal exit whose code names the signal: 128 + 15 = 143 on Linux.
        QCOMPARE(cli.exitCode(), 128 + SIGTERM);
        // The marker's sleep must be gone too, so ending the program also ended the converter it
        // started.
        QVERIFY(!converterRunning());
    }

    // Each row chooses an output form. With --save-spaced the rows go to a file.
    void aReaderThatLeavesEndsTheRunQuietly_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("rows") << QStringList{};
        QTest::newRow("--jsonl") << QStringList{QStringLiteral("--jsonl")};
        QTest::newRow("--json") << QStringList{QStringLiteral("--json")};
        // The file is removed at the start of each run so an earlier row's file cannot remain.
        QTest::newRow("--save-spaced")
            << QStringList{QStringLiteral("--save-spaced"), path(QStringLiteral("spaced.txt"))};
    }
    // Standard output is a pipe whose reader goes away while a conversion is still sleeping. The
    // program must then stop with status 0, say nothing, and leave no converter behind.
    void aReaderThatLeavesEndsTheRunQuietly() {
        QFETCH(QStringList, arguments);
        QFile::remove(path(QStringLiteral("spaced.txt")));
        // Standard output is a pipe this test reads and then closes, while a conversion runs.
        int pipe[2];
        // With O_CLOEXEC, both ends close when the program execs. The exception is the copy dup2
        // makes on standard output, since dup2 clears close-on-exec on the new descriptor. The
        // program is therefore the only writer once this process closes its own write end below.
        QCOMPARE(::pipe2(pipe, O_CLOEXEC), 0);
        QProcess cli;
        // The modifier runs in the child between fork and exec. Capturing pipe by reference is
        // valid there because fork copied this process's memory.
        cli.setChildProcessModifier([&pipe] { ::dup2(pipe[1], STDOUT_FILENO); });
        cli.start(QStringLiteral(TESSALINE_CLI),
                  arguments << QStringLiteral("--converter") << QStringLiteral("pdftotext")
                            << QStringLiteral("--converter-program")
                            << path(QStringLiteral("slow-converter")) << QStringLiteral("--jobs")
                            << QStringLiteral("1") << path(QStringLiteral("a.pdf"))
                            << path(QStringLiteral("slow.pdf")) << path(QStringLiteral("b.pdf")));
        ::close(pipe[1]);
        // The program must have started before reading, or the read end would already show end of
        // file with no writer.
        QVERIFY(cli.waitForStarted());
        char byte = 0;
        // One byte proves that output has begun before the reader leaves.
        QCOMPARE(::read(pipe[0], &byte, 1), 1);
        // Polls until the marker's sleep is running, so the reader leaves while a conversion is
        // underway rather than between files.
        QTRY_VERIFY_WITH_TIMEOUT(converterRunning(), 30000);
        ::close(pipe[0]);
        // The next write meets a pipe with no reader. The program must end on its own, within 30
        // s, with a normal exit.
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 0);
        // Nothing on standard error: a reader leaving is not reported as a failure.
        QCOMPARE(cli.readAllStandardError(), QByteArray());
        QVERIFY(!converterRunning());
    }

    // head -n 1 takes the first row and exits while the program is still writing. The run must
    // then end with status 0 and nothing on standard error.
    void aHeadEndsALongRunWithStatusZero() {
        // A file of many rows: the program is still writing when head has its line.
        QByteArray text;
        // Each row is "row number N" plus a line end. The 200000 rows come to 3488890 bytes, and
        // the file is listed twice, which is far more than a pipe holds at once.
        for (int i = 0; i < 200000; ++i)
            text += "row number " + QByteArray::number(i) + '\n';
        writeFile(path(QStringLiteral("long.txt")), text);
        QProcess cli;
        QProcess head;
        // Set before either process starts, this joins the program's standard output to head's
        // standard input.
        cli.setStandardOutputProcess(&head);
        head.start(QStringLiteral("head"), {QStringLiteral("-n"), QStringLiteral("1")});
        cli.start(QStringLiteral(TESSALINE_CLI),
                  {QStringLiteral("--converter"), QStringLiteral("pdftotext"),
                   QStringLiteral("--converter-program"), path(QStringLiteral("copying-converter")),
                   path(QStringLiteral("long.txt")), path(QStringLiteral("long.txt")),
                   path(QStringLiteral("slow.pdf"))});
        // head leaves after its first line, so the program's later writes meet a closed pipe.
        QVERIFY(head.waitForFinished(30000));
        // The first row arrives unchanged through the copying converter.
        QCOMPARE(head.readAllStandardOutput(), QByteArray("row number 0\n"));
        // slow.pdf is listed here, but copying-converter converts it, so nothing sleeps.
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(cli.readAllStandardError(), QByteArray());
    }

    // Each row gives the list's separator and an odd name holding the other kind of break. That is
    // a TAB in line mode, where TAB does not separate, and a line end in NUL mode. -0 and --null
    // are expected to act alike.
    void listsOfFilesFromStandardInput_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("odd");
        QTest::newRow("lines") << QStringList{QStringLiteral("--files-from"), QStringLiteral("-")}
                               << QByteArray("\n") << QStringLiteral("tab\there.pdf");
        QTest::newRow("--null") << QStringList{QStringLiteral("--null"),
                                               QStringLiteral("--files-from"), QStringLiteral("-")}
                                << QByteArray(1, '\0') << QStringLiteral("new\nline.pdf");
        QTest::newRow("-0") << QStringList{QStringLiteral("-0"), QStringLiteral("--files-from"),
                                           QStringLiteral("-")}
                            << QByteArray(1, '\0') << QStringLiteral("new\nline.pdf");
    }
    void listsOfFilesFromStandardInput() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, list);
        QFETCH(QString, odd);
        // The separator ends every entry, including the last.
        const QByteArray separator = list;
        const QString oddPath = path(odd);
        // QFile::copy refuses an existing destination, so a copy left from an earlier row is
        // removed first.
        QFile::remove(oddPath);
        QVERIFY(QFile::copy(path(QStringLiteral("b.pdf")), oddPath));
        QProcess cli;
        // a.pdf is given on the command line, and --source-column makes each row show where it
        // came from.
        cli.start(QStringLiteral(TESSALINE_CLI),
                  arguments << QStringLiteral("--source-column") << path(QStringLiteral("a.pdf")));
        // The listed files come after those of the command line, in the list's order.
        cli.write(QFile::encodeName(oddPath) + separator + separator +
                  QFile::encodeName(path(QStringLiteral("missing.pdf"))) + separator);
        // Closing the write side gives the list its end. The list held the odd name, an empty
        // entry made by the doubled separator, and missing.pdf.
        cli.closeWriteChannel();
        QVERIFY(cli.waitForFinished(60000));
        // Status 1 comes from missing.pdf. The empty entry adds no row to the expected output.
        QCOMPARE(cli.exitCode(), 1);
        // The odd name appears in the source cell escaped the same way as any cell, with TAB as
        // backslash-t and a line end as backslash-n.
        const QString escaped = QString(oddPath)
                                    .replace(QLatin1Char('\t'), QStringLiteral("\\t"))
                                    .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        const QString a = path(QStringLiteral("a.pdf"));
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()),
                 a + QStringLiteral("\tfirst line\n") + a + QStringLiteral("\tsecond line\n") +
                     escaped + QStringLiteral("\tthird line\n"));
        // The missing file is named on standard error with two spaces before the dash.
        QVERIFY(cli.readAllStandardError().contains("missing.pdf  - the file is missing."));
        QFile::remove(oddPath);
    }

    // The row "shown" expects a progress line on the terminal; --quiet expects only the final
    // message.
    void progressOnATerminal_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << QStringList{} << true;
        QTest::newRow("--quiet") << QStringList{QStringLiteral("--quiet")} << false;
    }
    // Only standard error is a terminal. The progress line goes there, while the rows go to a pipe
    // untouched.
    void progressOnATerminal() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, shown);
        // The last argument is in milliseconds, as both cases show. 65400 ms is 65 s, shown as
        // 1:05. 3723000 ms is 3723 s, which is 1 h 2 min 3 s, shown as 1:02:03, so hours appear
        // only past an hour.
        QCOMPARE(ProgressLine::text(12, 400, 3456, 65400),
                 QStringLiteral("12 of 400 files, 3456 rows, 1:05"));
        QCOMPARE(ProgressLine::text(400, 400, 0, 3723000),
                 QStringLiteral("400 of 400 files, 0 rows, 1:02:03"));
        // Standard error is a pseudo-terminal that this test reads; standard output a pipe.
        PseudoTerminal terminal;
        // Without a pseudo-terminal the check cannot run, so it stops here.
        QVERIFY(terminal.isOpen());
        const QString side = terminal.side();
        QProcess cli;
        // QProcess opens the terminal's other side by path for standard error. Standard output
        // stays the pipe read below.
        cli.setStandardErrorFile(side);
        cli.start(QStringLiteral(TESSALINE_CLI),
                  arguments << path(QStringLiteral("a.pdf")) << path(QStringLiteral("b.pdf")));
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        // The progress line does not reach the rows: standard output holds exactly the three
        // lines.
        QCOMPARE(cli.readAllStandardOutput(), QByteArray("first line\nsecond line\nthird line\n"));
        // Read only after the program finished, so the whole screen is in the buffer.
        const QByteArray screen = terminal.screen();
        // The terminal ends lines with CR LF.
        if (shown) {
            // The first write is a carriage return, the zero state of the count, then the escape
            // that clears the rest of the line. A shorter later line therefore leaves nothing of a
            // longer earlier one.
            QVERIFY2(screen.startsWith("\r0 of 2 files, 0 rows, 0:00\x1b[K"), screen.constData());
            // Cleared before the final message.
            QVERIFY2(screen.endsWith("\r\x1b[KDone.\r\n"), screen.constData());
        } else {
            // With --quiet the screen holds only the message, its line end turned into CR LF by
            // the terminal.
            QCOMPARE(screen, QByteArray("Done.\r\n"));
        }
    }

    // --list prints the finished list; with -0 each path ends with NUL, so a name holding a line
    // end comes out whole.
    void listWithNulEndedPaths() {
        // The name contains a line end, so only the NUL ending keeps it in one piece in the
        // output.
        const QString odd = path(QStringLiteral("two\nlines.pdf"));
        QVERIFY(QFile::copy(path(QStringLiteral("b.pdf")), odd));
        const CliOutcome o = runCliInProcess(
            {QStringLiteral("--list"), QStringLiteral("-0"), path(QStringLiteral("a.pdf")), odd});
        // The copy is removed before the checks, so a failing check leaves no stray file behind.
        QFile::remove(odd);
        QCOMPARE(o.status, 0);
        // Every path is followed by NUL, including the last one, and nothing else is printed.
        QCOMPARE(o.out, path(QStringLiteral("a.pdf")) + QChar(u'\0') + odd + QChar(u'\0'));
    }

    // A list read from an endless source is read as a stream: memory stays flat however much
    // comes, a name longer than any path is named and skipped, and SIGTERM ends the command
    // line while it reads, leaving no private folder behind.
    void anEndlessListIsReadAsAStreamAndStops() {
        // mkfifo fails if the path exists, so this FIFO can be made only once per m_dir.
        const QString fifo = path(QStringLiteral("endless-list"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // TMPDIR points at a folder of this check's own. Any private folder the program makes
        // lands there, where the last compare looks.
        QTemporaryDir temporary;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        QProcess cli;
        cli.setProcessEnvironment(environment);
#ifndef TESSALINE_ADDRESS_SANITIZER
        // The address-space limit is 512 << 20 = 536870912 bytes and applies only to the child. It
        // is skipped under AddressSanitizer, which reserves far more address space than that for
        // its own use.
        cli.setChildProcessModifier([] {
            const rlimit limit{rlim_t(512) << 20, rlim_t(512) << 20};
            ::setrlimit(RLIMIT_AS, &limit);
        });
#endif
        // The list is read from the FIFO, and no path is given on the command line.
        cli.start(QStringLiteral(TESSALINE_CLI), {QStringLiteral("--files-from"), fifo});
        QVERIFY(cli.waitForStarted());
        // Opening blocks until the command line opens the list: it is reading it then.
        QFile writer(fifo);
        // Opening a FIFO for writing blocks until a reader opens it. Unbuffered sends each write
        // straight to the pipe rather than into QFile's buffer.
        QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // 768 MB of one name that never ends, then an ordinary one: more than the command line
        // may hold.
        const QByteArray block(1 << 20, 'x');
        // At most 768 writes of 1048576 bytes each, 805306368 bytes in all, well past the 512 MiB
        // limit. Each write waits until the program reads, so reaching the end shows it kept
        // reading without holding the name. The loop stops at the first short or failed write.
        for (int i = 0; i < 768 && writer.write(block) == block.size(); ++i) {
        }
        // The line end closes the overlong name, and a.pdf follows as an ordinary entry.
        writer.write("\n" + QFile::encodeName(path(QStringLiteral("a.pdf"))) + "\n");
        // The list never ends, so the program must still be waiting for more.
        QCOMPARE(cli.state(), QProcess::Running);
        // The list is still open: the command line waits for more, and a signal ends it.
        ::kill(pid_t(cli.processId()), SIGTERM);
        // The writer stays open until the program has finished, so the program never sees the end
        // of the list.
        QVERIFY(cli.waitForFinished(60000));
        writer.close();
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        // The exit code names the signal: 143 for SIGTERM on Linux.
        QCOMPARE(cli.exitCode(), 128 + SIGTERM);
        const QByteArray err = cli.readAllStandardError();
        // The message begins with the start of the overlong name, not all of it.
        QVERIFY2(err.contains("left out xxxx") && err.contains("longer than a path can be"),
                 err.constData());
        // The private folder was removed even though the run ended by signal.
        QCOMPARE(QDir(temporary.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{});
    }

    // SIGINT, SIGHUP and SIGTERM each stop a list being read from a pipe before any run,
    // with the status that names the signal.
    void aSignalStopsAListBeingRead_data() {
        // The three signals expected to stop a list while it is still being read.
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    // Each signal must stop the program as normal exit 128 + signal, write no rows, and leave the
    // temporary folder empty.
    void aSignalStopsAListBeingRead() {
        QFETCH(int, signal);
        // The signal's number is in the name, so each row makes a new FIFO and mkfifo does not
        // fail on the previous row's.
        const QString fifo = path(QStringLiteral("list-%1").arg(signal));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QTemporaryDir temporary;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        QProcess cli;
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(TESSALINE_CLI), {QStringLiteral("--files-from"), fifo});
        QVERIFY(cli.waitForStarted());
        // Opening blocks until the command line opens the list to read it.
        QFile writer(fifo);
        // Blocks until the program opens the list for reading.
        QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // One complete entry has arrived, but the list is still open, so no run has begun and
        // standard output stays empty.
        writer.write(QFile::encodeName(path(QStringLiteral("a.pdf"))) + "\n");
        ::kill(pid_t(cli.processId()), signal);
        QVERIFY(cli.waitForFinished(60000));
        writer.close();
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        // Per row: SIGHUP 1 gives 129, SIGINT 2 gives 130, SIGTERM 15 gives 143 on Linux.
        QCOMPARE(cli.exitCode(), 128 + signal);
        QCOMPARE(cli.readAllStandardOutput(), QByteArray());
        QCOMPARE(QDir(temporary.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{});
    }

    // Past the file size limit (ulimit -f, its signal at the default action) a write fails and
    // is named as one: the converted text as a file that could not be written, standard output
    // as results that could not all be written. Nothing ends the command line mid-row.
    void theFileSizeLimitIsAFailedWrite_data() {
        // textFits chooses a limit the converted text fits under but the printed rows do not, or
        // one that not even the text fits under.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("textFits");
        QTest::newRow("the converted text") << QStringList{} << false;
        // --source-column adds the path to each row, which makes the rows larger than the text.
        QTest::newRow("standard output") << QStringList{QStringLiteral("--source-column")} << true;
    }
    // Both kinds of failed write must be named and given their own status, and the private folder
    // must still be cleaned away.
    void theFileSizeLimitIsAFailedWrite() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, textFits);
        QStringList lines;
        for (int i = 0; i < 600; ++i)
            lines
                << QStringLiteral("line %1 of a long page of text").arg(i, 4, 10, QLatin1Char('0'));
        std::vector<QStringList> pages;
        // Ten pages of 60 lines each; page p takes lines p × 60 through p × 60 + 59.
        for (int page = 0; page < 10; ++page)
            pages.push_back(lines.mid(page * 60, 60));
        const QString big = path(QStringLiteral("big.pdf"));
        writeTextPdf(big, pages);
        // The text is some 20 KB, its rows with their path half as much again.
        const rlim_t limit = textFits ? 24 * 1024 : 8 * 1024;
        QTemporaryDir temporary;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        QProcess cli;
        cli.setProcessEnvironment(environment);
        // Standard output goes to a regular file so that the size limit applies to it as well.
        cli.setStandardOutputFile(path(QStringLiteral("rows.txt")));
        // With SIGXFSZ at its default action, a write past RLIMIT_FSIZE would end a process that
        // does not handle it. The NormalExit check below therefore requires the program to turn it
        // into a failed write.
        cli.setChildProcessModifier([limit] {
            ::signal(SIGXFSZ, SIG_DFL);
            const rlimit size{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &size);
        });
        // The real pdftotext is used, with no converter program given.
        cli.start(QStringLiteral(TESSALINE_CLI),
                  arguments << QStringLiteral("--converter") << QStringLiteral("pdftotext") << big);
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        const QByteArray err = cli.readAllStandardError();
        if (textFits) {
            // Status 3 marks rows that could not all be written to standard output.
            QVERIFY2(err.contains("could not all be written to standard output"), err.constData());
            QCOMPARE(cli.exitCode(), 3);
        } else {
            // Status 1 marks the converted text as a file that could not be written.
            QVERIFY2(err.contains(RunReasons::TextNotWritten.toUtf8()), err.constData());
            QCOMPARE(cli.exitCode(), 1);
        }
        // The private folder is gone even after a failed write.
        QCOMPARE(QDir(temporary.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{});
    }

    // Text and names shown on a terminal have their control characters shown as \xNN: a PDF's
    // text or a file's name cannot clear the screen or retitle the window. A program reading
    // the same output gets the bytes.
    void controlCharactersAreShownOnATerminal() {
        // A text file under a .pdf name. The copying converter passes its ESC sequence through as
        // a row.
        const QString text = path(QStringLiteral("controls.pdf"));
        writeFile(text, "plain line\nclear \x1b[2J screen\n");
        // The literal is split after \x07 because a hex escape takes every hex digit that follows.
        // "\x07and" would read \x07a as a single escape.
        const QString name = path(QStringLiteral("bell\x07"
                                                 "and\x1b]0;title.pdf"));
        // The odd name is never created, so the program reports it missing and the status is 1.
        const QStringList arguments{QStringLiteral("--converter"),
                                    QStringLiteral("pdftotext"),
                                    QStringLiteral("--converter-program"),
                                    path(QStringLiteral("copying-converter")),
                                    QStringLiteral("--quiet"),
                                    text,
                                    name};
        // Both standard output and standard error open the same terminal, so rows and messages
        // share one screen.
        PseudoTerminal terminal;
        QVERIFY(terminal.isOpen());
        const QString side = terminal.side();
        QProcess cli;
        cli.setStandardOutputFile(side);
        cli.setStandardErrorFile(side);
        cli.start(QStringLiteral(TESSALINE_CLI), arguments);
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 1);
        const QByteArray screen = terminal.screen();
        // Neither ESC nor BEL reaches the screen raw; each is written out as text.
        QVERIFY2(!screen.contains('\x1b') && !screen.contains('\x07'), screen.constData());
        // The ESC in the PDF's text shows as the four characters \x1b. The line end becomes CR LF.
        QVERIFY2(screen.contains("clear \\x1b[2J screen\r\n"), screen.constData());
        QVERIFY2(screen.contains("bell\\x07and\\x1b]0;title.pdf  - the file is missing."),
                 screen.constData());

        // The same arguments with both streams as pipes: raw bytes are expected, not the \xNN
        // form.
        QProcess piped;
        piped.start(QStringLiteral(TESSALINE_CLI), arguments);
        QVERIFY(piped.waitForFinished(60000));
        QCOMPARE(piped.readAllStandardOutput(), QByteArray("plain line\nclear \x1b[2J screen\n"));
        // The name reaches standard error in the file system's encoding, control characters
        // included.
        QVERIFY(piped.readAllStandardError().contains(QFile::encodeName(name)));
    }

    // A temporary folder that cannot hold the private folder is named with what is wrong.
    void anUnusableTemporaryFolderIsExplained() {
        // A regular file stands where TMPDIR must name a folder.
        writeFile(path(QStringLiteral("not-a-folder")), "x");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("not-a-folder")));
        QProcess cli;
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(TESSALINE_CLI), {path(QStringLiteral("a.pdf"))});
        QVERIFY(cli.waitForFinished(60000));
        // The run stops with status 1. The message names the path, why it is unusable, and the
        // variable that chose it.
        QCOMPARE(cli.exitCode(), 1);
        const QByteArray err = cli.readAllStandardError();
        QVERIFY2(err.contains("not-a-folder: it is not a folder"), err.constData());
        QVERIFY2(err.contains("TMPDIR"), err.constData());
    }

    // The streaming command line judges duplicates on the cells the columns show, as the
    // window's table does, though it keeps only a digest of them.
    void streamedDuplicatesAreJudgedOnTheShownCells_data() {
        QTest::addColumn<bool>("source");
        QTest::addColumn<bool>("page");
        QTest::addColumn<QStringList>("printed"); // first|second|page of each row offered
        // The row "results alone" offers three rows, and the compares below expect at least one of
        // them to repeat an earlier one.
        QTest::newRow("results alone")
            << false << false
            << QStringList{QStringLiteral("ab|x|1"), QStringLiteral("ab|y|2"),
                           QStringLiteral("a|x|1")};
        // "ab" with "c" and "a" with "bc" join to the same text when joined with no boundary, so
        // the printer must keep them apart as the table does. The third row repeats the first.
        QTest::newRow("with the source")
            << true << false
            << QStringList{QStringLiteral("ab|c|1"), QStringLiteral("a|bc|1"),
                           QStringLiteral("ab|c|1"), QStringLiteral("ab|d|1")};
        // The same first and second cells on pages 1 and 2 must be judged as the table judges
        // them.
        QTest::newRow("with pages")
            << false << true
            << QStringList{QStringLiteral("ab|x|1"), QStringLiteral("ab|x|2"),
                           QStringLiteral("ab|y|2")};
        // Empty cells and the pages 1 and 10 are placed so that joining the cells without
        // boundaries would make different rows look equal.
        QTest::newRow("with both")
            << true << true
            << QStringList{QStringLiteral("ab||1"), QStringLiteral("a|b|1"),
                           QStringLiteral("ab||10"), QStringLiteral("ab||1")};
    }
    // Feeds the same rows to a RowPrinter and a ResultTable using the same columns. Both must
    // answer alike before each row is added.
    void streamedDuplicatesAreJudgedOnTheShownCells() {
        QFETCH(bool, source);
        QFETCH(bool, page);
        QFETCH(QStringList, printed);
        // The printed rows go into this buffer and are not read back; only the duplicate answers
        // matter.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QTextStream out(&buffer);
        RowPrinter printer(RowFormat::Tabs, out, false, nullptr);
        const RowColumns columns{source, page};
        printer.useColumns(columns);
        ResultTable table;
        table.useColumns(columns);
        for (const QString &cells : printed) {
            const QStringList parts = cells.split(QLatin1Char('|'));
            // Each printed entry is split into its three fields, with the third read as a whole
            // number.
            const ResultRow row{parts[0], parts[1], parts[2].toInt(), -1};
            const RowMatch match = rowMatchFor(columns);
            // The same answer as the window's table, row after row.
            QCOMPARE(printer.containsRow(row, match), table.containsRow(row, match));
            // A row is appended to both only when the table lacks it, so the printer and the table
            // keep the same history.
            if (!table.containsRow(row, match)) {
                printer.appendRowsFrom(parts[1], {row});
                table.appendRowsFrom(parts[1], {row});
            }
        }
        // In every data row at least one offered row was a duplicate, so the check is not passing
        // merely because every row was new.
        QVERIFY(table.count() < printed.size());
        // With the third argument true, a row just appended is not reported as already there.
        RowPrinter keeping(RowFormat::Tabs, out, true, nullptr);
        keeping.useColumns(columns);
        const ResultRow row{QStringLiteral("ab"), QStringLiteral("x"), 1, -1};
        keeping.appendRowsFrom(QString(), {row});
        QVERIFY(!keeping.containsRow(row, rowMatchFor(columns)));
    }

    // Each row gives arguments that must be refused and text that the first line of standard error
    // must contain.
    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        // No arguments at all is refused for having no PATH.
        QTest::newRow("no PATH") << QStringList{} << "no PATH given";
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--frobnicate"), QStringLiteral("x.pdf")} << "frobnicate";
        QTest::newRow("missing value")
            << QStringList{QStringLiteral("--password-file")} << "password-file";
        QTest::newRow("unreadable password file")
            << QStringList{QStringLiteral("--password-file"), QStringLiteral("/nonexistent/pw"),
                           QStringLiteral("x.pdf")}
            << "/nonexistent/pw";
        // Numbers beyond what a run can use, as the window's controls refuse them.
        QTest::newRow("too many jobs")
            << QStringList{QStringLiteral("--jobs"), QStringLiteral("300"), QStringLiteral("x.pdf")}
            << "--jobs";
        QTest::newRow("no jobs") << QStringList{QStringLiteral("--jobs"), QStringLiteral("0"),
                                                QStringLiteral("x.pdf")}
                                 << "--jobs";
        QTest::newRow("a time limit that would wrap")
            << QStringList{QStringLiteral("--timeout"), QStringLiteral("4294968"),
                           QStringLiteral("x.pdf")}
            << "--timeout";
        // A device or an endless pipe given for the password file ends with one bounded line.
        QTest::newRow("an endless password file")
            << QStringList{QStringLiteral("--password-file"), QStringLiteral("/dev/zero"),
                           QStringLiteral("x.pdf")}
            << "/dev/zero";
        // -0 given without a list to read or print is refused, and the reason names --null.
        QTest::newRow("a NUL list with nothing to list")
            << QStringList{QStringLiteral("-0"), QStringLiteral("x.pdf")} << "--null";
        // A memory limit of 5 is refused before any conversion starts.
        QTest::newRow("a memory limit too small to convert")
            << QStringList{QStringLiteral("--memory-limit"), QStringLiteral("5"),
                           QStringLiteral("x.pdf")}
            << "--memory-limit";
        // --json and --jsonl together are refused, not one chosen over the other.
        QTest::newRow("two formats")
            << QStringList{QStringLiteral("--json"), QStringLiteral("--jsonl"),
                           QStringLiteral("x.pdf")}
            << "--json and --jsonl each replace the rows";

        // An input the mode does not read would be ignored, and every line printed.
        QTest::newRow("a text without a mode")
            << QStringList{QStringLiteral("--text"), QStringLiteral("a"), QStringLiteral("x.pdf")}
            << "tessaline-cli: --text goes with --mode containing or not-containing";
        QTest::newRow("a text for the numbers")
            << QStringList{QStringLiteral("--mode"),    QStringLiteral("numbers"),
                           QStringLiteral("--numbers"), QStringLiteral("1"),
                           QStringLiteral("--text"),    QStringLiteral("a"),
                           QStringLiteral("x.pdf")}
            << "tessaline-cli: --text goes with --mode containing or not-containing";
        QTest::newRow("numbers without their mode")
            << QStringList{QStringLiteral("--numbers"), QStringLiteral("1"),
                           QStringLiteral("x.pdf")}
            << "tessaline-cli: --numbers goes with --mode numbers";
        QTest::newRow("a start without between")
            << QStringList{QStringLiteral("--start"), QStringLiteral("a"), QStringLiteral("x.pdf")}
            << "tessaline-cli: --start goes with --mode between";
        QTest::newRow("an end for containing")
            << QStringList{QStringLiteral("--mode"), QStringLiteral("containing"),
                           QStringLiteral("--text"), QStringLiteral("a"),
                           QStringLiteral("--end"),  QStringLiteral("b"),
                           QStringLiteral("x.pdf")}
            << "tessaline-cli: --end goes with --mode between";
        QTest::newRow("a start left out without between")
            << QStringList{QStringLiteral("--no-include-start"), QStringLiteral("x.pdf")}
            << "tessaline-cli: --no-include-start goes with --mode between";
        QTest::newRow("a set for not-containing")
            << QStringList{QStringLiteral("--mode"), QStringLiteral("not-containing"),
                           QStringLiteral("--text"), QStringLiteral("a"),
                           QStringLiteral("--set"),  QStringLiteral("b"),
                           QStringLiteral("x.pdf")}
            << "tessaline-cli: --set goes with --mode text-set";

        // A mode without its input: the option to give is named, not the window's field.
        QTest::newRow("containing without a text")
            << QStringList{QStringLiteral("--mode"), QStringLiteral("containing"),
                           QStringLiteral("x.pdf")}
            << "tessaline-cli: --mode containing needs --text TEXT";
        QTest::newRow("not-containing with an empty text")
            << QStringList{QStringLiteral("--mode"), QStringLiteral("not-containing"),
                           QStringLiteral("--text"), QString(), QStringLiteral("x.pdf")}
            << "tessaline-cli: --mode not-containing needs --text TEXT";
        QTest::newRow("numbers without a list")
            << QStringList{QStringLiteral("--mode"), QStringLiteral("numbers"),
                           QStringLiteral("x.pdf")}
            << "tessaline-cli: --mode numbers needs --numbers LIST";
        QTest::newRow("between without an end")
            << QStringList{QStringLiteral("--mode"), QStringLiteral("between"),
                           QStringLiteral("--start"), QStringLiteral("a"), QStringLiteral("x.pdf")}
            << "tessaline-cli: --mode between needs --start X and --end Y";
        QTest::newRow("a set of empty texts")
            << QStringList{QStringLiteral("--mode"), QStringLiteral("text-set"),
                           QStringLiteral("--set"), QString(), QStringLiteral("x.pdf")}
            << "tessaline-cli: --mode text-set needs --set TEXT (one or more)";
        // The cache's options say where the texts go, once, and a limit needs a folder.
        QTest::newRow("two cache folders")
            << QStringList{QStringLiteral("--cache"), QStringLiteral("--cache-dir"),
                           QStringLiteral("kept"), QStringLiteral("x.pdf")}
            << "tessaline-cli: --cache keeps the texts in the user's cache folder and --cache-dir "
               "in DIR; choose one";
        QTest::newRow("a cache limit without a cache")
            << QStringList{QStringLiteral("--cache-limit"), QStringLiteral("10"),
                           QStringLiteral("x.pdf")}
            << "tessaline-cli: --cache-limit goes with --cache or --cache-dir";
        QTest::newRow("a cache limit below none")
            << QStringList{QStringLiteral("--cache"), QStringLiteral("--cache-limit"),
                           QStringLiteral("-1"), QStringLiteral("x.pdf")}
            << "tessaline-cli: --cache-limit takes 0 or a whole number of megabytes from 1 to "
               "1048576";
        QTest::newRow("a regular expression between")
            << QStringList{QStringLiteral("--mode"),  QStringLiteral("between"),
                           QStringLiteral("--start"), QStringLiteral("a"),
                           QStringLiteral("--end"),   QStringLiteral("b"),
                           QStringLiteral("--regex"), QStringLiteral("x.pdf")}
            << "tessaline-cli: --regex and --whole-words do not apply to --mode between";
        // A preview shows one PDF as it is; what it would leave unread is refused.
        QTest::newRow("a preview with a PATH")
            << QStringList{QStringLiteral("--preview"), QStringLiteral("x.pdf"),
                           QStringLiteral("y.pdf")}
            << "tessaline-cli: --preview shows one PDF; no PATH goes with it (y.pdf)";
        // Eight options, each paired with --preview. Each row is tagged "a preview with" followed
        // by the option, and expects a refusal naming it.
        for (const QStringList &option :
             {QStringList{QStringLiteral("--json")}, QStringList{QStringLiteral("--jsonl")},
              QStringList{QStringLiteral("--clipboard-text")},
              QStringList{QStringLiteral("--list")},
              QStringList{QStringLiteral("--save-spaced"), QStringLiteral("out.txt")},
              QStringList{QStringLiteral("--save-comma"), QStringLiteral("out.txt")},
              QStringList{QStringLiteral("--scan"), QStringLiteral(".")},
              QStringList{QStringLiteral("--files-from"), QStringLiteral("list.txt")}})
            QTest::newRow(qPrintable(QStringLiteral("a preview with ") + option[0]))
                << QStringList{QStringLiteral("--preview"), QStringLiteral("x.pdf")} + option
                << QStringLiteral("tessaline-cli: %1 does not go with --preview").arg(option[0]);
    }
    // The reason on one line and a pointer to the help, as grep says them; not the whole help.
    void usageErrors() {
        // Every usage error ends with status 2 and an empty standard output.
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const CliOutcome o = runCliInProcess(arguments);
        QCOMPARE(o.status, 2);
        QVERIFY(o.out.isEmpty());
        // Standard error must hold exactly two lines, each ending with a line end. Splitting on
        // the line end then gives three parts, the last empty.
        const QStringList lines = o.err.split(QLatin1Char('\n'));
        QVERIFY2(lines.size() == 3 && lines[2].isEmpty(), qPrintable(o.err));
        // The first line starts with the program's name, then the reason.
        QVERIFY2(lines[0].startsWith(QStringLiteral("tessaline-cli: ")), qPrintable(o.err));
        QVERIFY2(lines[0].contains(reason), qPrintable(o.err));
        // The second line points to --help instead of printing the help.
        QCOMPARE(lines[1], QStringLiteral("Try 'tessaline-cli --help' for more information."));
    }

    // A name of a --files-from list that cannot be a path is named and left out; the others are
    // read, and the status says that the list was not read whole.
    void aNameLeftOutOfAListMakesTheStatusOne_data() {
        // Each row has a name that cannot be a path and the reason expected for leaving it out.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("why");
        // 5000 bytes of 'x' on a single line.
        QTest::newRow("too long") << QByteArray(5000, 'x') << "longer than a path can be";
        // A byte of 0xff in the middle of the name.
        QTest::newRow("not in the file system's encoding")
            << QByteArray("odd\xff.pdf") << "not valid in the file system's encoding";
    }
    void aNameLeftOutOfAListMakesTheStatusOne() {
        QFETCH(QByteArray, name);
        QFETCH(QString, why);
        const QString list = path(QStringLiteral("list-with-a-bad-name"));
        // The bad name comes first and a.pdf follows, so reading must go past the name that was
        // left out.
        writeFile(list, name + '\n' + QFile::encodeName(path(QStringLiteral("a.pdf"))) + '\n');
        QProcess cli;
        cli.start(QStringLiteral(TESSALINE_CLI), {QStringLiteral("--files-from"), list});
        QVERIFY(cli.waitForFinished(60000));
        // Status 1 because the list was not read whole, even though a.pdf was read.
        QCOMPARE(cli.exitCode(), 1);
        // a.pdf's rows still come out in full.
        QCOMPARE(cli.readAllStandardOutput(), QByteArray("first line\nsecond line\n"));
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        // The left-out name is reported at the start of standard error, before anything else.
        QVERIFY2(err.startsWith(QStringLiteral("tessaline-cli: left out ")), qPrintable(err));
        QVERIFY2(err.contains(why), qPrintable(err));
    }

    // "--extension .pdf" takes the files "--extension pdf" takes.
    void anExtensionMayComeWithItsDot_data() {
        // Each row gives the --extension value and the one file it must list.
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("listed");
        QTest::newRow("pdf") << "pdf"
                             << "a.pdf";
        // The leading dot is accepted and selects the same file as "pdf".
        QTest::newRow(".pdf") << ".pdf"
                              << "a.pdf";
        // A non-PDF extension selects b.txt alone, so the option is not limited to PDFs.
        QTest::newRow(".txt") << ".txt"
                              << "b.txt";
    }
    void anExtensionMayComeWithItsDot() {
        QFETCH(QString, extension);
        QFETCH(QString, listed);
        // Every row writes the same two files into one folder: a.pdf and b.txt.
        const QString folder = path(QStringLiteral("extensions"));
        writeFile(folder + QStringLiteral("/a.pdf"), "%PDF-1.4\n");
        writeFile(folder + QStringLiteral("/b.txt"), "text\n");
        // --list prints the files that a --scan of the folder found, one per line, without reading
        // them.
        const CliOutcome o = runCliInProcess({QStringLiteral("--list"), QStringLiteral("--scan"),
                                              folder, QStringLiteral("--extension"), extension});
        QCOMPARE(o.status, 0);
        // Exactly one path is printed, with nothing else.
        QCOMPARE(o.out, folder + QLatin1Char('/') + listed + QLatin1Char('\n'));
    }

    // --help ends with status 0 and lists --password-file on standard output.
    void help() {
        const CliOutcome o = runCliInProcess({QStringLiteral("--help")});
        QCOMPARE(o.status, 0);
        QVERIFY(o.out.contains(QStringLiteral("--password-file")));
    }

    // --help-all is --help with the options Qt reads itself, whatever else is given.
    void helpAll_data() {
        // --help-all must win whether it comes alone, with a PATH, or after a run's options.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("alone") << QStringList{QStringLiteral("--help-all")};
        QTest::newRow("with a PATH")
            << QStringList{QStringLiteral("--help-all"), QStringLiteral("x.pdf")};
        QTest::newRow("after a run's options") << QStringList{
            QStringLiteral("--mode"), QStringLiteral("numbers"), QStringLiteral("--json"),
            QStringLiteral("x.pdf"), QStringLiteral("--help-all")};
    }
    // Checks that --help-all prints usage on standard output, with status 0 and an empty standard
    // error.
    void helpAll() {
        QFETCH(QStringList, arguments);
        const CliOutcome o = runCliInProcess(arguments);
        QCOMPARE(o.status, 0);
        QCOMPARE(o.err, QString());
        QVERIFY2(o.out.startsWith(QStringLiteral("Usage: ")), qPrintable(o.out));
        // A Qt option appears, with two leading spaces and the spaces that follow it.
        QVERIFY(o.out.contains(QStringLiteral("\n  --qmljsdebugger <value>  ")));
        // Every option --help lists, in the same order, the Qt options after them.
        const QString help = runCliInProcess({QStringLiteral("--help")}).out;
        // Matches option lines that begin with two spaces, capturing optional short names, the
        // long name and any "<value>". A line beginning "  --mode <mode>  " yields "--mode
        // <mode>".
        const QRegularExpression listed(QStringLiteral("^  ((?:-\\S+, )*--[a-z-]+(?: <\\S+>)?)"),
                                        QRegularExpression::MultilineOption);
        QStringList inHelp;
        for (auto it = listed.globalMatch(help); it.hasNext();)
            inHelp << it.next().captured(1);
        QStringList inHelpAll;
        for (auto it = listed.globalMatch(o.out); it.hasNext();)
            inHelpAll << it.next().captured(1);
        // More than 40 options are expected, so a regular expression that matched almost nothing
        // would fail here.
        QVERIFY(inHelp.size() > 40);
        // --help-all lists the same options in the same order, with the Qt option last.
        QCOMPARE(inHelpAll, inHelp + QStringList{QStringLiteral("--qmljsdebugger <value>")});
    }

    // Runs the built program itself, with both streams as pipes.
    void theProgramItself() {
        // Streams and status as a script sees them.
        QProcess cli;
        cli.start(QStringLiteral(TESSALINE_CLI),
                  {path(QStringLiteral("a.pdf")), path(QStringLiteral("scan.pdf"))});
        QVERIFY(cli.waitForFinished(60000));
        // scan.pdf fails, so the status is 1 even though a.pdf's rows are printed.
        QCOMPARE(cli.exitCode(), 1);
        QCOMPARE(cli.readAllStandardOutput(), QByteArray("first line\nsecond line\n"));
        const QByteArray err = cli.readAllStandardError();
        // The message to a pipe ends lines with LF.
        QVERIFY(err.startsWith("Done.\nThe following files could not be read:\n"));
        // No CR anywhere, unlike the message inside the JSON forms or on a terminal.
        QVERIFY(!err.contains('\r'));
    }

    // A second run whose every text and failure is in the cache folder starts no process at all,
    // not even the workers' check, and prints what the first printed: the same rows, the same
    // files named for the same reasons, the same status.
    void aRunFromTheCacheFolderStartsNoProcess_data() {
        // Each row adds options to the same set of files, and each gets its own installed copy and
        // cache.
        QTest::addColumn<QStringList>("options");
        // No options: the default converter.
        QTest::newRow("workers") << QStringList();
        QTest::newRow("named workers, lines of JSON") << QStringList{
            QStringLiteral("--converter"), QStringLiteral("workers"), QStringLiteral("--jsonl")};
        QTest::newRow("pdftotext, JSON") << QStringList{
            QStringLiteral("--converter"), QStringLiteral("pdftotext"), QStringLiteral("--json")};
        // 0 is no limit, as for --timeout and --memory-limit, not a folder that keeps nothing.
        QTest::newRow("no cache limit")
            << QStringList{QStringLiteral("--cache-limit"), QStringLiteral("0")};
    }
    // Runs the same arguments twice. The second run must leave the log of starts byte for byte
    // unchanged and repeat the first's status and both streams exactly.
    void aRunFromTheCacheFolderStartsNoProcess() {
        QFETCH(QStringList, options);
        // The data tag goes into the folder's name, so each row's cache and log of starts are
        // separate.
        const Installed cli =
            installWithRecordingConverters(QString::fromUtf8(QTest::currentDataTag()));
        // The pdftotext row uses the installed recording pdftotext, so its starts are logged too.
        if (options.contains(QStringLiteral("pdftotext")))
            options << QStringLiteral("--converter-program") << cli.pdftotext;
        // Three more ways to fail besides locked.pdf: a cut-short file, a file that is not a PDF,
        // and a PDF whose page tree has no pages.
        writeFile(path(QStringLiteral("broken.pdf")), "%PDF-1.4\nthis is cut short");
        writeFile(path(QStringLiteral("not-a-pdf.pdf")), "GIF89a this is a picture");
        writeFile(path(QStringLiteral("no-pages.pdf")),
                  assemblePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                               "<< /Type /Pages /Kids [] /Count 0 >>"}));
        // The cache folder is inside the installed folder, so each row begins with an empty cache.
        const QStringList arguments =
            options +
            QStringList{QStringLiteral("--cache-dir"),        cli.folder + QStringLiteral("/cache"),
                        path(QStringLiteral("a.pdf")),        path(QStringLiteral("broken.pdf")),
                        path(QStringLiteral("locked.pdf")),   path(QStringLiteral("not-a-pdf.pdf")),
                        path(QStringLiteral("no-pages.pdf")), path(QStringLiteral("b.pdf"))};
        // The first run converts everything, recording each start.
        const Ran first = runProgram(cli.program, arguments);
        QCOMPARE(first.status, 1);
        // Failures are searched for in both streams, because the JSON forms name them on standard
        // output.
        const QByteArray failures = first.out + first.err;
        for (const char *named : {"broken.pdf", "locked.pdf", "not-a-pdf.pdf", "no-pages.pdf"})
            QVERIFY2(failures.contains(named), failures.constData());
        QVERIFY(first.out.contains("third line"));
        // The first run must have started at least one recorded program, or the second run's check
        // would prove nothing.
        const QByteArray started = readAll(cli.starts);
        QVERIFY(!started.isEmpty());

        const Ran second = runProgram(cli.program, arguments);
        // The log is identical, so no recorded program started during the second run.
        QCOMPARE(readAll(cli.starts), started);
        QCOMPARE(second.status, first.status);
        QCOMPARE(second.out, first.out);
        QCOMPARE(second.err, first.err);
    }

    // A protected file remembered as such is tried again when a password is given, and what a
    // run with a password finds is never remembered: a wrong password is tried each time.
    void aProtectedFileIsTriedAgainWithAPassword() {
        // Checks that a remembered protected file is retried only when a password is given. Runs
        // with a password, right or wrong, leave no new remembered failure.
        const Installed cli = installWithRecordingConverters(QStringLiteral("protected"));
        const QString folder = cli.folder + QStringLiteral("/cache");
        const QStringList arguments{QStringLiteral("--jobs"), QStringLiteral("1"),
                                    QStringLiteral("--cache-dir"), folder,
                                    path(QStringLiteral("locked.pdf"))};
        // Counts the starts logged so far; a log that does not exist yet counts as 0.
        const auto starts = [&cli] { return readAll(cli.starts).count('\n'); };
        // Counts the remembered failures in the cache folder: files ending in .fail.
        const auto remembered = [&folder] {
            return QDir(folder).entryList({QStringLiteral("*.fail")}, QDir::Files).size();
        };
        // The first run without a password finds the file protected and remembers that.
        const Ran locked = runProgram(cli.program, arguments);
        QCOMPARE(locked.status, 1);
        QVERIFY(locked.err.contains(RunReasons::Protected.toUtf8()));
        const qsizetype firstStarts = starts();
        QVERIFY(firstStarts > 0);
        QCOMPARE(remembered(), 1);
        // The second run repeats the message from what was remembered, and nothing new starts.
        QCOMPARE(runProgram(cli.program, arguments).err, locked.err);
        QCOMPARE(starts(), firstStarts);

        // The right password goes before the other arguments.
        const QStringList right =
            QStringList{QStringLiteral("--password-file"), path(QStringLiteral("right.pw"))} +
            arguments;
        const Ran opened = runProgram(cli.program, right);
        QCOMPARE(opened.status, 0);
        QCOMPARE(opened.out, QByteArray("first line\nsecond line\n"));
        // New starts show that the file was tried again despite the remembered failure.
        QVERIFY(starts() > firstStarts);

        // The wrong password is given twice in a row.
        const QStringList wrong =
            QStringList{QStringLiteral("--password-file"), path(QStringLiteral("wrong.pw"))} +
            arguments;
        // Each attempt must start the conversion again, so a wrong password is never served from
        // the cache.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const qsizetype before = starts();
            const Ran refused = runProgram(cli.program, wrong);
            QCOMPARE(refused.status, 1);
            QVERIFY2(refused.err.contains(RunReasons::WrongPassword.toUtf8()),
                     refused.err.constData());
            QVERIFY(starts() > before);
        }
        // Still the single remembered failure from the run without a password.
        QCOMPARE(remembered(), 1);
    }

    // A text kept in the cache folder is served only to the converter that made it: a
    // --converter-program stand-in's text is not the workers', nor another program's, and the
    // same program finds its own again without running.
    void aKeptTextIsServedOnlyToTheConverterThatMadeIt() {
        // The cache folder name contains spaces.
        const QString folder = path(QStringLiteral("kept by its converter"));
        // Copying stand-ins, each counting its runs in a log of its own.
        const auto standIn = [this](const QString &name) {
            const QString log = path(name + QStringLiteral(".log"));
            writeFile(path(name), "#!/bin/sh\necho run >> '" + QFile::encodeName(log) +
                                      "'\nexec '" +
                                      QFile::encodeName(path(QStringLiteral("copying-converter"))) +
                                      "' \"$@\"\n");
            QFile::setPermissions(path(name), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            return log;
        };
        const QString logA = standIn(QStringLiteral("copying-a"));
        const QString logB = standIn(QStringLiteral("copying-b"));
        // Counts lines in a log; a log not yet written counts as 0.
        const auto runs = [](const QString &log) { return readAll(log).count('\n'); };
        // The converter options vary; the cache folder and a.pdf are the same for every run.
        const auto run = [&](const QStringList &converter) {
            return runProgram(QStringLiteral(TESSALINE_CLI),
                              converter + QStringList{QStringLiteral("--cache-dir"), folder,
                                                      path(QStringLiteral("a.pdf"))});
        };
        const auto program = [this](const QString &name) {
            return QStringList{QStringLiteral("--converter"), QStringLiteral("pdftotext"),
                               QStringLiteral("--converter-program"), path(name)};
        };
        const QStringList workers{QStringLiteral("--converter"), QStringLiteral("workers")};
        const QByteArray converted("first line\nsecond line\n");

        const Ran copied = run(program(QStringLiteral("copying-a")));
        QCOMPARE(copied.status, 0);
        QVERIFY(copied.out.startsWith("%PDF"));
        QCOMPARE(runs(logA), 1);
        QCOMPARE(run(program(QStringLiteral("copying-a"))).out, copied.out);
        QCOMPARE(runs(logA), 1);

        // The workers get their real text, not the text copying-a left in the cache.
        QCOMPARE(run(workers).out, converted);
        // copying-b gives the same bytes but must run once to get them, because copying-a's text
        // is not served to it.
        QCOMPARE(run(program(QStringLiteral("copying-b"))).out, copied.out);
        QCOMPARE(runs(logB), 1);
        // The workers' text is still served after the other converters ran.
        QCOMPARE(run(workers).out, converted);

        // Each converter's text stays: the first one's is found again.
        QCOMPARE(run(program(QStringLiteral("copying-a"))).out, copied.out);
        // copying-a's text was found again: its log did not grow.
        QCOMPARE(runs(logA), 1);
        QCOMPARE(run(program(QStringLiteral("copying-b"))).out, copied.out);
        // copying-b's text was kept as well: its log also stays at one.
        QCOMPARE(runs(logB), 1);
    }

private:
    // Every fixture path is relative to m_dir.
    QString path(const QString &name) const {
        return m_dir.filePath(name);
    }
    // pgrep -f matches against whole command lines and exits with 0 when at least one process
    // matches the marker. waitForFinished waits its default 30 s.
    bool converterRunning() const {
        QProcess pgrep;
        pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-f"), m_marker});
        pgrep.waitForFinished();
        return pgrep.exitCode() == 0;
    }

    // A copy of the command line in a folder of its own, beside a worker that writes each of its
    // starts to a file and runs the real one; a pdftotext that does the same.
    struct Installed {
        // Folder holding the copy, its two recording wrappers, the log of starts and the cache.
        QString folder;
        // The copied command-line program that the runs use.
        QString program;
        // The recording wrapper passed as --converter-program in the pdftotext row.
        QString pdftotext;
        // Log to which each recorded start appends one line with the script's path and its
        // arguments.
        QString starts;
    };
    // Builds a folder named "installed" plus the given name. It holds a copy of the program and
    // two recording wrappers.
    Installed installWithRecordingConverters(const QString &name) const {
        Installed installed;
        installed.folder = path(QStringLiteral("installed ") + name);
        QDir().mkpath(installed.folder);
        installed.program = installed.folder + QStringLiteral("/tessaline-cli");
        installed.pdftotext = installed.folder + QStringLiteral("/pdftotext");
        installed.starts = installed.folder + QStringLiteral("/starts");
        // QFile::copy does not overwrite, so each name must be used once per m_dir.
        QFile::copy(QStringLiteral(TESSALINE_CLI), installed.program);
        // Shell prefix shared by both wrappers. It logs the script's path and arguments, then
        // execs the real program named after it.
        const QByteArray record =
            "#!/bin/sh\necho \"$0 $*\" >> '" + QFile::encodeName(installed.starts) + "'\nexec ";
        // A wrapper named tessaline-convert beside the copy. TESSALINE_CONVERT is a string literal
        // joined into the script at compile time.
        writeFile(installed.folder + QStringLiteral("/tessaline-convert"),
                  record + "'" TESSALINE_CONVERT "' \"$@\"\n");
        // The recording pdftotext runs whichever pdftotext is found on PATH.
        writeFile(installed.pdftotext, record + "pdftotext \"$@\"\n");
        // Both wrappers get read and execute bits for the owner, since the shell must read a
        // script to run it.
        for (const QString &program :
             {installed.folder + QStringLiteral("/tessaline-convert"), installed.pdftotext})
            QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return installed;
    }

    // Status and both streams of one finished run.
    struct Ran {
        // Stays -1 when the run timed out or did not exit normally.
        int status = -1;
        QByteArray out;
        QByteArray err;
    };
    // Starts the program and waits up to 120 s.
    static Ran runProgram(const QString &program, const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        Ran ran;
        // After a timeout, the empty Ran goes back with status -1. QProcess's destructor then
        // kills the process that is still running.
        if (!process.waitForFinished(120000))
            return ran;
        // A crash or kill by signal reports -1, not the exit code.
        ran.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        ran.out = process.readAllStandardOutput();
        ran.err = process.readAllStandardError();
        return ran;
    }
    // Reads a whole file; a file that cannot be opened reads as empty.
    static QByteArray readAll(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Removed with everything in it when the object is destroyed, including the FIFOs and
    // installed copies.
    QTemporaryDir m_dir;
    // "sleep " followed by 5000000 plus this process's id, set in initTestCase and searched for by
    // converterRunning.
    QString m_marker;
};

// Builds the application object and runs each private slot of TestCli in declaration order,
// initTestCase first.
QTEST_MAIN(TestCli)
#include "tst_cli.moc"
