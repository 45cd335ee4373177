// The worker run directly, by its protocol, in surroundings it did not choose: a file size limit
// with its signal at its default.
#include "engine/workerpool.h"
#include "pdffixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>

#include <sys/resource.h>

using namespace PdfFixtures;

namespace {

const QStringList Invoice{QStringLiteral("Invoice 4471 for the northern depot"),
                          QStringLiteral("Total amount due: 1,250.00 EUR"),
                          QStringLiteral("Reference QX-2291, balance paid")};

// A worker started directly, with the environment and the set-up of its process given.
class Worker {
public:
    Worker(const QProcessEnvironment &environment,
           const std::function<void()> &modifier = std::function<void()>()) {
        m_process.setProcessEnvironment(environment);
        if (modifier)
            m_process.setChildProcessModifier(modifier);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(TESSALINE_CONVERT), QStringList());
    }
    Q_DISABLE_COPY_MOVE(Worker)

    bool started() { return m_process.waitForStarted(); }
    void ask(const QString &pdfPath, const QString &textPath, const QString &language = {}) {
        ConversionRequest request{pdfPath, QString(), false};
        request.ocrLanguage = language;
        m_process.write(WorkerPool::encodeRequest(request, textPath));
    }
    // What the worker has said once it said this many lines, or ended.
    QByteArray answers(int lines) {
        while (m_said.count('\n') < lines && m_process.waitForReadyRead(60000))
            m_said += m_process.readAllStandardOutput();
        return m_said;
    }
    // True when the worker ends well at the end of its input.
    bool endsWell() {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(60000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
    QByteArray m_said;
};

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestWorkerInput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        writeScannedPdf(path(QStringLiteral("text.pdf")), {{Invoice, false}});
        writeTextPdf(path(QStringLiteral("short.pdf")), QStringList{QStringLiteral("Short")});
    }

    void aTextPastTheFileSizeLimitIsNotWritten() {
        // The signal that ends a process writing past the limit, at its default: the test's
        // own disposition is no guide.
        Worker worker(QProcessEnvironment::systemEnvironment(), [] {
            ::signal(SIGXFSZ, SIG_DFL);
            const struct rlimit limit = {64, 64};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        QVERIFY(worker.started());
        worker.ask(path(QStringLiteral("text.pdf")), path(QStringLiteral("long.txt")));
        worker.ask(path(QStringLiteral("short.pdf")), path(QStringLiteral("short.txt")));
        // The long text is not written, and the worker goes on with the next.
        QCOMPARE(worker.answers(2), QByteArray("2\n0\n"));
        QVERIFY(worker.endsWell());
        QVERIFY(!QFile::exists(path(QStringLiteral("long.txt"))));
        QVERIFY(contents(path(QStringLiteral("short.txt"))).startsWith("Short"));
    }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

QTEST_MAIN(TestWorkerInput)
#include "tst_workerinput.moc"
