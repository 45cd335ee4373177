// tessaline-cli: the rows, the JSON object, passwords, exit statuses and usage errors.
#include "cliharness.h"
#include "engine/extractionjob.h"
#include "pdffixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace PdfFixtures;

class TestCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        writeTextPdf(path(QStringLiteral("a.pdf")),
                     QStringList{QStringLiteral("first line"), QStringLiteral("second line")});
        writeProtectedPdf(path(QStringLiteral("a.pdf")), path(QStringLiteral("locked.pdf")),
                          QStringLiteral("open sesame"), QStringLiteral("owner"));
        writeImagePdf(path(QStringLiteral("scan.pdf")));
        writeFile(path(QStringLiteral("right.pw")), "open sesame\n");
        writeFile(path(QStringLiteral("wrong.pw")), "guess\n");
    }

    void jsonNamesEveryFailure() {
        const CliOutcome o =
            runCliInProcess({QStringLiteral("--json"), path(QStringLiteral("a.pdf")),
                             path(QStringLiteral("locked.pdf")), path(QStringLiteral("scan.pdf")),
                             path(QStringLiteral("missing.pdf"))});
        QCOMPARE(o.status, 1);
        const QJsonObject json = QJsonDocument::fromJson(o.out.toUtf8()).object();
        QCOMPARE(json[QStringLiteral("columns")].toArray(), QJsonArray{QStringLiteral("Results")});
        QCOMPARE(json[QStringLiteral("rows")].toArray(),
                 (QJsonArray{QJsonArray{QStringLiteral("first line")},
                             QJsonArray{QStringLiteral("second line")}}));
        const QJsonArray failures = json[QStringLiteral("failures")].toArray();
        QCOMPARE(failures.size(), 3);
        QCOMPARE(failures[0].toObject()[QStringLiteral("path")].toString(),
                 path(QStringLiteral("locked.pdf")));
        QCOMPARE(failures[0].toObject()[QStringLiteral("reason")].toString(),
                 RunReasons::Protected);
        QCOMPARE(failures[1].toObject()[QStringLiteral("reason")].toString(),
                 RunReasons::Unreadable);
        QCOMPARE(failures[2].toObject()[QStringLiteral("reason")].toString(), RunReasons::Missing);
        const QString message = json[QStringLiteral("message")].toString();
        QVERIFY(message.startsWith(
            QStringLiteral("Done.\r\nThe following files could not be read:\r\n")));
        QVERIFY(o.err.contains(QStringLiteral("The following files could not be read:")));
    }

    void passwordFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("right") << "right.pw" << 0 << "first line\nsecond line\n" << QString();
        QTest::newRow("wrong") << "wrong.pw" << 1 << QString() << RunReasons::WrongPassword;
    }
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

    void rowsAreTabSeparated() {
        const CliOutcome o =
            runCliInProcess({QStringLiteral("--source-column"), QStringLiteral("--keep-duplicates"),
                             path(QStringLiteral("a.pdf")), path(QStringLiteral("a.pdf"))});
        QCOMPARE(o.status, 0);
        const QString a = path(QStringLiteral("a.pdf"));
        QCOMPARE(o.out,
                 a + QStringLiteral("\tfirst line\n") + a + QStringLiteral("\tsecond line\n") + a +
                     QStringLiteral("\tfirst line\n") + a + QStringLiteral("\tsecond line\n"));
        QCOMPARE(o.err, QStringLiteral("Done.\n"));
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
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
        QTest::newRow("a memory limit too small to convert")
            << QStringList{QStringLiteral("--memory-limit"), QStringLiteral("5"),
                           QStringLiteral("x.pdf")}
            << "--memory-limit";
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const CliOutcome o = runCliInProcess(arguments);
        QCOMPARE(o.status, 2);
        QVERIFY(o.out.isEmpty());
        QVERIFY2(o.err.section(QLatin1Char('\n'), 0, 0).contains(reason), qPrintable(o.err));
        QVERIFY(o.err.contains(QStringLiteral("Usage:")));
    }

    void help() {
        const CliOutcome o = runCliInProcess({QStringLiteral("--help")});
        QCOMPARE(o.status, 0);
        QVERIFY(o.out.contains(QStringLiteral("--password-file")));
    }

    void theProgramItself() {
        // Streams and status as a script sees them.
        QProcess cli;
        cli.start(QStringLiteral(TESSALINE_CLI),
                  {path(QStringLiteral("a.pdf")), path(QStringLiteral("scan.pdf"))});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 1);
        QCOMPARE(cli.readAllStandardOutput(), QByteArray("first line\nsecond line\n"));
        const QByteArray err = cli.readAllStandardError();
        QVERIFY(err.startsWith("Done.\nThe following files could not be read:\n"));
        QVERIFY(!err.contains('\r'));
    }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

QTEST_MAIN(TestCli)
#include "tst_cli.moc"
