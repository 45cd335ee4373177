// The texts kept on disk between sessions: a damaged one is never served, a long one is read as
// it stands rather than into memory, and the folder keeps to its budget in blocks and in number,
// whatever the dates of its texts.
#include "conversion/conversionservice.h"
#include "conversion/textcache.h"
#include "engine/textfiles.h"
#include "pdffixtures.h"
#include "runharness.h"
#include "scriptedprompts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace PdfFixtures;

namespace {

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int lineCount(const QString &path) {
    return int(readAll(path).count('\n'));
}

// A key as TextCache::keyFor makes them: 32 bytes.
QByteArray keyOf(int number) {
    return QCryptographicHash::hash(QByteArray::number(number), QCryptographicHash::Sha256);
}

QString entryPath(const QString &folder, const QByteArray &key) {
    return QDir(folder).filePath(QString::fromLatin1(key.toHex()) + QStringLiteral(".txt"));
}

// The entries in a cache folder, and the bytes their blocks take.
QStringList entries(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files);
}
qint64 blockBytes(const QString &folder) {
    qint64 total = 0;
    for (const QString &name : entries(folder)) {
        struct stat status {};
        if (::lstat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &status) == 0)
            total += qint64(status.st_blocks) * 512;
    }
    return total;
}

// Sets a file's access and modification times to seconds since the epoch.
bool setFileTime(const QString &path, qint64 seconds) {
    const struct timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

struct CliRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// tessaline-cli with arguments, in a process of its own with at most addressSpace bytes of
// address space (0: no bound), as are the converters it starts.
CliRun runCli(const QStringList &arguments, rlim_t addressSpace = 0) {
    QProcess cli;
    if (addressSpace > 0) {
        cli.setChildProcessModifier([addressSpace] {
            const struct rlimit limit = {addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        });
    }
    cli.start(QStringLiteral(TESSALINE_CLI), arguments);
    CliRun run;
    if (!cli.waitForFinished(300000))
        return run;
    run.status = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = cli.readAllStandardOutput();
    run.err = cli.readAllStandardError();
    return run;
}

} // namespace

class TestTextCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        std::vector<QStringList> pages;
        for (int page = 1; page <= 3; ++page) {
            QStringList lines;
            for (int line = 1; line <= 25; ++line)
                lines << QStringLiteral("page %1 line %2 of the kept text").arg(page).arg(line);
            pages.push_back(lines);
        }
        writeTextPdf(path(QStringLiteral("kept.pdf")), pages);
        // pdftotext that counts its runs.
        writeFile(path(QStringLiteral("counting")), "#!/bin/sh\necho x >> \"" +
                                                        path(QStringLiteral("runs")).toUtf8() +
                                                        "\"\nexec pdftotext \"$@\"\n");
        QFile::setPermissions(path(QStringLiteral("counting")),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }

    // A text kept on disk that was cut short or damaged (a crash before it reached the disk
    // leaves one) is not served: the file is converted again, and its text kept anew.
    void aDamagedTextIsConvertedAgain_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("emptied") << QStringLiteral("emptied");
        QTest::newRow("cut in half") << QStringLiteral("cut in half");
        QTest::newRow("last byte cut") << QStringLiteral("last byte cut");
        QTest::newRow("a letter changed") << QStringLiteral("a letter changed");
        QTest::newRow("plain text without a header") << QStringLiteral("plain text");
    }
    void aDamagedTextIsConvertedAgain() {
        QFETCH(QString, damage);
        const QString folder = path(QStringLiteral("damaged ") + damage);
        const QString runs = path(QStringLiteral("runs"));
        QFile::remove(runs);
        const QStringList arguments{
            QStringLiteral("--cache-dir"),         folder,
            QStringLiteral("--converter"),         QStringLiteral("pdftotext"),
            QStringLiteral("--converter-program"), path(QStringLiteral("counting")),
            path(QStringLiteral("kept.pdf"))};
        const CliRun first = runCli(arguments);
        QCOMPARE(first.status, 0);
        QCOMPARE(first.out.count('\n'), 75);
        QCOMPARE(lineCount(runs), 1);
        QCOMPARE(entries(folder).size(), 1);

        const QString entry = QDir(folder).filePath(entries(folder).first());
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        if (damage == QLatin1String("emptied")) {
            QVERIFY(file.resize(0));
        } else if (damage == QLatin1String("cut in half")) {
            QVERIFY(file.resize(size / 2));
        } else if (damage == QLatin1String("last byte cut")) {
            QVERIFY(file.resize(size - 1));
        } else if (damage == QLatin1String("a letter changed")) {
            const QByteArray bytes = file.readAll();
            const qsizetype at = bytes.indexOf("page 3 line 7 of");
            QVERIFY(at > 0);
            QVERIFY(file.seek(at + 5));
            QVERIFY(file.write("4") == 1);
        } else {
            // What the cache kept before its texts had a header: the converter's text alone.
            file.close();
            QFile::remove(entry);
            QCOMPARE(QProcess::execute(QStringLiteral("pdftotext"),
                                       {path(QStringLiteral("kept.pdf")), entry}),
                     0);
        }
        file.close();

        const CliRun second = runCli(arguments);
        QCOMPARE(second.status, 0);
        QCOMPARE(second.out, first.out);
        QCOMPARE(lineCount(runs), 2);
        // Kept whole again: the next run converts nothing.
        const CliRun third = runCli(arguments);
        QCOMPARE(third.out, first.out);
        QCOMPARE(lineCount(runs), 2);
        QCOMPARE(entries(folder).size(), 1);
    }

    // Long kept texts are read a block at a time from where they are kept, however many files
    // are started ahead, and the command line holds no text in memory to store it: each run
    // keeps within an address space that one whole text per file started ahead would exceed.
    void longKeptTextsAreNotReadIntoMemory_data() {
        QTest::addColumn<bool>("storing");
        QTest::newRow("storing") << true;
        QTest::newRow("reading back") << false;
    }
    void longKeptTextsAreNotReadIntoMemory() {
#ifdef TESSALINE_ADDRESS_SANITIZER
        QSKIP("AddressSanitizer needs more address space than any limit leaves");
#endif
        QFETCH(bool, storing);
        constexpr int Files = 6;
        QStringList files;
        for (int i = 0; i < Files; ++i)
            files << path(QStringLiteral("long %1.pdf").arg(i));
        if (!QFile::exists(files.last())) {
            // The converter copies its "PDF" to its text: these are the texts the runs read,
            // 20 MB each.
            QByteArray half;
            for (int line = 0; half.size() < 10 * 1024 * 1024; ++line)
                half += "line " + QByteArray::number(line) + " of a long text, some words\n";
            for (int i = 0; i < Files; ++i) {
                const QByteArray number = QByteArray::number(i);
                writeFile(files[i], "needle " + number + " first\n" + half + "needle " + number +
                                        " middle\n" + half + "needle " + number + " last\n");
            }
        }
        const QString folder = path(storing ? QStringLiteral("long texts stored")
                                            : QStringLiteral("long texts read back"));
        const QStringList arguments =
            QStringList{QStringLiteral("--cache-dir"),
                        folder,
                        QStringLiteral("--jobs"),
                        QStringLiteral("2"),
                        QStringLiteral("--memory-limit"),
                        QStringLiteral("0"),
                        QStringLiteral("--converter"),
                        QStringLiteral("pdftotext"),
                        QStringLiteral("--converter-program"),
                        writeCopyingConverter(path(QStringLiteral("copying"))),
                        QStringLiteral("--mode"),
                        QStringLiteral("containing"),
                        QStringLiteral("--text"),
                        QStringLiteral("needle")} +
            files;
        if (!storing)
            QCOMPARE(runCli(arguments).status, 0);
        QCOMPARE(entries(folder).size(), storing ? 0 : Files);
        // Room for the program and a few blocks, not for the texts.
        const CliRun run = runCli(arguments, rlim_t(AddressSpaceMegabytes) * 1024 * 1024);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out.count('\n'), 3 * Files);
        for (int i = 0; i < Files; ++i)
            QVERIFY(run.out.contains("needle " + QByteArray::number(i) + " last\n"));
        QCOMPARE(entries(folder).size(), Files);
    }

    // A text found on disk is held open: it reads whole though the folder is cleared and the
    // text stored again meanwhile, and one cut short under it is reported, not passed off as
    // whole.
    void aTextFoundOnDiskReadsAsItWasFound() {
        const QString folder = path(QStringLiteral("held open"));
        TextCache cache(0);
        QVERIFY(cache.setDiskFolder(folder));
        const QByteArray text = "first line\nsecond line\nthird line\n";
        cache.store(keyOf(1), text, true);
        cache.waitForDisk();
        std::optional<TextSource> found = cache.find(keyOf(1), true);
        QVERIFY(found && found->openFile());
        cache.store(keyOf(1), "another text\n", true);
        cache.waitForDisk();
        QCOMPARE(readAll(entryPath(folder, keyOf(1))).mid(TextCache::DiskHeaderBytes),
                 QByteArray("another text\n"));
        QVERIFY(cache.clearDisk() > 0);
        ScriptedPrompts prompts;
        QCOMPARE(readTextLines(*found, prompts),
                 (QStringList{QStringLiteral("first line"), QStringLiteral("second line"),
                              QStringLiteral("third line")}));
        QVERIFY(prompts.errorReports.isEmpty());
        QVERIFY(!cache.find(keyOf(1), true));

        cache.store(keyOf(2), text, true);
        cache.waitForDisk();
        found = cache.find(keyOf(2), true);
        QVERIFY(found && found->openFile());
        QVERIFY(::truncate(QFile::encodeName(entryPath(folder, keyOf(2))).constData(),
                           TextCache::DiskHeaderBytes + 15) == 0);
        QCOMPARE(readTextLines(*found, prompts),
                 (QStringList{QStringLiteral("first line"), QStringLiteral("seco")}));
        QCOMPARE(prompts.errorReports.size(), 1);
    }

    // The folder's budget counts the blocks its texts take, and a small budget holds few of
    // them: a few bytes of text each still take a block and an inode.
    void manySmallTextsKeepToTheBudget() {
        const QString folder = path(QStringLiteral("small texts"));
        constexpr qint64 Budget = 64 * 1024;
        TextCache cache(0);
        cache.setDiskBudget(Budget);
        QVERIFY(cache.setDiskFolder(folder));
        for (int i = 0; i < 60; ++i) {
            cache.store(keyOf(i), QByteArray(100, char('a' + i % 26)), true);
            cache.waitForDisk();
            QVERIFY(entries(folder).size() <= Budget / 4096);
            QVERIFY(blockBytes(folder) <= Budget);
            QVERIFY(QFile::exists(entryPath(folder, keyOf(i))));
        }
        QVERIFY(cache.diskBytes() <= Budget);
        QCOMPARE(cache.diskBytes(), blockBytes(folder));
        QVERIFY(entries(folder).size() >= 8);
    }

    // A text whose use is dated later than now (the clock ran ahead when it was used) goes
    // before those used since, and the text just stored never goes to make room.
    void textsDatedLaterThanNowGoFirst() {
        const QString folder = path(QStringLiteral("dated later"));
        TextCache cache(0);
        QVERIFY(cache.setDiskFolder(folder));
        const QByteArray text(10000, 'x');
        cache.store(keyOf(0), text, true);
        const qint64 entryBytes = cache.diskBytes();
        QVERIFY(entryBytes >= text.size());
        // Room for three, and four just over it.
        cache.setDiskBudget(3 * entryBytes + entryBytes / 2);
        cache.store(keyOf(1), text, true);
        cache.store(keyOf(2), text, true);
        cache.waitForDisk();
        QCOMPARE(entries(folder).size(), 3);
        const qint64 later = QDateTime::currentSecsSinceEpoch() + 365LL * 24 * 3600;
        for (int i = 0; i < 3; ++i)
            QVERIFY(setFileTime(entryPath(folder, keyOf(i)), later + i));
        for (int i = 3; i < 6; ++i) {
            cache.store(keyOf(i), text, true);
            cache.waitForDisk();
            QVERIFY(QFile::exists(entryPath(folder, keyOf(i))));
            QCOMPARE(entries(folder).size(), 3);
        }
        // Every text dated later has gone, the one dated latest too.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!QFile::exists(entryPath(folder, keyOf(i))));
    }

private:
    // What the command line needs without the texts (about 75 MB), and less than its six long
    // texts (120 MB) more.
    static constexpr int AddressSpaceMegabytes = 128;

    QString path(const QString &name) const {
        return m_dir.filePath(name);
    }

    QTemporaryDir m_dir;
};

QTEST_MAIN(TestTextCache)
#include "tst_textcache.moc"
