// Where the exports write: pipes and devices as they are, links on the path another user made in a
// shared folder not followed, a replaced file never taking a stranger's mode, and a file rewritten
// in place kept whole when the save fails.
#include "app/ui/mainwindow.h"
#include "base/errorreport.h"
#include "cliharness.h"
#include "pdffixtures.h"
#include "results/exportfiles.h"
#include "results/resulttable.h"
#include "scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace PdfFixtures;

namespace {

constexpr uid_t Nobody = 65534;

const QByteArray spacedBytes = "Results\t\r\nalpha  \t\r\nbeta   \t\r\n";
const QByteArray commaBytes = "alpha,beta,\r\n";

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray encoded(const QString &path) {
    return QFile::encodeName(path);
}

struct stat statusOf(const QString &path) {
    struct stat status {};
    if (::lstat(encoded(path).constData(), &status) != 0)
        status.st_mode = 0;
    return status;
}

mode_t currentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

void fillAlphaBeta(ResultTable &table) {
    table.setLayout(ResultTable::Layout::OneColumn);
    table.appendRow(QStringLiteral("alpha"));
    table.appendRow(QStringLiteral("beta"));
}

struct Saves {
    bool spaced = false;
    bool comma = false;
};

// Both file exports to the same path, the spaced one first.
Saves saveBoth(const ResultTable &table, const QString &path, ScriptedPrompts &prompts) {
    Saves saves;
    saves.spaced = saveSpacedTextFile(table, path, nullptr, prompts);
    Procedure command(prompts, QStringLiteral("test "));
    saves.comma = writeCommaDelimitedFile(table, path, command);
    return saves;
}

// What a reader that opened a pipe without waiting has been sent so far.
QByteArray drain(int fd) {
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return bytes;
        bytes.append(buffer, got);
    }
}

// A device node that can be opened: not where devices are turned off (nodev).
bool makeDevice(const QString &path, dev_t device) {
    if (::mknod(encoded(path).constData(), S_IFCHR | 0666, device) != 0)
        return false;
    const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    else
        ::unlink(encoded(path).constData());
    return fd >= 0;
}

// A pipe or a character device in a folder of the test's own. A device is made where the test
// may make one; elsewhere the system's is used, which then cannot have been replaced either.
class Node final {
    Q_DISABLE_COPY_MOVE(Node)

public:
    Node(const QString &kind, const QDir &folder) {
        if (kind == QLatin1String("pipe") || kind == QLatin1String("idle pipe")) {
            path = folder.filePath(QStringLiteral("results.fifo"));
            if (::mkfifo(encoded(path).constData(), 0600) != 0)
                return;
            if (kind == QLatin1String("pipe"))
                reader = ::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        } else {
            const bool full = kind == QLatin1String("full device");
            path = folder.filePath(full ? QStringLiteral("full") : QStringLiteral("null"));
            if (!makeDevice(path, makedev(1, full ? 7 : 3)))
                path = full ? QStringLiteral("/dev/full") : QStringLiteral("/dev/null");
        }
        before = statusOf(path);
    }
    ~Node() {
        if (reader >= 0)
            ::close(reader);
    }
    // Still the same kind of node, not a file put in its place.
    bool unchanged() const {
        const struct stat now = statusOf(path);
        return (now.st_mode & S_IFMT) == (before.st_mode & S_IFMT) &&
               now.st_rdev == before.st_rdev && now.st_ino == before.st_ino;
    }

    QString path;
    int reader = -1;
    struct stat before {};
};

// A tmpfs of 64 KiB mounted on a folder for as long as it lives, where that can be done.
class SmallDisk final {
    Q_DISABLE_COPY_MOVE(SmallDisk)

public:
    explicit SmallDisk(const QString &folder) : m_folder(encoded(folder)) {
        mounted = !folder.isEmpty() && ::geteuid() == 0 &&
                  ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                          "size=64k,mode=0755") == 0;
    }
    ~SmallDisk() {
        if (mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }

    bool mounted = false;

private:
    QByteArray m_folder;
};

} // namespace

class TestExportTargets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Another user run by the tests must be able to reach the fixtures.
        QVERIFY(QFile::setPermissions(
            m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadOther | QFileDevice::ExeOther));
        writeTextPdf(m_dir.filePath(QStringLiteral("lines.pdf")),
                     QStringList{QStringLiteral("alpha"), QStringLiteral("beta")});
    }

    void pipesAndDevicesAreWrittenAsTheyAre_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("failure");
        QTest::newRow("pipe with a reader") << QStringLiteral("pipe") << true << QString();
        QTest::newRow("null device") << QStringLiteral("null device") << true << QString();
        QTest::newRow("full device") << QStringLiteral("full device") << false
                                     << QStringLiteral(": No space left on device");
        QTest::newRow("pipe that nothing reads")
            << QStringLiteral("idle pipe") << false
            << QStringLiteral(": it is a pipe that nothing reads. Start the program that reads it, "
                              "or choose another name.");
    }
    void pipesAndDevicesAreWrittenAsTheyAre() {
        QFETCH(QString, kind);
        QFETCH(bool, saved);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const Node node(kind, QDir(dir.path()));
        QVERIFY(node.before.st_mode != 0);
        ResultTable table;
        fillAlphaBeta(table);
        ScriptedPrompts prompts;
        const Saves saves = saveBoth(table, node.path, prompts);
        QCOMPARE(saves.spaced, saved);
        QCOMPARE(saves.comma, saved);
        if (saved) {
            QCOMPARE(prompts.errorReports, QStringList());
        } else {
            QCOMPARE(prompts.errorReports.size(), 2);
            for (const QString &report : std::as_const(prompts.errorReports))
                QVERIFY2(
                    report.contains(QStringLiteral("Cannot write the file ") + node.path + failure),
                    qPrintable(report));
        }
        if (node.reader >= 0)
            QCOMPARE(drain(node.reader), spacedBytes + commaBytes);
        QVERIFY(node.unchanged());
        // Nothing was put beside it either.
        const QStringList entries = node.path.startsWith(dir.path())
                                        ? QStringList{QFileInfo(node.path).fileName()}
                                        : QStringList();
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
            entries);
    }

    void theWindowSaysSavedOnlyWhenItSaved_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("saved");
        QTest::newRow("pipe with a reader") << QStringLiteral("pipe") << true;
        QTest::newRow("full device") << QStringLiteral("full device") << false;
        QTest::newRow("pipe that nothing reads") << QStringLiteral("idle pipe") << false;
    }
    void theWindowSaysSavedOnlyWhenItSaved() {
        QFETCH(QString, kind);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        const Node node(kind, QDir(dir.path()));
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        fillAlphaBeta(window.results());
        QByteArray expected;
        for (const auto &[button, bytes] :
             {std::pair{QStringLiteral("PushButton6"), spacedBytes},
              std::pair{QStringLiteral("PushButton12"), commaBytes}}) {
            window.statusBar()->clearMessage();
            prompts.saveAnswers << node.path;
            prompts.questionAnswers << true; // it is there: replace it
            window.button(button)->click();
            QCOMPARE(window.statusBar()->currentMessage(),
                     saved ? QStringLiteral("Saved 2 row(s) to ") + node.path : QString());
            expected += bytes;
        }
        // A file that took no text is told as the file's failure, not as the program's.
        QVERIFY(prompts.errorReports.isEmpty());
        QCOMPARE(prompts.messages.size(), saved ? 0 : 2);
        if (node.reader >= 0)
            QCOMPARE(drain(node.reader), expected);
        QVERIFY(node.unchanged());
    }

    void commandLine_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failure");
        QTest::newRow("pipe with a reader") << QStringLiteral("pipe") << 0 << QString();
        QTest::newRow("null device") << QStringLiteral("null device") << 0 << QString();
        QTest::newRow("full device")
            << QStringLiteral("full device") << 1 << QStringLiteral(": No space left on device");
        QTest::newRow("pipe that nothing reads")
            << QStringLiteral("idle pipe") << 1
            << QStringLiteral(": it is a pipe that nothing reads");
    }
    void commandLine() {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const Node node(kind, QDir(dir.path()));
        const CliOutcome o = runCliInProcess({QStringLiteral("--save-spaced"), node.path,
                                              QStringLiteral("--save-comma"), node.path,
                                              m_dir.filePath(QStringLiteral("lines.pdf"))});
        QCOMPARE(o.status, status);
        QCOMPARE(o.out, QStringLiteral("alpha\nbeta\n"));
        if (status == 0) {
            QCOMPARE(o.err, QStringLiteral("Done.\n"));
        } else {
            // Each said on a line of its own, as what happened to which file.
            QCOMPARE(o.err.count(QStringLiteral("Application Error")), 0);
            QCOMPARE(o.err.count(QStringLiteral("\ntessaline-cli: cannot write the file ") +
                                 node.path + failure),
                     2);
            QCOMPARE(o.err.count(QLatin1Char('\n')), 3);
        }
        if (node.reader >= 0)
            QCOMPARE(drain(node.reader), spacedBytes + commaBytes);
        QVERIFY(node.unchanged());
    }

    void standardOutputTakesTheExport() {
        QProcess cli;
        cli.start(QStringLiteral(TESSALINE_CLI),
                  {QStringLiteral("--save-spaced"), QStringLiteral("/dev/stdout"),
                   m_dir.filePath(QStringLiteral("lines.pdf"))});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.readAllStandardError(), QByteArray("Done.\n"));
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(cli.readAllStandardOutput(), "alpha\nbeta\n" + spacedBytes);
    }

    void aReaderThatLeavesFailsTheSaveAndNothingElse() {
        QTemporaryDir dir;
        Node node(QStringLiteral("pipe"), QDir(dir.path()));
        QVERIFY(node.reader >= 0);
        // More than a pipe holds: the save is still writing when the reader leaves.
        ResultTable table;
        table.setLayout(ResultTable::Layout::OneColumn);
        table.appendRows(
            std::vector<ResultRow>(40000, ResultRow{QString(60, QLatin1Char('x')), {}}));
        std::thread reader([fd = std::exchange(node.reader, -1)] {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 60000) == 1) {
                char byte = 0;
                (void)::read(fd, &byte, 1);
            }
            ::close(fd);
        });
        ScriptedPrompts prompts;
        const bool saved = saveSpacedTextFile(table, node.path, nullptr, prompts);
        reader.join();
        QVERIFY(!saved);
        QCOMPARE(prompts.errorReports.size(), 1);
        QVERIFY2(prompts.errorReports[0].contains(QStringLiteral("Cannot write the file ") +
                                                  node.path + QStringLiteral(": Broken pipe")),
                 qPrintable(prompts.errorReports[0]));
        QVERIFY(node.unchanged());
    }

    void foldersAndOtherSpecialFilesAreRefused_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << QStringLiteral("folder")
                                << QStringLiteral("Filename refers to a directory");
        QTest::newRow("name ending in a slash")
            << QStringLiteral("new/") << QStringLiteral("Filename refers to a directory");
        QTest::newRow("link to a folder")
            << QStringLiteral("folder-link") << QStringLiteral("Filename refers to a directory");
        QTest::newRow("socket") << QStringLiteral("socket")
                                << QStringLiteral("it is not an ordinary file, a pipe or a "
                                                  "character device. Choose another name.");
    }
    void foldersAndOtherSpecialFilesAreRefused() {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QVERIFY(QFile::link(QStringLiteral("folder"), dir.filePath(QStringLiteral("folder-link"))));
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(socket >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = encoded(dir.filePath(QStringLiteral("socket")));
        QVERIFY(size_t(socketPath.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        const bool bound =
            ::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        ::close(socket);
        QVERIFY(bound);
        const QString path = dir.filePath(target);
        const struct stat before = statusOf(path);
        ResultTable table;
        fillAlphaBeta(table);
        ScriptedPrompts prompts;
        const Saves saves = saveBoth(table, path, prompts);
        QVERIFY(!saves.spaced);
        QVERIFY(!saves.comma);
        QCOMPARE(prompts.errorReports.size(), 2);
        for (const QString &report : std::as_const(prompts.errorReports))
            QVERIFY2(report.contains(QStringLiteral("Cannot create the file ") + path +
                                     QStringLiteral(": ") + reason),
                     qPrintable(report));
        QCOMPARE(statusOf(path).st_ino, before.st_ino);
        QCOMPARE(QDir(dir.filePath(QStringLiteral("folder"))).entryList(QDir::NoDotAndDotDot),
                 QStringList());
    }

    void aLinkAnotherUserPlantedOnThePathIsNotFollowed_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("linkOwner");
        QTest::addColumn<int>("folderOwner");
        QTest::addColumn<QString>("refusal");
        const QString planted = QStringLiteral("its path goes through %1/shared/d, a link that "
                                               "another user made in a shared folder. Remove the "
                                               "link or choose another name.");
        QTest::newRow("another user's link to a folder")
            << QStringLiteral("shared/d/results.txt") << int(Nobody) << 0 << planted;
        QTest::newRow("the user's link to a path through it")
            << QStringLiteral("mine/results.txt") << int(Nobody) << 0 << planted;
        QTest::newRow("a link to a path through it, beside it")
            << QStringLiteral("shared/e") << int(Nobody) << 0 << planted;
        QTest::newRow("root's link")
            << QStringLiteral("shared/d/results.txt") << 0 << 0 << QString();
        QTest::newRow("the folder owner's link")
            << QStringLiteral("shared/d/results.txt") << int(Nobody) << int(Nobody) << QString();
    }
    void aLinkAnotherUserPlantedOnThePathIsNotFollowed() {
        QFETCH(QString, target);
        QFETCH(int, linkOwner);
        QFETCH(int, folderOwner);
        QFETCH(QString, refusal);
        if (::geteuid() != 0)
            QSKIP("Only root can make a link that another user owns");
        QTemporaryDir dir;
        const QString victim = dir.filePath(QStringLiteral("private/results.txt"));
        writeFile(victim, "precious\n");
        QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("private")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner));
        const QString shared = dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(shared));
        QCOMPARE(::chmod(encoded(shared).constData(), 01777), 0);
        QCOMPARE(::chown(encoded(shared).constData(), uid_t(folderOwner), gid_t(folderOwner)), 0);
        const QString planted = shared + QStringLiteral("/d");
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("private")), planted));
        QCOMPARE(::lchown(encoded(planted).constData(), uid_t(linkOwner), gid_t(linkOwner)), 0);
        // The user's own links, which lead through it.
        QVERIFY(QFile::link(planted, dir.filePath(QStringLiteral("mine"))));
        QVERIFY(QFile::link(QStringLiteral("d/results.txt"), shared + QStringLiteral("/e")));

        ResultTable table;
        fillAlphaBeta(table);
        ScriptedPrompts prompts;
        const Saves saves = saveBoth(table, dir.filePath(target), prompts);
        if (refusal.isEmpty()) {
            QVERIFY(saves.spaced);
            QVERIFY(saves.comma);
            QCOMPARE(readAll(victim), commaBytes);
            return;
        }
        QVERIFY(!saves.spaced);
        QVERIFY(!saves.comma);
        QCOMPARE(prompts.errorReports.size(), 2);
        for (const QString &report : std::as_const(prompts.errorReports))
            QVERIFY2(report.contains(QStringLiteral("Cannot create the file ") +
                                     dir.filePath(target) + QStringLiteral(": ") +
                                     refusal.arg(dir.path())),
                     qPrintable(report));
        QCOMPARE(readAll(victim), QByteArray("precious\n"));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("private")))
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("results.txt")});
    }

    void aReplacedFileHasTheModeOfANewFileUnlessItWasTheUsersOwn_data() {
        QTest::addColumn<int>("owner");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<int>("expected"); // -1: a new file's
        QTest::newRow("another user's 0666 file in a shared folder")
            << int(Nobody) << 0666 << true << -1;
        QTest::newRow("another user's 0600 file") << int(Nobody) << 0600 << false << -1;
        QTest::newRow("the user's own 0600 file") << -1 << 0600 << false << 0600;
        QTest::newRow("the user's own 0666 file") << -1 << 0666 << false << 0666;
        QTest::newRow("the user's own 0640 file in a shared folder") << -1 << 0640 << true << 0640;
    }
    void aReplacedFileHasTheModeOfANewFileUnlessItWasTheUsersOwn() {
        QFETCH(int, owner);
        QFETCH(int, mode);
        QFETCH(bool, shared);
        QFETCH(int, expected);
        if (owner >= 0 && ::geteuid() != 0)
            QSKIP("Only root can give a file to another user");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        if (shared)
            QCOMPARE(::chmod(encoded(folder).constData(), 01777), 0);
        const QString path = folder + QStringLiteral("/results.txt");
        writeFile(path, "planted\n");
        QCOMPARE(::chmod(encoded(path).constData(), mode_t(mode)), 0);
        if (owner >= 0)
            QCOMPARE(::chown(encoded(path).constData(), uid_t(owner), gid_t(owner)), 0);

        ResultTable table;
        fillAlphaBeta(table);
        ScriptedPrompts prompts;
        QVERIFY(saveSpacedTextFile(table, path, nullptr, prompts));
        const struct stat status = statusOf(path);
        QCOMPARE(status.st_uid, ::geteuid());
        const mode_t wanted = expected < 0 ? (0666 & ~currentUmask()) : mode_t(expected);
        QCOMPARE(QString::number(status.st_mode & 07777, 8), QString::number(wanted, 8));
        QCOMPARE(readAll(path), spacedBytes);
        QCOMPARE(prompts.errorReports, QStringList());
    }

    void aFileRewrittenInPlaceIsKeptWhenTheSaveFails_data() {
        QTest::addColumn<qint64>("sizeLimit"); // 0: none
        QTest::addColumn<bool>("smallDisk");   // the old files' folder on a disk of 64 KiB
        QTest::addColumn<QString>("failure");  // empty: saved
        // The limit binds the temporary copy as well; the small disk only the old files.
        QTest::newRow("full disk") << qint64(64 * 1024) << false
                                   << QStringLiteral(": File too large (its temporary copy in %1)");
        QTest::newRow("full disk, room for the temporary copy")
            << qint64(0) << true << QStringLiteral(": No space left on device");
        QTest::newRow("room enough") << qint64(0) << false << QString();
    }
    void aFileRewrittenInPlaceIsKeptWhenTheSaveFails() {
        QFETCH(qint64, sizeLimit);
        QFETCH(bool, smallDisk);
        QFETCH(QString, failure);
        const bool saved = failure.isEmpty();
        // The old files are in a folder the run may not write in, but they are its to write.
        // Root is bound by that only as another user, which the run then becomes.
        const bool asRoot = ::geteuid() == 0;
        QTemporaryDir dir(m_dir.filePath(QStringLiteral("inplace-XXXXXX")));
        const QDir here(dir.path());
        QVERIFY(QFile::setPermissions(
            dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadOther | QFileDevice::ExeOther));
        // A short text whose exports are long: each row carries the source's long name. The
        // text the run keeps of the source is then well under the limit, the exports well over.
        const QString source = here.filePath(
            QStringLiteral("lines-") + QString(150, QLatin1Char('n')) + QStringLiteral(".txt"));
        const QByteArray name = encoded(source);
        QByteArray text;
        QByteArray rows;
        QByteArray spaced =
            "Source Filename" + QByteArray(name.size() - 15, ' ') + "\tExtraction Results\t\r\n";
        QByteArray comma;
        for (int i = 0; i < 1000; ++i) {
            const QByteArray line = 'r' + QByteArray::number(i).rightJustified(4, '0');
            text += line + '\n';
            rows += name + '\t' + line + '\n';
            spaced += name + '\t' + line + QByteArray(13, ' ') + "\t\r\n";
            comma += name + ',';
        }
        comma += "\r\n";
        writeFile(source, text);
        writeCopyingConverter(here.filePath(QStringLiteral("copying-converter")));
        QVERIFY(QFile::setPermissions(here.filePath(QStringLiteral("copying-converter")),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QString kept = here.filePath(QStringLiteral("kept"));
        QVERIFY(here.mkdir(QStringLiteral("kept")));
        const SmallDisk disk(smallDisk ? kept : QString());
        if (smallDisk && !asRoot)
            QSKIP("Only root can mount a small disk");
        if (smallDisk && !disk.mounted)
            QSKIP("No small disk can be mounted here");
        QByteArray old;
        for (int i = 0; i < 500; ++i)
            old += "an older result, line " + QByteArray::number(i) + "\r\n";
        const QStringList names{QStringLiteral("spaced.txt"), QStringLiteral("comma.txt")};
        for (const QString &name : names) {
            const QString path = here.filePath(QStringLiteral("kept/") + name);
            writeFile(path, old);
            if (asRoot)
                QCOMPARE(::chown(encoded(path).constData(), Nobody, Nobody), 0);
        }
        QVERIFY(QFile::setPermissions(
            kept, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                      (asRoot ? QFileDevice::WriteOwner : QFileDevice::Permissions()) |
                      QFileDevice::ReadOther | QFileDevice::ExeOther));
        for (const QString &name : {QStringLiteral("temp"), QStringLiteral("home")}) {
            QVERIFY(here.mkdir(name));
            QCOMPARE(::chmod(encoded(here.filePath(name)).constData(), 01777), 0);
        }

        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), here.filePath(QStringLiteral("temp")));
        environment.insert(QStringLiteral("HOME"), here.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           here.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), here.filePath(QStringLiteral("home")));
        cli.setProcessEnvironment(environment);
        cli.setChildProcessModifier([asRoot, sizeLimit] {
            if (asRoot &&
                (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
                ::_exit(99);
            if (sizeLimit > 0) {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{rlim_t(sizeLimit), rlim_t(sizeLimit)};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
        });
        cli.start(QStringLiteral(TESSALINE_CLI),
                  {QStringLiteral("--converter"), QStringLiteral("pdftotext"),
                   QStringLiteral("--converter-program"),
                   here.filePath(QStringLiteral("copying-converter")),
                   QStringLiteral("--source-column"), QStringLiteral("--save-spaced"),
                   here.filePath(QStringLiteral("kept/spaced.txt")), QStringLiteral("--save-comma"),
                   here.filePath(QStringLiteral("kept/comma.txt")), source});
        QVERIFY(cli.waitForFinished(120000));
        if (cli.exitCode() == 99)
            QSKIP("This root cannot act as another user");
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QCOMPARE(cli.readAllStandardOutput(), rows);
        QCOMPARE(cli.exitCode(), saved ? 0 : 1);
        if (saved) {
            QCOMPARE(err, QStringLiteral("Done.\n"));
            QCOMPARE(readAll(here.filePath(QStringLiteral("kept/spaced.txt"))), spaced);
            QCOMPARE(readAll(here.filePath(QStringLiteral("kept/comma.txt"))), comma);
        } else {
            QCOMPARE(err.count(QStringLiteral("Application Error")), 0);
            QCOMPARE(err.count(QStringLiteral("tessaline-cli: cannot write the file ")), 2);
            QCOMPARE(err.count(QString(failure).replace(QStringLiteral("%1"),
                                                        here.filePath(QStringLiteral("temp")))),
                     2);
            for (const QString &name : names)
                QCOMPARE(readAll(here.filePath(QStringLiteral("kept/") + name)), old);
        }
        // Still the same files, and nothing left behind.
        for (const QString &name : names)
            QCOMPARE(statusOf(here.filePath(QStringLiteral("kept/") + name)).st_uid,
                     asRoot ? Nobody : ::geteuid());
        QCOMPARE(QDir(kept).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{QStringLiteral("comma.txt"), QStringLiteral("spaced.txt")}));
        QCOMPARE(QDir(here.filePath(QStringLiteral("temp")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestExportTargets)
#include "tst_exporttargets.moc"
