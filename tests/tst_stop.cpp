// The window's Stop button ends a run at once and keeps the rows so far; the time limit names a
// file that took too long.
#include "app/settingsstore.h"
#include "app/ui/mainwindow.h"
#include "engine/extractionrun.h"
#include "engine/progressmodel.h"
#include "filelist/sourcefilelist.h"
#include "pdffixtures.h"
#include "results/resulttable.h"
#include "scriptedprompts.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace PdfFixtures;

class TestStop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        writeTextPdf(path(QStringLiteral("a.pdf")), QStringList{QStringLiteral("first file line")});
        QFile::copy(path(QStringLiteral("a.pdf")), path(QStringLiteral("slow.pdf")));
        writeTextPdf(path(QStringLiteral("b.pdf")), QStringList{QStringLiteral("third file line")});
        // The slow conversion becomes a sleep whose command line names this test process alone.
        m_marker = QStringLiteral("sleep %1").arg(3000000 + QCoreApplication::applicationPid());
        const QString converter = path(QStringLiteral("slow-converter"));
        writeFile(converter, "#!/bin/sh\ncase \"$1\" in *slow*) exec " + m_marker.toUtf8() +
                                 ";; esac\nexec pdftotext \"$@\"\n");
        QFile::setPermissions(converter, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        SettingsStore().save(SettingKeys::Converter, QStringLiteral("pdftotext"));
    }

    void stopEndsTheRunAndKeepsTheRows() {
        SettingsStore().saveNumber(SettingKeys::TimeLimit, 0);
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        QVERIFY(window.converter().useExternal(path(QStringLiteral("slow-converter"))));
        window.sources().append({path(QStringLiteral("a.pdf")), path(QStringLiteral("slow.pdf")),
                                 path(QStringLiteral("b.pdf"))});
        QPushButton *stop = window.findChild<QPushButton *>(QStringLiteral("StopButton"));
        QVERIFY(stop);
        QVERIFY(!stop->isEnabled());
        bool clicked = false;
        connect(&window.progress(), &ProgressModel::changed, this, [&] {
            if (!clicked && window.progress().caption() == QStringLiteral("Processing: slow.pdf")) {
                clicked = true;
                QTimer::singleShot(0, stop, [stop] {
                    QVERIFY(stop->isEnabled());
                    QTest::mouseClick(stop, Qt::LeftButton);
                });
            }
        });
        QTest::mouseClick(window.button(QStringLiteral("PushButton13")), Qt::LeftButton);
        QVERIFY(clicked);
        QCOMPARE(prompts.messages, QStringList{QStringLiteral("Stopped.")});
        QCOMPARE(window.results().count(), 1);
        QCOMPARE(window.results().row(0).first, QStringLiteral("first file line"));
        QVERIFY(!stop->isEnabled());
        QVERIFY(!window.runInProgress());
        QCOMPARE(QProcess::execute(QStringLiteral("pgrep"), {QStringLiteral("-f"), m_marker}), 1);

        // The next run starts afresh.
        window.sources().removeAt(2);
        QTest::mouseClick(window.button(QStringLiteral("PushButton13")), Qt::LeftButton);
        QCOMPARE(prompts.messages.last(), QStringLiteral("Done."));
        QCOMPARE(window.results().count(), 2);
    }

    void aFileOverTheTimeLimitIsNamed() {
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.findChild<QSpinBox *>(QStringLiteral("TimeLimit"))->setValue(1);
        QVERIFY(window.converter().useExternal(path(QStringLiteral("slow-converter"))));
        window.sources().append({path(QStringLiteral("slow.pdf")), path(QStringLiteral("b.pdf"))});
        QTest::mouseClick(window.button(QStringLiteral("PushButton13")), Qt::LeftButton);
        QCOMPARE(prompts.messages,
                 QStringList{QStringLiteral("Done.\r\nThe following files could not be read:\r\n") +
                             path(QStringLiteral("slow.pdf")) +
                             QStringLiteral("  - conversion took too long and was stopped.")});
        QCOMPARE(window.results().count(), 1);
        QCOMPARE(QProcess::execute(QStringLiteral("pgrep"), {QStringLiteral("-f"), m_marker}), 1);
    }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_marker;
};

QTEST_MAIN(TestStop)
#include "tst_stop.moc"
