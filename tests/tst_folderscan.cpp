// The folder scan: its walk, the files it takes, "Add All PDF Files In Folder", dropped folders
// and the command line's list options.
#include "app/ui/mainwindow.h"
#include "base/legacynames.h"
#include "base/settingsstore.h"
#include "cli/cliapp.h"
#include "cliharness.h"
#include "filelist/folderscan.h"
#include "filelist/sourcefilelist.h"
#include "filelist/ui/foldercommands.h"
#include "filelist/ui/sourcelistcommands.h"
#include "pdffixtures.h"
#include "scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace PdfFixtures;

namespace {

// Paths relative to a root, sorted, for comparisons that do not depend on listing order.
QStringList relative(const QStringList &paths, const QString &root) {
    // Each path is made relative to the root before sorting, so comparisons do not depend on where
    // the temporary folder lies.
    QStringList result;
    for (const QString &path : paths)
        result << QDir(root).relativeFilePath(path);
    // QStringList::sort is case-sensitive here, so names starting with "." or an upper-case letter
    // sort before lower-case ones, as in the expected lists below.
    result.sort();
    return result;
}

// Counts slashes, so a file at the top of the tree has depth 0 and "sub1/deep/e.pdf" has depth 2.
int depth(const QString &relativePath) {
    return int(relativePath.count(QLatin1Char('/')));
}

} // namespace

// The tests that scan the shared tree all use the one temporary folder built in initTestCase.
// Tests that delete or lock folders build their own, so their changes cannot disturb the shared
// tree.
class TestFolderScan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void scanTakesMatchingFiles_data();
    void scanTakesMatchingFiles();
    void filesComeFolderByFolderBreadthFirst();
    void linkLoopIsNotEntered();
    void folderGoneDuringWalkIsDropped();
    void unreadableFolderIsDropped();
    void unsafeFolderNamesAreNotEntered();
    void patterns_data();
    void patterns();
    void commandAddsFilesAndStoresInputs();
    void cancellingStoresNothing_data();
    void cancellingStoresNothing();
    void droppedFoldersTakeEveryFileOnce();
    void naturalOrder_data();
    void naturalOrder();
    void scanOrderDoesNotDependOnTheLocale();
    void cliBuildsListInOrder();
    void cliUsageErrors_data();
    void cliUsageErrors();

private:
    // With no argument this returns the tree's root; otherwise it returns a path under it, so
    // tree("sub1") is the temporary path followed by "/tree/sub1".
    QString tree(const QString &relativePath = QString()) const {
        return relativePath.isEmpty() ? m_dir.path() + QStringLiteral("/tree")
                                      : m_dir.path() + QStringLiteral("/tree/") + relativePath;
    }

    // Lives for the whole test case and is removed, with the tree, when the test object goes.
    QTemporaryDir m_dir;
};

void TestFolderScan::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Files written with a minimal PDF header. "~tmp.pdf" and ".hidden.pdf" are names the scan
    // leaves out, while ".hiddendir" is a hidden folder it still enters.
    for (const char *name : {"a.pdf", "B.PDF", "c.txt", "noext", "~tmp.pdf", ".hidden.pdf",
                             "sub1/d.pdf", "sub1/deep/e.pdf", "sub1/deep/deeper/h.pdf",
                             "sub2/f.pdf", ".hiddendir/g.pdf", "other/x.pdf"})
        writeFile(tree(QString::fromLatin1(name)), "%PDF-1.4\n");
    // An empty folder, which still counts among the folders the walk visits.
    QDir(tree()).mkpath(QStringLiteral("empty"));
    // A loop back to the top, a link to a file and a link to nothing.
    QVERIFY(QFile::link(tree(), tree(QStringLiteral("sub1/loop"))));
    // There is also a link to a folder. The scan does not follow it, so "linked/x.pdf" is never
    // listed and "linked" is not counted as a folder.
    QVERIFY(QFile::link(tree(QStringLiteral("other")), tree(QStringLiteral("linked"))));
    // alias.pdf is taken like a file, while broken.pdf, whose target does not exist, is not
    // listed.
    QVERIFY(QFile::link(tree(QStringLiteral("sub2/f.pdf")), tree(QStringLiteral("alias.pdf"))));
    QVERIFY(QFile::link(tree(QStringLiteral("gone.pdf")), tree(QStringLiteral("broken.pdf"))));
}

// Runs before every test and resets the two stored settings, so the checks on unchanged settings
// have known values to compare with.
void TestFolderScan::init() {
    SettingsStore settings;
    settings.save(SettingKeys::Extension, QStringLiteral("pdf"));
    settings.save(SettingKeys::LastFolder, QStringLiteral("/nowhere"));
}

// The expected lists hold relative, sorted paths. The file link alias.pdf counts; the dangling
// broken.pdf, ~tmp.pdf, .hidden.pdf and anything reached through a folder link do not.
void TestFolderScan::scanTakesMatchingFiles_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("expected");
    const QStringList pdfs{QStringLiteral(".hiddendir/g.pdf"),
                           QStringLiteral("B.PDF"),
                           QStringLiteral("a.pdf"),
                           QStringLiteral("alias.pdf"),
                           QStringLiteral("other/x.pdf"),
                           QStringLiteral("sub1/d.pdf"),
                           QStringLiteral("sub1/deep/deeper/h.pdf"),
                           QStringLiteral("sub1/deep/e.pdf"),
                           QStringLiteral("sub2/f.pdf")};
    QStringList every = pdfs;
    every << QStringLiteral("c.txt") << QStringLiteral("noext");
    every.sort();
    // The extension is matched without regard to case, both in file names and in the answer given.
    QTest::newRow("pdf, any case") << "pdf" << pdfs;
    QTest::newRow("upper-case answer") << "PDF" << pdfs;
    // Even "*" still leaves out ~tmp.pdf, .hidden.pdf and broken.pdf; it only adds c.txt and
    // noext.
    QTest::newRow("every file") << "*" << every;
    QTest::newRow("txt") << "txt" << QStringList{QStringLiteral("c.txt")};
    QTest::newRow("nothing matches") << "doc" << QStringList();
}

void TestFolderScan::scanTakesMatchingFiles() {
    QFETCH(QString, extension);
    QFETCH(QStringList, expected);
    const QStringList paths =
        FolderScan::scanFolder(tree(), FolderScan::patternForExtension(extension));
    QCOMPARE(relative(paths, tree()), expected);
    // Folder and name must be joined with a single slash.
    for (const QString &path : paths)
        QVERIFY2(!path.contains(QStringLiteral("//")), qPrintable(path));
}

void TestFolderScan::filesComeFolderByFolderBreadthFirst() {
    // The root is given with a trailing slash, in the same form as the folder entries the walk
    // adds.
    QStringList folders{tree() + QLatin1Char('/')};
    FolderScan::addSubFolders(folders, true);
    QStringList relativeFolders;
    for (const QString &folder : folders)
        relativeFolders << QDir(tree()).relativeFilePath(folder);
    QCOMPARE(relativeFolders.first(), QStringLiteral("."));
    QCOMPARE(relativeFolders.size(), 8); // ., sub1, sub2, .hiddendir, other, empty, deep, deeper
    QCOMPARE(relativeFolders.mid(1, 5).size(), 5);
    // The five top-level folders may come in any order, but they all come before the two nested
    // ones.
    for (int i = 1; i < 6; ++i)
        QCOMPARE(depth(relativeFolders.at(i)), 0);
    // deep is found while listing sub1, and deeper while listing deep, so they close the list in
    // that order.
    QCOMPARE(relativeFolders.at(6), QStringLiteral("sub1/deep"));
    QCOMPARE(relativeFolders.at(7), QStringLiteral("sub1/deep/deeper"));

    // Files follow the same order: every folder's files together, shallower folders first.
    const QStringList paths = FolderScan::scanFolder(tree(), FolderScan::EveryFile);
    // A file's depth may never drop below the previous file's, and once the walk leaves a folder,
    // that folder may not turn up again.
    int lastDepth = 0;
    QStringList seenFolders;
    for (const QString &path : paths) {
        const QString rel = QDir(tree()).relativeFilePath(path);
        const QString folder = QFileInfo(rel).path();
        QVERIFY2(depth(rel) >= lastDepth, qPrintable(rel));
        lastDepth = depth(rel);
        if (seenFolders.isEmpty() || seenFolders.last() != folder) {
            QVERIFY2(!seenFolders.contains(folder), qPrintable(rel));
            seenFolders << folder;
        }
    }
}

void TestFolderScan::linkLoopIsNotEntered() {
    int visits = 0;
    ScanHooks hooks;
    hooks.onFolder = [&visits] { ++visits; };
    const QStringList paths = FolderScan::scanFolder(tree(), FolderScan::EveryFile, hooks);
    // Neither the loop back to the top nor the folder link may be walked into.
    for (const QString &path : paths) {
        QVERIFY2(!path.contains(QStringLiteral("/loop/")), qPrintable(path));
        QVERIFY2(!path.contains(QStringLiteral("/linked/")), qPrintable(path));
    }
    // Once per folder and once per sub-folder found.
    QCOMPARE(visits, 8 + 7);
}

// Builds its own tree, so deleting a folder in the middle of a walk leaves the shared one intact.
void TestFolderScan::folderGoneDuringWalkIsDropped() {
    QTemporaryDir dir;
    for (const char *name : {"top.pdf", "a/1.pdf", "b/2.pdf", "b/inner/3.pdf", "c/4.pdf"})
        writeFile(dir.filePath(QString::fromLatin1(name)), "%PDF-1.4\n");
    // While the walk is under way, one folder it has found goes away before it is listed.
    ScanHooks hooks;
    // Found folders are added to this same list with a trailing slash, as the checks on "a/" and
    // "c/" show.
    QStringList folders{dir.path() + QLatin1Char('/')};
    int calls = 0;
    hooks.onFolder = [&] {
        if (++calls == 4) // the top folder and its three sub-folders have been seen
            QDir(dir.filePath(QStringLiteral("b"))).removeRecursively();
    };
    // Prompts are handed in so that any error report would be recorded; a vanished folder must
    // produce none.
    ScriptedPrompts prompts;
    hooks.prompts = &prompts;
    FolderScan::addSubFolders(folders, true, hooks);
    QVERIFY(prompts.errorReports.isEmpty());
    QVERIFY(!folders.contains(dir.filePath(QStringLiteral("b/"))));
    QVERIFY(folders.contains(dir.filePath(QStringLiteral("a/"))));
    QVERIFY(folders.contains(dir.filePath(QStringLiteral("c/"))));
    // Only the top folder, a/ and c/ remain: b/ is dropped, and its inner folder is never found.
    QCOMPARE(folders.size(), 3);
}

void TestFolderScan::unreadableFolderIsDropped() {
    if (geteuid() == 0)
        QSKIP("Permissions do not bind root; folderGoneDuringWalkIsDropped covers the same path");
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("top.pdf")), "%PDF-1.4\n");
    writeFile(dir.filePath(QStringLiteral("closed/hidden.pdf")), "%PDF-1.4\n");
    writeFile(dir.filePath(QStringLiteral("open/seen.pdf")), "%PDF-1.4\n");
    const QByteArray closed = QFile::encodeName(dir.filePath(QStringLiteral("closed")));
    // Mode 0 removes all access, so the folder can be seen but not listed.
    QCOMPARE(chmod(closed.constData(), 0), 0);
    ScriptedPrompts prompts;
    ScanHooks hooks;
    hooks.prompts = &prompts;
    const QStringList paths = FolderScan::scanFolder(dir.path(), FolderScan::EveryFile, hooks);
    // Access is given back before any check. A failing QCOMPARE returns at once and would
    // otherwise leave a folder the temporary directory could not remove.
    chmod(closed.constData(), 0700);
    QCOMPARE(relative(paths, dir.path()),
             (QStringList{QStringLiteral("open/seen.pdf"), QStringLiteral("top.pdf")}));
    // An unreadable folder is skipped silently, like a vanished one.
    QVERIFY(prompts.errorReports.isEmpty());
}

void TestFolderScan::unsafeFolderNamesAreNotEntered() {
    QTemporaryDir dir;
    // Raw POSIX calls create these names, because some of them cannot be expressed as a QString
    // path.
    const QByteArray root = QFile::encodeName(dir.path());
    // A name the file system's encoding cannot carry, one with a control character, one that
    // starts with a byte-order mark, and a name in another script.
    for (const QByteArray &name : {QByteArray("bad\xff"), QByteArray("tab\tname"),
                                   QByteArray("\xef\xbb\xbf"
                                              "bom"),
                                   QByteArray("\xe6\x97\xa5\xe6\x9c\xac")}) {
        const QByteArray folder = root + '/' + name;
        QCOMPARE(mkdir(folder.constData(), 0700), 0);
        FILE *raw = fopen((folder + "/in.pdf").constData(), "w");
        QVERIFY(raw);
        fclose(raw);
    }
    // A file at the top of the folder, whose name carries a byte the encoding cannot carry either.
    FILE *raw = fopen((root + "/bad\xfe.pdf").constData(), "w");
    QVERIFY(raw);
    fclose(raw);
    ScanHooks hooks;
    QStringList leftOut;
    // Collects each path the scan reports as left out; the second argument is ignored.
    hooks.onLeftOut = [&](const QString &path, const QString &) { leftOut << path; };
    QStringList paths = FolderScan::scanFolder(dir.path(), FolderScan::EveryFile, hooks);
    // Every file that can be opened by its name is kept; the others are named.
    for (const QString &path : std::as_const(paths))
        QVERIFY2(QFile::exists(path), qPrintable(path));
    // The three folders whose names convert have their in.pdf listed. The two names that do not
    // convert are neither listed nor entered.
    QStringList kept = relative(paths, dir.path());
    kept.sort();
    QStringList expected{QStringLiteral("tab\tname/in.pdf"),
                         QString(QChar(0xFEFF)) + QStringLiteral("bom/in.pdf"),
                         QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac/in.pdf")};
    expected.sort();
    QCOMPARE(kept, expected);
    leftOut.sort();
    // Left-out names are reported with the bad byte written as a "\x" escape, and a folder is
    // reported with a trailing slash.
    QCOMPARE(leftOut, (QStringList{dir.path() + QStringLiteral("/bad\\xfe.pdf"),
                                   dir.path() + QStringLiteral("/bad\\xff/")}));
    // Qt cannot address these names to remove them.
    unlink((root + "/bad\xff/in.pdf").constData());
    rmdir((root + "/bad\xff").constData());
    unlink((root + "/bad\xfe.pdf").constData());
}

// Each row gives a file name, a pattern and whether they match. Matching ignores case, even beyond
// ASCII; "*" spans any run of characters, including an empty one, and "?" stands for exactly one
// character.
void TestFolderScan::patterns_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("lower") << "a.pdf"
                           << "*.pdf" << true;
    QTest::newRow("upper name") << "B.PDF"
                                << "*.pdf" << true;
    QTest::newRow("mixed pattern") << "b.pdf"
                                   << "*.PdF" << true;
    QTest::newRow("other extension") << "c.txt"
                                     << "*.pdf" << false;
    // "*.pdf" must reach the end of the name, so "a.pdfx" fails.
    QTest::newRow("longer extension") << "a.pdfx"
                                      << "*.pdf" << false;
    QTest::newRow("only extension") << ".pdf"
                                    << "*.pdf" << true;
    // "*.*" matches a name without any dot, so it works as "every file".
    QTest::newRow("no extension, every file") << "README"
                                              << "*.*" << true;
    QTest::newRow("no extension") << "README"
                                  << "*.pdf" << false;
    QTest::newRow("two dots") << "a.b.pdf"
                              << "*.pdf" << true;
    QTest::newRow("question mark") << "a.pdf"
                                   << "*.p?f" << true;
    QTest::newRow("star inside") << "a.docx"
                                 << "*.d*" << true;
    QTest::newRow("non-ASCII case") << QString::fromUtf8("\xc3\x84.PDF") << "*.pdf" << true;
}

void TestFolderScan::patterns() {
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(FolderScan::matchesPattern(name, pattern), matches);
}

// PushButton5 asks first for an extension and then for a folder, so the two answers are queued in
// that order.
void TestFolderScan::commandAddsFilesAndStoresInputs() {
    ScriptedPrompts prompts;
    MainWindow window(prompts);
    window.sources().append(QStringLiteral("/kept/first.pdf"));
    prompts.inputAnswers.enqueue(QStringLiteral("PDF"));
    prompts.folderAnswers.enqueue(tree(QStringLiteral("sub1")));
    window.button(QStringLiteral("PushButton5"))->click();

    QCOMPARE(prompts.inputPrompts,
             QStringList{QStringLiteral("Enter file extension to load:\r\r(* for all files, txt "
                                        "for all txt files, doc for all doc files, etc.)")});
    // The existing entry stays first, and sub1's files follow in walk order, shallower before
    // deeper.
    QCOMPARE(window.sources().paths(),
             (QStringList{QStringLiteral("/kept/first.pdf"), tree(QStringLiteral("sub1/d.pdf")),
                          tree(QStringLiteral("sub1/deep/e.pdf")),
                          tree(QStringLiteral("sub1/deep/deeper/h.pdf"))}));
    QVERIFY(!window.isBusy());
    QVERIFY(prompts.errorReports.isEmpty());
    // The extension is stored exactly as typed, upper case included, and the chosen folder becomes
    // the last folder.
    QCOMPARE(window.settings().get(SettingKeys::Extension), QStringLiteral("PDF"));
    QCOMPARE(window.settings().get(SettingKeys::LastFolder), tree(QStringLiteral("sub1")));

    // A file already listed is not listed again: not by a second scan of the same folder, nor
    // chosen by the file dialog (alone or with others), nor dropped; a new one still is.
    const QStringList listed = window.sources().paths();
    prompts.inputAnswers.enqueue(QStringLiteral("pdf"));
    prompts.folderAnswers.enqueue(tree(QStringLiteral("sub1")));
    window.button(QStringLiteral("PushButton5"))->click();
    QCOMPARE(window.sources().paths(), listed);
    prompts.openAnswers.enqueue({tree(QStringLiteral("sub1/d.pdf"))});
    window.button(ObjectNames::AddFilesButton)->click();
    // "/kept//first.pdf" is refused as the same file as "/kept/first.pdf", and a.pdf given twice
    // in one choice is added once.
    prompts.openAnswers.enqueue({tree(QStringLiteral("sub1/deep/e.pdf")),
                                 QStringLiteral("/kept//first.pdf"), tree(QStringLiteral("a.pdf")),
                                 tree(QStringLiteral("a.pdf"))});
    window.button(ObjectNames::AddFilesButton)->click();
    // Dropping a file already listed adds nothing, while dropping sub2 adds its one file.
    window.addPaths({tree(QStringLiteral("sub1/d.pdf")), tree(QStringLiteral("sub2"))});
    QCOMPARE(window.sources().paths(), listed + QStringList({tree(QStringLiteral("a.pdf")),
                                                             tree(QStringLiteral("sub2/f.pdf"))}));
    // The list itself still takes what it is given, as the command line names its files.
    window.sources().append(tree(QStringLiteral("a.pdf")));
    // listed held 4 paths. a.pdf and sub2/f.pdf made 6, and the duplicate append makes 7.
    QCOMPARE(window.sources().count(), listed.size() + 3);
}

// Each row gives two names that must sort in this order. naturalOrder also checks the reverse, and
// that a name equals itself.
void TestFolderScan::naturalOrder_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Digit runs compare by value, so 2 comes before 10 even though "1" sorts before "2" as text.
    QTest::newRow("numbers by value") << "page 2.pdf"
                                      << "page 10.pdf";
    QTest::newRow("longer numbers") << "page 99"
                                    << "page 100";
    QTest::newRow("later number") << "v1.2"
                                  << "v1.10";
    // When the values are equal, the written forms decide, and the shorter run of digits comes
    // first.
    QTest::newRow("leading zeros after") << "page 2"
                                         << "page 02";
    QTest::newRow("zero before one") << "page 0"
                                     << "page 1";
    // Case only breaks ties: upper case comes first when the names are otherwise equal, but
    // "apple" still comes before "Banana".
    QTest::newRow("case second") << "Page 2"
                                 << "page 2";
    QTest::newRow("case ignored first") << "apple 10"
                                        << "Banana 2";
    // A name that is a prefix of another sorts first, and a digit sorts before a letter.
    QTest::newRow("shorter first") << "page"
                                   << "page 1";
    QTest::newRow("digits before letters") << "page 1"
                                           << "page a";
    QTest::newRow("other scripts' digits")
        << QString::fromUtf8("\xd9\xa2") << QString::fromUtf8("\xd9\xa1\xd9\xa0");
}

void TestFolderScan::naturalOrder() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QVERIFY(FolderScan::naturalCompare(before, after) < 0);
    QVERIFY(FolderScan::naturalCompare(after, before) > 0);
    QCOMPARE(FolderScan::naturalCompare(before, before), 0);
}

// The C locale's collation knows no numbers; a scan orders its names as people read them all
// the same.
void TestFolderScan::scanOrderDoesNotDependOnTheLocale() {
    // Keeps the current default so it can be restored right after the scan, before any check could
    // return early.
    const QLocale kept;
    QLocale::setDefault(QLocale::c());
    QTemporaryDir dir;
    for (const char *name : {"page 10.pdf", "page 2.pdf", "Page 1.pdf", "page 1b.pdf"})
        writeFile(dir.filePath(QString::fromLatin1(name)), "%PDF-1.4\n");
    const QStringList found = FolderScan::scanFolder(dir.path(), QStringLiteral("*.pdf"));
    QLocale::setDefault(kept);
    QStringList names;
    for (const QString &path : found)
        names << QFileInfo(path).fileName();
    // "Page 1" and "page 1b" both hold 1, so they sort before 2 and 10. Plain text order would put
    // "page 10.pdf" before "page 2.pdf".
    QCOMPARE(names, (QStringList{QStringLiteral("Page 1.pdf"), QStringLiteral("page 1b.pdf"),
                                 QStringLiteral("page 2.pdf"), QStringLiteral("page 10.pdf")}));
}

// Three ways to stop the command: cancelling the extension prompt, answering it with empty text,
// or giving a valid extension and then an empty folder answer.
void TestFolderScan::cancellingStoresNothing_data() {
    QTest::addColumn<std::optional<QString>>("extension");
    QTest::addColumn<QString>("folder");
    QTest::newRow("extension cancelled") << std::optional<QString>() << tree();
    QTest::newRow("extension empty") << std::optional<QString>(QString()) << tree();
    QTest::newRow("folder cancelled") << std::optional<QString>(QStringLiteral("txt")) << QString();
}

void TestFolderScan::cancellingStoresNothing() {
    QFETCH(std::optional<QString>, extension);
    QFETCH(QString, folder);
    ScriptedPrompts prompts;
    MainWindow window(prompts);
    prompts.inputAnswers.enqueue(extension);
    prompts.folderAnswers.enqueue(folder);
    window.button(QStringLiteral("PushButton5"))->click();
    // Nothing is listed, and both settings keep the values init stored, so a command stopped at
    // either step saves neither input.
    QCOMPARE(window.sources().count(), 0);
    QCOMPARE(window.settings().get(SettingKeys::Extension), QStringLiteral("pdf"));
    QCOMPARE(window.settings().get(SettingKeys::LastFolder), QStringLiteral("/nowhere"));
    QVERIFY(!window.isBusy());
}

// Dropped folders are scanned without asking for an extension and without storing a last folder,
// and each drop appends after the previous one.
void TestFolderScan::droppedFoldersTakeEveryFileOnce() {
    ScriptedPrompts prompts;
    MainWindow window(prompts);
    window.addPaths({tree(QStringLiteral("sub2"))});
    window.addPaths({tree(QStringLiteral("other"))});
    QCOMPARE(window.sources().paths(), (QStringList{tree(QStringLiteral("sub2/f.pdf")),
                                                    tree(QStringLiteral("other/x.pdf"))}));
    QVERIFY(prompts.inputPrompts.isEmpty());
    QCOMPARE(window.settings().get(SettingKeys::LastFolder), QStringLiteral("/nowhere"));
}

void TestFolderScan::cliBuildsListInOrder() {
    // PATH arguments first (a folder takes every file), then each --scan, then the filters.
    const CliOutcome o = runCliInProcess(
        {QStringLiteral("--list"), QStringLiteral("--scan"), tree(QStringLiteral("sub1")),
         QStringLiteral("--extension"), QStringLiteral("*"), QStringLiteral("--scan"),
         tree(QStringLiteral("other")), QStringLiteral("--remove-containing"),
         QStringLiteral("DEEPER"), QStringLiteral("--remove-not-containing"),
         QStringLiteral("TREE"), QStringLiteral("/elsewhere/z.pdf"), tree(QStringLiteral("sub2"))});
    // Traced: the PATH /elsewhere/z.pdf and sub2's f.pdf come first, then sub1's three files and
    // other's x.pdf. Removing "DEEPER" drops h.pdf, and removing what lacks "TREE" (case ignored)
    // drops every path outside the tree, which leaves the four lines shown.
    QCOMPARE(o.status, 0);
    QCOMPARE(o.out, tree(QStringLiteral("sub2/f.pdf")) + QLatin1Char('\n') +
                        tree(QStringLiteral("sub1/d.pdf")) + QLatin1Char('\n') +
                        tree(QStringLiteral("sub1/deep/e.pdf")) + QLatin1Char('\n') +
                        tree(QStringLiteral("other/x.pdf")) + QLatin1Char('\n'));

    // The extension applies to the scan even though the top of the tree also holds PDF files, so
    // only c.txt is printed.
    const CliOutcome txt =
        runCliInProcess({QStringLiteral("--list"), QStringLiteral("--extension"),
                         QStringLiteral("txt"), QStringLiteral("--scan"), tree()});
    QCOMPARE(txt.status, 0);
    QCOMPARE(txt.out, tree(QStringLiteral("c.txt")) + QLatin1Char('\n'));
}

// Each row is an argument list that must fail as a usage error, with the reason printed on
// standard error after the program's name.
void TestFolderScan::cliUsageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no PATH, no scan") << QStringList{QStringLiteral("--list")} << "no PATH given";
    QTest::newRow("missing scan folder")
        << QStringList{QStringLiteral("--list"), QStringLiteral("--scan"),
                       QStringLiteral("/no/such/folder")}
        << "no such folder: /no/such/folder";
    // Only the start of the reason is checked here, since the path that follows depends on the
    // temporary folder.
    QTest::newRow("scan of a file")
        << QStringList{QStringLiteral("--scan"), tree(QStringLiteral("a.pdf"))}
        << "no such folder: ";
    QTest::newRow("missing folder PATH")
        << QStringList{QStringLiteral("--list"), QStringLiteral("/no/such/folder/")}
        << "no such folder: /no/such/folder/";
    // An empty value after "=" counts as a missing value.
    QTest::newRow("empty extension")
        << QStringList{QStringLiteral("--extension="), QStringLiteral("--scan"), tree()}
        << "--extension needs a value";
}

// A usage error prints nothing on standard output.
void TestFolderScan::cliUsageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    const CliOutcome o = runCliInProcess(arguments);
    QCOMPARE(o.status, ExitStatus::Usage);
    QVERIFY2(o.err.contains(QStringLiteral("tessaline-cli: ") + reason), qPrintable(o.err));
    QVERIFY(o.out.isEmpty());
}

QTEST_MAIN(TestFolderScan)
#include "tst_folderscan.moc"
