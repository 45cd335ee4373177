// The texts kept on disk between sessions: a damaged one is never served, a long one is read as
// it stands rather than into memory, and the folder keeps to its budget in blocks and in number,
// whatever the dates of its texts. The files a converter could not read for a reason of their own
// are remembered for that converter and that file as it stands, never for a request with a
// password. The cache reads, checks and copies texts on a thread of its own: a conversion ends
// before its text is copied, and a text kept on disk is handed on only once it is checked.
#include "conversion/cachingservice.h"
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
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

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

QStringList failureEntries(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*.fail")}, QDir::Files);
}

// The bytes the calling thread has read and written through system calls so far, as Linux
// counts them for each thread; -1 where it does not.
qint64 bytesMovedByThisThread() {
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    qint64 total = 0;
    int counted = 0;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar: ") || line.startsWith("wchar: ")) {
            total += line.mid(7).toLongLong();
            ++counted;
        }
    }
    return counted == 2 ? total : -1;
}

// A converter with a name of its own that ends every conversion as told, counting its starts.
class EndingService final : public ConversionService {
public:
    int parallelism() const override { return 1; }
    quint64 start(const ConversionRequest &request, const QString &textPath) override {
        Q_UNUSED(request)
        ++starts;
        const quint64 ticket = newTicket();
        if (end == ConversionFailure::None)
            writeFile(textPath, text);
        movedWhenWritten = bytesMovedByThisThread();
        QTimer::singleShot(0, this, [this, ticket, end = end] { complete(ticket, end); });
        return ticket;
    }
    void cancel(quint64 ticket) override { forget(ticket); }
    void cancelAll() override {}
    QByteArray converterIdentity() const override { return identity; }

    ConversionFailure end = ConversionFailure::None;
    QByteArray text = "a text\n";
    QByteArray identity = "a converter, version 1";
    int starts = 0;
    qint64 movedWhenWritten = -1; // by the thread that started the last conversion
};

// How one conversion through service ended; its text, if any, goes.
ConversionFailure conversionEnd(ConversionService &service, const ConversionRequest &request,
                                const QString &textPath) {
    QSignalSpy finished(&service, &ConversionService::finished);
    const quint64 ticket = service.start(request, textPath);
    std::optional<ConversionFailure> end = service.take(ticket);
    while (!end && finished.wait(10000))
        end = service.take(ticket);
    service.takeText(ticket);
    QFile::remove(textPath);
    return end.value_or(ConversionFailure::Cancelled);
}

// The bytes of a text found in the cache.
QByteArray bytesOf(const TextSource &text) {
    QByteArray bytes;
    readTextBytes(text, [&bytes](QByteArrayView block) {
        bytes += block;
        return true;
    });
    return bytes;
}

// Some megabytes of numbered lines.
QByteArray longText(int megabytes) {
    QByteArray text;
    for (int line = 0; text.size() < megabytes * 1024 * 1024; ++line)
        text += "line " + QByteArray::number(line) + " of a long converted text\n";
    return text;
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

    // A text kept on disk is read and its checksum verified on the cache's thread: start()
    // returns before that, and the conversion ends later, from the event loop, with the text as
    // it was kept; so does a failure remembered on disk. A text held in memory needs no reading
    // and ends the conversion at once, in start().
    void aTextKeptOnDiskIsCheckedInTheBackground_data() {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("a text on disk") << QStringLiteral("a text on disk") << false;
        QTest::newRow("a failure on disk") << QStringLiteral("a failure on disk") << false;
        QTest::newRow("a text in memory") << QStringLiteral("a text in memory") << true;
    }
    void aTextKeptOnDiskIsCheckedInTheBackground() {
        QFETCH(QString, kept);
        QFETCH(bool, atOnce);
        const QString folder = path(QStringLiteral("checked ") + kept);
        const ConversionRequest request(path(QStringLiteral("kept.pdf")));
        const QByteArray key = TextCache::keyFor(request);
        const QByteArray text = longText(8);
        auto converter = std::make_shared<EndingService>();
        const bool failure = kept == QLatin1String("a failure on disk");
        const bool inMemory = kept == QLatin1String("a text in memory");
        {
            TextCache before(0);
            QVERIFY(before.setDiskFolder(folder));
            if (failure)
                before.storeFailure(key, converter->identity, ConversionFailure::Damaged);
            else if (!inMemory)
                before.store(TextCache::textKey(key, converter->identity), text, true);
        }
        TextCache cache(inMemory ? TextCache::DefaultBudget : 0);
        QVERIFY(cache.setDiskFolder(folder));
        if (inMemory)
            cache.store(TextCache::textKey(key, converter->identity), text, false);
        CachingService service(converter, cache);
        QSignalSpy finished(&service, &ConversionService::finished);
        const QString textPath = path(QStringLiteral("checked.txt"));
        const qint64 before = bytesMovedByThisThread();
        const quint64 ticket = service.start(request, textPath);
        std::optional<ConversionFailure> end = service.take(ticket);
        QCOMPARE(end.has_value(), atOnce);
        if (!atOnce) {
            QVERIFY(finished.wait(10000));
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().value<quint64>(), ticket);
            end = service.take(ticket);
        }
        QCOMPARE(end, failure ? ConversionFailure::Damaged : ConversionFailure::None);
        const std::optional<TextSource> found = service.takeText(ticket);
        // Checked elsewhere: this thread has read next to nothing.
        if (before >= 0)
            QVERIFY(bytesMovedByThisThread() - before < text.size() / 4);
        QCOMPARE(found.has_value(), !failure);
        if (found) {
            QCOMPARE(found->isInMemory(), inMemory);
            QCOMPARE(bytesOf(*found), text);
        }
        QCOMPARE(converter->starts, 0);
        QVERIFY(!QFile::exists(textPath));
    }

    // The text of a conversion is copied to the folder and read into memory on the cache's
    // thread from the file opened as the conversion ended: it is kept byte for byte though its
    // reader removes the file at once, and found again with no converter started.
    void aTextIsStoredThoughItsFileGoesAtOnce_data() {
        QTest::addColumn<bool>("onDisk");
        QTest::addColumn<bool>("inMemory");
        QTest::newRow("on disk") << true << false;
        QTest::newRow("in memory") << false << true;
        QTest::newRow("on disk and in memory") << true << true;
    }
    void aTextIsStoredThoughItsFileGoesAtOnce() {
        QFETCH(bool, onDisk);
        QFETCH(bool, inMemory);
        const QString folder =
            path(QStringLiteral("stored ") + QString::fromUtf8(QTest::currentDataTag()));
        TextCache cache(inMemory ? TextCache::DefaultBudget : 0);
        if (onDisk)
            QVERIFY(cache.setDiskFolder(folder));
        auto converter = std::make_shared<EndingService>();
        converter->text = longText(8);
        CachingService service(converter, cache);
        const QString textPath = path(QStringLiteral("stored.txt"));
        // Removed as soon as the conversion ends, before anything else happens.
        connect(&service, &ConversionService::finished, this,
                [&textPath] { QFile::remove(textPath); });
        const ConversionRequest request(path(QStringLiteral("kept.pdf")));
        QSignalSpy finished(&service, &ConversionService::finished);
        const quint64 ticket = service.start(request, textPath);
        QVERIFY(finished.wait(10000));
        QCOMPARE(service.take(ticket), ConversionFailure::None);
        QVERIFY(!QFile::exists(textPath));
        cache.waitForDisk();
        // Copied and read elsewhere: since the text was written, this thread has moved next to
        // nothing.
        if (converter->movedWhenWritten >= 0)
            QVERIFY(bytesMovedByThisThread() - converter->movedWhenWritten <
                    converter->text.size() / 4);
        const QByteArray key = TextCache::textKey(TextCache::keyFor(request), converter->identity);
        if (onDisk)
            QCOMPARE(readAll(entryPath(folder, key)).mid(TextCache::DiskHeaderBytes),
                     converter->text);
        QCOMPARE(cache.bytesHeld(), inMemory ? converter->text.size() : 0);
        const std::optional<TextSource> found = cache.find(key, true);
        QVERIFY(found);
        QCOMPARE(found->isInMemory(), inMemory);
        QCOMPARE(bytesOf(*found), converter->text);
        QCOMPARE(conversionEnd(service, request, textPath), ConversionFailure::None);
        QCOMPARE(converter->starts, 1);
    }

    // A text asked for again while it is being stored is found once it is stored, not
    // converted again.
    void aTextAskedForWhileItIsStoredIsFound() {
        TextCache cache;
        auto converter = std::make_shared<EndingService>();
        converter->text = longText(8);
        CachingService service(converter, cache);
        const ConversionRequest request(path(QStringLiteral("kept.pdf")));
        QSignalSpy finished(&service, &ConversionService::finished);
        const quint64 first = service.start(request, path(QStringLiteral("first.txt")));
        quint64 again = 0;
        connect(&service, &ConversionService::finished, this, [&](quint64 ticket) {
            if (ticket == first)
                again = service.start(request, path(QStringLiteral("again.txt")));
        });
        while (finished.size() < 2 && finished.wait(10000)) {
        }
        QCOMPARE(finished.size(), 2);
        QCOMPARE(service.take(first), ConversionFailure::None);
        QCOMPARE(service.take(again), ConversionFailure::None);
        const std::optional<TextSource> found = service.takeText(again);
        QVERIFY(found);
        QCOMPARE(bytesOf(*found), converter->text);
        QCOMPARE(converter->starts, 1);
        QVERIFY(!QFile::exists(path(QStringLiteral("again.txt"))));
        QFile::remove(path(QStringLiteral("first.txt")));
    }

    // A cache cleared, or its folder cleared, while a text is being stored keeps nothing of it,
    // and one destroyed meanwhile has it in place first.
    void aTextBeingStoredFollowsWhatBecomesOfTheCache_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("memory cleared") << QStringLiteral("memory cleared");
        QTest::newRow("folder cleared") << QStringLiteral("folder cleared");
        QTest::newRow("cache destroyed") << QStringLiteral("cache destroyed");
    }
    void aTextBeingStoredFollowsWhatBecomesOfTheCache() {
        QFETCH(QString, then);
        const QString folder = path(QStringLiteral("then ") + then);
        auto cache = std::make_unique<TextCache>();
        QVERIFY(cache->setDiskFolder(folder));
        auto converter = std::make_shared<EndingService>();
        converter->text = longText(8);
        auto service = std::make_unique<CachingService>(converter, *cache);
        const QString textPath = path(QStringLiteral("then.txt"));
        connect(service.get(), &ConversionService::finished, this, [&] {
            QFile::remove(textPath);
            if (then == QLatin1String("memory cleared"))
                cache->clear();
            else if (then == QLatin1String("folder cleared"))
                cache->clearDisk();
        });
        const ConversionRequest request(path(QStringLiteral("kept.pdf")));
        const QByteArray key = TextCache::textKey(TextCache::keyFor(request), converter->identity);
        QSignalSpy finished(service.get(), &ConversionService::finished);
        service->start(request, textPath);
        QVERIFY(finished.wait(10000));
        if (then == QLatin1String("cache destroyed")) {
            service.reset();
            cache.reset();
        } else {
            cache->waitForDisk();
            QCOMPARE(cache->bytesHeld(), 0);
        }
        QCOMPARE(entries(folder).size(), then == QLatin1String("folder cleared") ? 0 : 1);
        TextCache later(0);
        QVERIFY(later.setDiskFolder(folder));
        const std::optional<TextSource> found = later.find(key, true);
        QCOMPARE(found.has_value(), then != QLatin1String("folder cleared"));
        if (found)
            QCOMPARE(bytesOf(*found), converter->text);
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

    // Only the failures that are the file's own are remembered, those the same converter gives
    // again: asked again, such a file ends at once with the same failure and no converter
    // started. Nothing is remembered of a request with a password, and a request with one is
    // always tried: a password may open what none did.
    void onlyLastingFailuresAreRemembered_data() {
        QTest::addColumn<ConversionFailure>("end");
        QTest::addColumn<bool>("remembered");
        using F = ConversionFailure;
        QTest::newRow("protected") << F::Protected << true;
        QTest::newRow("not a PDF") << F::NotPdf << true;
        QTest::newRow("damaged") << F::Damaged << true;
        QTest::newRow("no pages") << F::NoPages << true;
        QTest::newRow("missing") << F::Missing << false;
        QTest::newRow("no permission") << F::NoPermission << false;
        QTest::newRow("not started") << F::NotStarted << false;
        QTest::newRow("password not passed") << F::PasswordNotPassed << false;
        QTest::newRow("out of memory") << F::OutOfMemory << false;
        QTest::newRow("text not written") << F::TextNotWritten << false;
        QTest::newRow("crashed") << F::Crashed << false;
        QTest::newRow("timed out") << F::TimedOut << false;
        QTest::newRow("cancelled") << F::Cancelled << false;
        QTest::newRow("OCR unavailable") << F::OcrUnavailable << false;
        QTest::newRow("changed while read") << F::ChangedWhileRead << false;
    }
    void onlyLastingFailuresAreRemembered() {
        QFETCH(ConversionFailure, end);
        QFETCH(bool, remembered);
        QCOMPARE(TextCache::isLastingFailure(end), remembered);
        const QString folder =
            path(QStringLiteral("failures ") + QString::fromUtf8(QTest::currentDataTag()));
        TextCache cache(0);
        QVERIFY(cache.setDiskFolder(folder));
        auto converter = std::make_shared<EndingService>();
        converter->end = end;
        CachingService service(converter, cache);
        const QString text = path(QStringLiteral("failure.txt"));
        const ConversionRequest request(path(QStringLiteral("kept.pdf")));
        QCOMPARE(conversionEnd(service, request, text), end);
        cache.waitForDisk();
        QCOMPARE(failureEntries(folder).size(), remembered ? 1 : 0);
        QCOMPARE(conversionEnd(service, request, text), end);
        QCOMPARE(converter->starts, remembered ? 1 : 2);

        const ConversionRequest withPassword(path(QStringLiteral("kept.pdf")),
                                             QStringLiteral("a guess"));
        QCOMPARE(conversionEnd(service, withPassword, text), end);
        cache.waitForDisk();
        QCOMPARE(conversionEnd(service, withPassword, text), end);
        QCOMPARE(converter->starts, remembered ? 3 : 4);
        QCOMPARE(failureEntries(folder).size(), remembered ? 1 : 0);
    }

    // A remembered failure is the word of one converter on one file as it stood, for the pages
    // and OCR language asked for: another converter, or the file changed or replaced, or
    // another request, converts again. A later session finds it too.
    void aRememberedFailureIsForThatFileAndConverter_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("reused");
        QTest::newRow("nothing") << QStringLiteral("nothing") << true;
        QTest::newRow("another session") << QStringLiteral("another session") << true;
        QTest::newRow("another converter") << QStringLiteral("another converter") << false;
        QTest::newRow("an unnamed converter") << QStringLiteral("an unnamed converter") << false;
        QTest::newRow("the file touched") << QStringLiteral("the file touched") << false;
        QTest::newRow("the file replaced by a copy")
            << QStringLiteral("the file replaced by a copy") << false;
        QTest::newRow("other pages") << QStringLiteral("other pages") << false;
        QTest::newRow("OCR") << QStringLiteral("OCR") << false;
    }
    void aRememberedFailureIsForThatFileAndConverter() {
        QFETCH(QString, change);
        QFETCH(bool, reused);
        const QString name =
            QStringLiteral("remembered ") + QString::fromUtf8(QTest::currentDataTag());
        const QString file = path(name + QStringLiteral(".pdf"));
        QVERIFY(QFile::copy(path(QStringLiteral("kept.pdf")), file));
        const QString folder = path(name);
        const QString text = path(QStringLiteral("remembered.txt"));
        auto converter = std::make_shared<EndingService>();
        converter->end = ConversionFailure::Damaged;
        if (change == QLatin1String("an unnamed converter"))
            converter->identity.clear();
        auto cache = std::make_unique<TextCache>(0);
        QVERIFY(cache->setDiskFolder(folder));
        auto service = std::make_unique<CachingService>(converter, *cache);
        ConversionRequest request(file);
        QCOMPARE(conversionEnd(*service, request, text), ConversionFailure::Damaged);
        cache->waitForDisk();

        if (change == QLatin1String("another session")) {
            service.reset();
            cache = std::make_unique<TextCache>(0);
            QVERIFY(cache->setDiskFolder(folder));
            service = std::make_unique<CachingService>(converter, *cache);
        } else if (change == QLatin1String("another converter")) {
            converter->identity = "a converter, version 2";
        } else if (change == QLatin1String("the file touched")) {
            QVERIFY(setFileTime(file, 1000000000));
        } else if (change == QLatin1String("the file replaced by a copy")) {
            // As cp -p and a rename leave it: the same bytes and modification time.
            struct stat before {};
            QVERIFY(::stat(QFile::encodeName(file).constData(), &before) == 0);
            const QString copy = file + QStringLiteral(".new");
            QVERIFY(QFile::copy(file, copy));
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0) == 0);
            QVERIFY(::rename(QFile::encodeName(copy).constData(),
                             QFile::encodeName(file).constData()) == 0);
        } else if (change == QLatin1String("other pages")) {
            request.pages = PageRange::firstPages(1);
        } else if (change == QLatin1String("OCR")) {
            request.ocrLanguage = QStringLiteral("eng");
        }
        QCOMPARE(conversionEnd(*service, request, text), ConversionFailure::Damaged);
        QCOMPARE(converter->starts, reused ? 1 : 2);
        cache->waitForDisk();
        if (change == QLatin1String("an unnamed converter"))
            QVERIFY(failureEntries(folder).isEmpty());
    }

    // A text is kept under the converter that made it: another converter, or one with no name,
    // converts the file again rather than take it, and each finds its own text afterwards, in
    // memory, on disk and in another session alike.
    void aTextIsServedOnlyToTheConverterThatMadeIt_data() {
        QTest::addColumn<QString>("kept");
        QTest::newRow("in memory") << QStringLiteral("in memory");
        QTest::newRow("in memory, with a password") << QStringLiteral("with a password");
        QTest::newRow("on disk") << QStringLiteral("on disk");
        QTest::newRow("another session") << QStringLiteral("another session");
    }
    void aTextIsServedOnlyToTheConverterThatMadeIt() {
        QFETCH(QString, kept);
        const bool onDisk =
            kept == QLatin1String("on disk") || kept == QLatin1String("another session");
        const QString folder = path(QStringLiteral("served ") + kept);
        auto converter = std::make_shared<EndingService>();
        std::unique_ptr<TextCache> cache;
        std::unique_ptr<CachingService> service;
        const auto open = [&] {
            service.reset();
            cache = std::make_unique<TextCache>(onDisk ? 0 : TextCache::DefaultBudget);
            if (onDisk)
                QVERIFY(cache->setDiskFolder(folder));
            service = std::make_unique<CachingService>(converter, *cache);
        };
        open();
        ConversionRequest request(path(QStringLiteral("kept.pdf")));
        if (kept == QLatin1String("with a password"))
            request.password = QStringLiteral("open sesame");
        const QString textPath = path(QStringLiteral("served.txt"));
        // The text the conversion of request ends with, written or found.
        const auto text = [&]() -> QByteArray {
            QSignalSpy finished(service.get(), &ConversionService::finished);
            const quint64 ticket = service->start(request, textPath);
            std::optional<ConversionFailure> end = service->take(ticket);
            while (!end && finished.wait(10000))
                end = service->take(ticket);
            if (end != ConversionFailure::None)
                return "ended as " +
                       QByteArray::number(int(end.value_or(ConversionFailure::Cancelled)));
            QByteArray found = readAll(textPath);
            if (const std::optional<TextSource> source = service->takeText(ticket))
                found = bytesOf(*source);
            QFile::remove(textPath);
            cache->waitForDisk();
            return found;
        };

        converter->text = "the first converter's text\n";
        QCOMPARE(text(), converter->text);
        QCOMPARE(converter->starts, 1);
        converter->identity = "a converter, version 2";
        converter->text = "the second converter's text\n";
        QCOMPARE(text(), converter->text);
        QCOMPARE(converter->starts, 2);
        converter->identity.clear();
        converter->text = "an unnamed converter's text\n";
        QCOMPARE(text(), converter->text);
        QCOMPARE(converter->starts, 3);

        if (kept == QLatin1String("another session"))
            open();
        converter->text = "converted again\n";
        converter->identity = "a converter, version 1";
        QCOMPARE(text(), QByteArray("the first converter's text\n"));
        converter->identity = "a converter, version 2";
        QCOMPARE(text(), QByteArray("the second converter's text\n"));
        converter->identity.clear();
        QCOMPARE(text(), QByteArray("an unnamed converter's text\n"));
        QCOMPARE(converter->starts, 3);
        if (onDisk)
            QCOMPARE(entries(folder).size(), 3);
    }

    // Remembered failures take their blocks and places in the folder as texts do, go with the
    // texts used longest ago, and "Clear Cache" removes them with the texts.
    void rememberedFailuresKeepToTheFolderAndAreCleared() {
        const QString folder = path(QStringLiteral("failures kept"));
        constexpr qint64 Budget = 64 * 1024;
        TextCache cache(0);
        cache.setDiskBudget(Budget);
        QVERIFY(cache.setDiskFolder(folder));
        const QByteArray converter = "a converter";
        cache.store(keyOf(0), "a text\n", true);
        for (int i = 1; i < 60; ++i) {
            cache.storeFailure(keyOf(i), converter, ConversionFailure::Damaged);
            cache.waitForDisk();
            QVERIFY(entries(folder).size() + failureEntries(folder).size() <= Budget / 4096);
        }
        QCOMPARE(entries(folder).size(), 0);
        QVERIFY(failureEntries(folder).size() >= 8);
        QCOMPARE(cache.findFailure(keyOf(59), converter), ConversionFailure::Damaged);
        QVERIFY(!cache.findFailure(keyOf(59), "another converter"));
        QVERIFY(!cache.findFailure(keyOf(1), converter)); // gone first
        // Failures that are not the file's own are never kept.
        cache.storeFailure(keyOf(60), converter, ConversionFailure::TimedOut);
        cache.waitForDisk();
        QVERIFY(!cache.findFailure(keyOf(60), converter));

        qint64 blocks = 0;
        for (const QString &name : failureEntries(folder)) {
            struct stat status {};
            QVERIFY(::lstat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &status) ==
                    0);
            QCOMPARE(qint64(status.st_size), TextCache::DiskFailureBytes);
            blocks += std::max(qint64(status.st_blocks) * 512, qint64(status.st_size));
        }
        QCOMPARE(cache.diskBytes(), blocks);
        QCOMPARE(cache.clearDisk(), blocks);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        QVERIFY(!cache.findFailure(keyOf(59), converter));
    }

    // A remembered failure cut short, damaged or of another format is not believed: it goes,
    // and the file is converted again.
    void aDamagedFailureIsNotBelieved_data() {
        QTest::addColumn<int>("at"); // the byte changed; -1: the entry cut short
        QTest::newRow("cut short") << -1;
        QTest::newRow("another format") << 0;
        QTest::newRow("another version") << 4;
        QTest::newRow("another failure") << 8;
        QTest::newRow("another converter") << 20;
        QTest::newRow("its checksum") << 50;
    }
    void aDamagedFailureIsNotBelieved() {
        QFETCH(int, at);
        const QString folder =
            path(QStringLiteral("damaged failure ") + QString::fromUtf8(QTest::currentDataTag()));
        TextCache cache(0);
        QVERIFY(cache.setDiskFolder(folder));
        cache.storeFailure(keyOf(1), "a converter", ConversionFailure::NoPages);
        cache.waitForDisk();
        QCOMPARE(failureEntries(folder).size(), 1);
        QFile entry(QDir(folder).filePath(failureEntries(folder).first()));
        QVERIFY(entry.open(QIODevice::ReadWrite));
        if (at < 0) {
            QVERIFY(entry.resize(TextCache::DiskFailureBytes - 1));
        } else {
            QByteArray bytes = entry.readAll();
            bytes[at] = char(bytes[at] ^ 1);
            QVERIFY(entry.seek(0));
            QCOMPARE(entry.write(bytes), bytes.size());
        }
        entry.close();
        QVERIFY(!cache.findFailure(keyOf(1), "a converter"));
        QVERIFY(failureEntries(folder).isEmpty());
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
