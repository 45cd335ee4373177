// Hostile input: each gives a clear outcome, nothing crashes or hangs, and the rows before it stay.
#include "engine/extractionjob.h"
#include "engine/processpool.h"
#include "pdffixtures.h"
#include "runharness.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

using namespace PdfFixtures;

namespace {

struct Run {
    RunReport report;
    QStringList rows;
};

// "Extract All Lines" over paths, converting with program (the built-in pdftotext when empty).
Run extractAll(const QStringList &paths, const QString &program = QString(), int timeLimit = 0) {
    RunHarness h(program);
    h.sources.append(paths);
    ProcessPool pool(h.installation.converterPath(), 2);
    pool.setTimeLimit(timeLimit);
    h.useService(pool);
    Run run;
    run.report = h.run();
    run.rows = h.firstCells();
    return run;
}

} // namespace

class TestHostile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        writeTextPdf(path(QStringLiteral("good.pdf")), QStringList{QStringLiteral("good line")});
        m_copying = writeCopyingConverter(path(QStringLiteral("copying-converter")));
    }

    void badFilesAreNamedAndTheRunGoesOn() {
        const QByteArray good = readAll(path(QStringLiteral("good.pdf")));
        writeFile(path(QStringLiteral("not-a-pdf.pdf")), "GIF89a this is a picture");
        writeFile(path(QStringLiteral("truncated.pdf")), good.left(good.size() / 2));
        writeFile(path(QStringLiteral("empty.pdf")), QByteArray());
        QDir().mkpath(path(QStringLiteral("folder.pdf")));
        QVERIFY(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.pdf"))).constData(), 0600) ==
                0);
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
        QCOMPARE(int(run.report.failures.size()), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(run.report.failures[size_t(i)].path, paths[i + 1]);
            QCOMPARE(run.report.failures[size_t(i)].reason, reasons[i]);
        }
    }

    void unreadableFile() {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        writeFile(path(QStringLiteral("secret.pdf")), readAll(path(QStringLiteral("good.pdf"))));
        QFile::setPermissions(path(QStringLiteral("secret.pdf")), QFileDevice::WriteOwner);
        const Run run = extractAll({path(QStringLiteral("secret.pdf"))});
        QCOMPARE(run.report.failures.front().reason, RunReasons::NoPermission);
    }

    void aNameThatIsNotUtf8() {
        // Made and passed as raw bytes, as a script would.
        const QByteArray name = QFile::encodeName(m_dir.path()) + "/bad\xff\xfe name.pdf";
        QVERIFY(QFile::copy(path(QStringLiteral("good.pdf")), QFile::decodeName(name)) ||
                ::link(QFile::encodeName(path(QStringLiteral("good.pdf"))).constData(),
                       name.constData()) == 0);
        QProcess shell;
        shell.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("exec \"$0\" --json \"$1\"/bad$(printf '\\377\\376') name.pdf \"$2\""),
             QStringLiteral(TESSALINE_CLI), m_dir.path(), path(QStringLiteral("good.pdf"))});
        QVERIFY(shell.waitForFinished(60000));
        QVERIFY(shell.exitCode() == 0 || shell.exitCode() == 1);
        const QJsonObject json = QJsonDocument::fromJson(shell.readAllStandardOutput()).object();
        QVERIFY(json[QStringLiteral("rows")].toArray().contains(
            QJsonArray{QStringLiteral("good line")}));
    }

    void aTenMegabyteLine() {
        QByteArray text(10 * 1024 * 1024, 'x');
        text.prepend("before\n");
        text.append("\nafter\n");
        writeFile(path(QStringLiteral("long-line.txt")), text);
        const Run run = extractAll({path(QStringLiteral("long-line.txt"))}, m_copying);
        QCOMPARE(run.rows.size(), 3);
        QCOMPARE(run.rows[1].size(), 10 * 1024 * 1024);
        QCOMPARE(run.rows[2], QStringLiteral("after"));
    }

    void endlessTextIsStoppedByTheTimeLimit() {
        const QString endless = path(QStringLiteral("endless-converter"));
        writeFile(endless, "#!/bin/sh\nfor last; do :; done\n"
                           "while :; do echo 'more text more text more text'; done > \"$last\"\n");
        QFile::setPermissions(endless, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const Run run = extractAll({path(QStringLiteral("good.pdf"))}, endless, 1);
        QVERIFY(run.rows.isEmpty());
        QCOMPARE(run.report.failures.front().reason, RunReasons::TimedOut);
    }

    void aHundredThousandFiles() {
        QStringList paths;
        paths.reserve(100000);
        for (int i = 0; i < 100000; ++i)
            paths << path(QStringLiteral("missing/%1.pdf").arg(i));
        paths << path(QStringLiteral("good.pdf"));
        const Run run = extractAll(paths);
        QCOMPARE(int(run.report.failures.size()), 100000);
        QCOMPARE(run.rows, QStringList{QStringLiteral("good line")});
    }

    void aPasswordOfEveryPrintableCharacter_data() {
        QTest::addColumn<QString>("converter");
        QTest::addColumn<QByteArray>("password");
        QByteArray all;
        for (char c = 32; c < 127; ++c)
            all += c;
        QTest::newRow("workers, all at once") << QStringLiteral("workers") << all;
    }
    void aPasswordOfEveryPrintableCharacter() {
        QFETCH(QString, converter);
        QFETCH(QByteArray, password);
        writeProtectedPdf(path(QStringLiteral("good.pdf")), path(QStringLiteral("locked.pdf")),
                          QString::fromLatin1(password), QStringLiteral("owner"));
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
        // On a command line, any local user could read it: such files are named instead.
        writeProtectedPdf(path(QStringLiteral("good.pdf")), path(QStringLiteral("locked.pdf")),
                          QStringLiteral("secret"), QStringLiteral("owner"));
        writeFile(path(QStringLiteral("password.txt")), "secret\n");
        QProcess cli;
        cli.start(QStringLiteral(TESSALINE_CLI),
                  {QStringLiteral("--converter"), QStringLiteral("pdftotext"),
                   QStringLiteral("--password-file"), path(QStringLiteral("password.txt")),
                   path(QStringLiteral("locked.pdf"))});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.readAllStandardOutput(), QByteArray());
        QVERIFY(cli.readAllStandardError().contains(
            RunReasons::PasswordNotPassed.toUtf8().replace("\r\n", "\n")));
        QCOMPARE(cli.exitCode(), 1);
    }

    void ctrlCKeepsTheRowsAndExits130() {
        const QString slow = path(QStringLiteral("slow-converter"));
        writeFile(
            slow,
            "#!/bin/sh\ncase \"$1\" in *slow*) exec sleep 617;; esac\nexec pdftotext \"$@\"\n");
        QFile::setPermissions(slow, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QFile::copy(path(QStringLiteral("good.pdf")), path(QStringLiteral("slow.pdf")));
        QProcess cli;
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
        QCOMPARE(cli.exitCode(), 130);
        QCOMPARE(cli.readAllStandardOutput(), QByteArray("good line\n"));
        QVERIFY(cli.readAllStandardError().startsWith("Stopped."));
    }

private:
    static bool isRunning(const QString &commandLine) {
        QProcess pgrep;
        pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-f"), commandLine});
        pgrep.waitForFinished();
        return pgrep.exitCode() == 0;
    }
    static QByteArray readAll(const QString &file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_copying;
};

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
