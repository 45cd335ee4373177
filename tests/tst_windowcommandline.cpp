// The window program's own command line: --help and --version answer and exit with or without a
// display, an option it does not know is said on one line, and a missing display is said in a
// line of its own, all with status 2, where Qt would abort.
#include <QProcess>
#include <QtTest>

namespace {

struct Ran {
    int status = -1;
    QString out;
    QString err;
};

// The environment of a run: "offscreen" has Qt's headless platform, "no display" nothing that
// names a display or a platform (the environment is cleared), "lost display" a display that
// does not exist.
Ran runWindowProgram(const QStringList &arguments, const QString &environment) {
    QProcessEnvironment variables;
    variables.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    if (environment == QStringLiteral("offscreen")) {
        variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else if (environment == QStringLiteral("lost display")) {
        variables.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4711"));
    }
    QProcess program;
    program.setProcessEnvironment(variables);
    program.start(QStringLiteral(TESSALINE_GUI), arguments);
    Ran ran;
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return ran;
    }
    if (program.exitStatus() == QProcess::NormalExit)
        ran.status = program.exitCode();
    ran.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    ran.err = QString::fromLocal8Bit(program.readAllStandardError());
    return ran;
}

const QString TryHelp = QStringLiteral("Try 'tessaline --help' for more information.\n");

} // namespace

class TestWindowCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersWithoutAWindow_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("printed");
        const QString version = QStringLiteral("tessaline " TESSALINE_VERSION "\n");
        const QString usage = QStringLiteral("Usage: tessaline [OPTION...] [PATH...]\n");
        for (const QString &environment :
             {QStringLiteral("offscreen"), QStringLiteral("no display")}) {
            const QByteArray in = environment.toUtf8();
            QTest::addRow("--help, %s", in.constData())
                << QStringList{QStringLiteral("--help")} << environment << usage;
            QTest::addRow("-h, %s", in.constData())
                << QStringList{QStringLiteral("-h")} << environment << usage;
            QTest::addRow("--version, %s", in.constData())
                << QStringList{QStringLiteral("--version")} << environment << version;
            // Answered wherever they stand among the PATHs and other options.
            QTest::addRow("--help after a PATH, %s", in.constData())
                << QStringList{QStringLiteral("a.pdf"), QStringLiteral("--frobnicate"),
                               QStringLiteral("--help")}
                << environment << usage;
        }
    }
    void answersWithoutAWindow() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environment);
        QFETCH(QString, printed);
        const Ran ran = runWindowProgram(arguments, environment);
        QCOMPARE(ran.status, 0);
        QCOMPARE(ran.err, QString());
        QVERIFY2(ran.out.startsWith(printed), qPrintable(ran.out));
        if (printed.startsWith(QStringLiteral("Usage: "))) {
            for (const QString &option :
                 {QStringLiteral("-h, --help"), QStringLiteral("--version"),
                  QStringLiteral("-platform NAME"), QStringLiteral("tessaline-cli")})
                QVERIFY2(ran.out.contains(option), qPrintable(option));
        }
    }

    void refusesWhatItCannotDo_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("said");
        QTest::newRow("an unknown option")
            << QStringList{QStringLiteral("--frobnicate"), QStringLiteral("a.pdf")}
            << QStringLiteral("offscreen")
            << QStringLiteral("tessaline: unknown option '--frobnicate'\n") + TryHelp;
        QTest::newRow("an unknown short option")
            << QStringList{QStringLiteral("a.pdf"), QStringLiteral("-x")}
            << QStringLiteral("offscreen")
            << QStringLiteral("tessaline: unknown option '-x'\n") + TryHelp;
        // Qt's own options are Qt's: -platform here opens the window system without a display.
        QTest::newRow("an unknown option after Qt's")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                           QStringLiteral("--frobnicate")}
            << QStringLiteral("no display")
            << QStringLiteral("tessaline: unknown option '--frobnicate'\n") + TryHelp;
        QTest::newRow("no display")
            << QStringList{QStringLiteral("a.pdf")} << QStringLiteral("no display")
            << QStringLiteral("tessaline: cannot open the window: no display (neither DISPLAY nor "
                              "WAYLAND_DISPLAY is set); tessaline-cli works without one\n");
        QTest::newRow("a display that is not there")
            << QStringList() << QStringLiteral("lost display")
            << QStringLiteral("tessaline: cannot open the window: the display could not be opened");
    }
    void refusesWhatItCannotDo() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environment);
        QFETCH(QString, said);
        const Ran ran = runWindowProgram(arguments, environment);
        QCOMPARE(ran.status, 2);
        QCOMPARE(ran.out, QString());
        // What Qt says of its own start (a runtime folder it made up) may come first.
        const QStringList lines = ran.err.split(QLatin1Char('\n'));
        const qsizetype saidLines = said.count(QLatin1Char('\n'));
        const QString last =
            QStringList(lines.mid(lines.size() - 1 - std::max<qsizetype>(saidLines, 1)))
                .join(QLatin1Char('\n'));
        if (said.endsWith(QLatin1Char('\n')))
            QCOMPARE(last, said);
        else
            QVERIFY2(last.startsWith(said), qPrintable(ran.err));
        QVERIFY2(!ran.err.contains(QStringLiteral("platform plugin")), qPrintable(ran.err));
    }
};

QTEST_GUILESS_MAIN(TestWindowCommandLine)
#include "tst_windowcommandline.moc"
