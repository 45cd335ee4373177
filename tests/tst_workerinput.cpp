// The worker run directly, by its protocol, in surroundings it did not choose: a Tesseract data
// folder whose language reconfigures Tesseract, a file size limit with its signal at its default.
#include "conversion/workerpool.h"
#include "pdffixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <functional>

#include <sys/resource.h>

using namespace PdfFixtures;

namespace {

const QString English = QStringLiteral("eng");
const QStringList Invoice{QStringLiteral("Invoice 4471 for the northern depot"),
                          QStringLiteral("Total amount due: 1,250.00 EUR"),
                          QStringLiteral("Reference QX-2291, balance paid")};

// The English data Tesseract finds when nothing points it elsewhere.
QString installedEnglishData() {
    QStringList folders;
    if (const QByteArray prefix = qgetenv("TESSDATA_PREFIX"); !prefix.isEmpty())
        folders << QString::fromLocal8Bit(prefix);
    for (const QString &version : QDir(QStringLiteral("/usr/share/tesseract-ocr"))
                                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        folders << QStringLiteral("/usr/share/tesseract-ocr/%1/tessdata").arg(version);
    folders << QStringLiteral("/usr/share/tessdata");
    for (const QString &folder : folders) {
        if (QFile::exists(folder + QStringLiteral("/eng.traineddata")))
            return folder + QStringLiteral("/eng.traineddata");
    }
    return {};
}

// Language data with a settings component put in front of the components of the data read
// (which has none): a count, one offset per component (-1: absent), then the components.
QByteArray withSettings(const QByteArray &data, const QByteArray &settings) {
    quint32 count = 0;
    std::memcpy(&count, data.constData(), sizeof count);
    const qsizetype header = qsizetype(sizeof count + count * sizeof(qint64));
    QByteArray made = data.left(header);
    for (quint32 i = 0; i < count; ++i) {
        qint64 offset = 0;
        std::memcpy(&offset, data.constData() + sizeof count + i * sizeof offset, sizeof offset);
        if (i == 0)
            offset = header;
        else if (offset >= 0)
            offset += settings.size();
        std::memcpy(made.data() + sizeof count + i * sizeof offset, &offset, sizeof offset);
    }
    return made + settings + data.mid(header);
}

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
        ConversionRequest request(pdfPath);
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
        writeScannedPdf(path(QStringLiteral("scan.pdf")), {{Invoice, true}});
        writeScannedPdf(path(QStringLiteral("text.pdf")), {{Invoice, false}});
        writeTextPdf(path(QStringLiteral("short.pdf")), QStringList{QStringLiteral("Short")});
    }

    void languageDataCannotReconfigureTesseract_data() {
        QTest::addColumn<QByteArray>("settings");
        // A setting Tesseract does not know makes it print a warning, and opens its debug file.
        QTest::newRow("its output onto the answers")
            << QByteArray("debug_file /dev/stdout\nno_such_setting 1\n"
                          "tessedit_write_params_to_file /dev/stdout\n");
        QTest::newRow("files where the data says")
            << QByteArray("debug_file @/debug.txt\nno_such_setting 1\n"
                          "tessedit_write_params_to_file @/settings.txt\n");
    }
    void languageDataCannotReconfigureTesseract() {
        QFETCH(QByteArray, settings);
        const QString english = installedEnglishData();
        QVERIFY2(!english.isEmpty(), "no English data for Tesseract");
        QTemporaryDir data;
        QTemporaryDir written;
        QVERIFY(data.isValid() && written.isValid());
        // Among them a setting the published languages make, which is kept.
        settings.replace('@', QFile::encodeName(written.path()));
        settings += "tessedit_char_blacklist 4\n";
        const QByteArray original = contents(english);
        QCOMPARE(original.mid(4, 8), QByteArray(8, '\xff')); // no settings of its own
        writeFile(data.filePath(QStringLiteral("eng.traineddata")),
                  withSettings(original, settings));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TESSDATA_PREFIX"), data.path());
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        Worker worker(environment);
        QVERIFY(worker.started());
        worker.ask(path(QStringLiteral("scan.pdf")), path(QStringLiteral("scan.txt")), English);
        worker.ask(path(QStringLiteral("text.pdf")), path(QStringLiteral("text.txt")));
        QCOMPARE(worker.answers(3), QByteArray("p 1 1\n0\n0\n"));
        QVERIFY(worker.endsWell());

        // The file after the scan has its text as pdftotext gives it.
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"),
                        {path(QStringLiteral("text.pdf")), QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(60000));
        QCOMPARE(contents(path(QStringLiteral("text.txt"))), pdftotext.readAllStandardOutput());
        const QString read = QString::fromUtf8(contents(path(QStringLiteral("scan.txt"))));
        QVERIFY2(read.contains(QStringLiteral("northern depot")) &&
                     read.contains(QStringLiteral("balance paid")) && !read.contains(u'4'),
                 qPrintable(read));
        QCOMPARE(QDir(written.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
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
