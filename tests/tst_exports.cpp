// The three exports: byte-exact files and clipboard text, saves that keep the old file when they
// fail, the commands' questions and messages, and the command-line options.
#include "app/ui/mainwindow.h"
#include "base/errorreport.h"
#include "cliharness.h"
#include "engine/progressmodel.h"
#include "filesizelimit.h"
#include "pdffixtures.h"
#include "results/exportfiles.h"
#include "results/exports.h"
#include "results/resulttable.h"
#include "results/ui/exportcommands.h"
#include "scriptedprompts.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace PdfFixtures;

namespace {

using Rows = QList<QStringList>;

// A file that cannot be opened reads as "<missing>", so it never equals the expected bytes and the
// mismatch shows why.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A run of count spaces, for padding the expected spaced rows.
QByteArray blanks(int count) {
    return QByteArray(count, ' ');
}

// Rows are appended under one layout and exported under another, as after a change of
// "Show source filename next to extracted text" between runs.
void fill(ResultTable &table, int appendLayout, int exportLayout, const Rows &rows) {
    // Rows of two cells go in with a source, rows of one without; the export layout is set only
    // after all are in, so the table can hold rows made under another layout.
    table.setLayout(ResultTable::Layout(appendLayout));
    for (const QStringList &cells : rows) {
        if (cells.size() == 2)
            table.appendRow(cells[0], cells[1]);
        else
            table.appendRow(cells[0]);
    }
    table.setLayout(ResultTable::Layout(exportLayout));
}

// QTest columns hold these as ints; fill casts them back.
constexpr int OneColumn = int(ResultTable::Layout::OneColumn);
constexpr int TwoColumns = int(ResultTable::Layout::TwoColumns);

// Title row for two columns, unpadded because every cell in the rows that use it is no wider than
// its title: each title is followed by a tab and the row by CRLF.
const QByteArray twoTitles = "Source Filename\tExtraction Results\t\r\n";

} // namespace

// Checks the spaced text, comma-delimited and clipboard exports, through the table, the files, the
// window's buttons and the command line; m_dir is shared by every test.
class TestExports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each row gives the append and export layouts, the cells, and the expected bytes of the three
    // exports. The spaced text pads each column to its widest title or cell and puts a tab after
    // every cell; the comma text holds the first column only, every cell followed by a comma, on
    // one CRLF-ended line; the clipboard puts a tab between cells and CRLF after each row.
    void formats_data() {
        QTest::addColumn<int>("appendLayout");
        QTest::addColumn<int>("exportLayout");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QByteArray>("spaced");
        QTest::addColumn<QByteArray>("comma");
        QTest::addColumn<QByteArray>("clipboard");

        // "Source Filename" is 15 characters and "/d/x.pdf" 8, so 7 blanks; "Extraction Results"
        // is 18 and "Hello" 5, so 13 blanks.
        QTest::newRow("path and line")
            << TwoColumns << TwoColumns
            << Rows{{QStringLiteral("/d/x.pdf"), QStringLiteral("Hello")}}
            << twoTitles + "/d/x.pdf" + blanks(7) + "\tHello" + blanks(13) + "\t\r\n"
            << QByteArray("/d/x.pdf,\r\n") << QByteArray("/d/x.pdf\tHello\r\n");
        QTest::newRow("two lines of one PDF")
            << TwoColumns << TwoColumns
            << Rows{{QStringLiteral("/d/ab.pdf"), QStringLiteral("Hello")},
                    {QStringLiteral("/d/ab.pdf"), QStringLiteral("Hi there")}}
            << twoTitles + "/d/ab.pdf" + blanks(6) + "\tHello" + blanks(13) + "\t\r\n" +
                   "/d/ab.pdf" + blanks(6) + "\tHi there" + blanks(10) + "\t\r\n"
            << QByteArray("/d/ab.pdf,/d/ab.pdf,\r\n")
            << QByteArray("/d/ab.pdf\tHello\r\n/d/ab.pdf\tHi there\r\n");
        // The column is as wide as "Results", 7 characters, so "ab" gets 5 blanks and "abcd" 3;
        // the clipboard does not pad a lone column.
        QTest::newRow("one column")
            << OneColumn << OneColumn << Rows{{QStringLiteral("ab")}, {QStringLiteral("abcd")}}
            << QByteArray("Results\t\r\nab     \t\r\nabcd   \t\r\n") << QByteArray("ab,abcd,\r\n")
            << QByteArray("ab\r\nabcd\r\n");
        // "a longer line" is 13 characters, so the title gets 6 blanks.
        QTest::newRow("cell wider than its title")
            << OneColumn << OneColumn
            << Rows{{QStringLiteral("a")}, {QStringLiteral("a longer line")}}
            << QByteArray("Results      \t\r\na            \t\r\na longer line\t\r\n")
            << QByteArray("a,a longer line,\r\n") << QByteArray("a\r\na longer line\r\n");
        // An empty table still has its title row in the spaced text and a bare CRLF in the comma
        // text, but gives no clipboard text at all.
        QTest::newRow("empty, one column")
            << OneColumn << OneColumn << Rows{} << QByteArray("Results\t\r\n") << QByteArray("\r\n")
            << QByteArray();
        QTest::newRow("empty, two columns") << TwoColumns << TwoColumns << Rows{} << twoTitles
                                            << QByteArray("\r\n") << QByteArray();
        // Only the path cells appear, since the one-column export takes each row's first cell;
        // "/p/a.pdf" is 8 wide, one more than the title.
        QTest::newRow("one column after a two-column run")
            << TwoColumns << OneColumn
            << Rows{{QStringLiteral("/p/a.pdf"), QStringLiteral("some line")},
                    {QStringLiteral("/p/b.pdf"), QStringLiteral("other")}}
            << QByteArray("Results \t\r\n/p/a.pdf\t\r\n/p/b.pdf\t\r\n")
            << QByteArray("/p/a.pdf,/p/b.pdf,\r\n") << QByteArray("/p/a.pdf\r\n/p/b.pdf\r\n");
        // The missing second cell is exported as empty, padded to the 18 characters of its title,
        // and the clipboard ends the row with a bare tab.
        QTest::newRow("one-column rows under two columns")
            << OneColumn << TwoColumns << Rows{{QStringLiteral("abc")}}
            << twoTitles + "abc" + blanks(12) + "\t" + blanks(18) + "\t\r\n"
            << QByteArray("abc,\r\n") << QByteArray("abc\t\r\n");
        QTest::newRow("commas and quotes are written as they are")
            << OneColumn << OneColumn
            << Rows{{QStringLiteral("say \"hi\", bob")}, {QStringLiteral("x,y")}}
            << QByteArray("Results      \t\r\nsay \"hi\", bob\t\r\nx,y          \t\r\n")
            << QByteArray("say \"hi\", bob,x,y,\r\n") << QByteArray("say \"hi\", bob\r\nx,y\r\n");
        // Blanks that end a cell are kept in the spaced and comma text; in two columns the
        // clipboard pads the first column to the 4 characters of "abcd" and drops blanks at the
        // end of the second, so "cd  " becomes "cd".
        QTest::newRow("blanks at cell ends")
            << TwoColumns << TwoColumns
            << Rows{{QStringLiteral("ab "), QStringLiteral("cd  ")},
                    {QStringLiteral("abcd"), QStringLiteral("e")},
                    {QStringLiteral("  "), QString()}}
            << twoTitles + "ab " + blanks(12) + "\tcd  " + blanks(14) + "\t\r\n" + "abcd" +
                   blanks(11) + "\te" + blanks(17) + "\t\r\n" + blanks(15) + "\t" + blanks(18) +
                   "\t\r\n"
            << QByteArray("ab ,abcd,  ,\r\n") << QByteArray("ab  \tcd\r\nabcd\te\r\n    \t\r\n");
        // Widths count characters, not bytes.
        QTest::newRow("non-ASCII as UTF-8")
            << OneColumn << OneColumn
            << Rows{{QString::fromUtf8("h\xc3\xa9llo w\xc3\xb6rld")},
                    {QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e")}}
            << QByteArray("Results    \t\r\nh\xc3\xa9llo w\xc3\xb6rld\t\r\n"
                          "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e        \t\r\n")
            << QByteArray("h\xc3\xa9llo w\xc3\xb6rld,\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e,\r\n")
            << QByteArray("h\xc3\xa9llo w\xc3\xb6rld\r\n\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\r\n");
    }
    // Each export is checked against the row's bytes as text, then written to files.
    void formats() {
        QFETCH(int, appendLayout);
        QFETCH(int, exportLayout);
        QFETCH(Rows, rows);
        QFETCH(QByteArray, spaced);
        QFETCH(QByteArray, comma);
        QFETCH(QByteArray, clipboard);
        ResultTable table;
        fill(table, appendLayout, exportLayout, rows);

        QCOMPARE(Exports::spacedText(table).toUtf8(), spaced);
        QCOMPARE(Exports::commaDelimitedText(table).toUtf8(), comma);
        QCOMPARE(Exports::clipboardText(table).toUtf8(), clipboard);

        // The files hold the same bytes, also over an older, longer file.
        ScriptedPrompts prompts;
        const QString spacedPath = m_dir.filePath(QStringLiteral("spaced.txt"));
        const QString commaPath = m_dir.filePath(QStringLiteral("comma.txt"));
        // Each file starts as 5000 bytes, longer than any export here, so leftover bytes would
        // show unless the save truncates.
        writeFile(spacedPath, QByteArray(5000, 'o'));
        writeFile(commaPath, QByteArray(5000, 'o'));
        // No progress model is given to the spaced save.
        QVERIFY(saveSpacedTextFile(table, spacedPath, nullptr, prompts));
        // The comma writer reports through a Procedure built on the same prompts with a location
        // string.
        Procedure command(prompts, QStringLiteral("test "));
        QVERIFY(writeCommaDelimitedFile(table, commaPath, command));
        QCOMPARE(readAll(spacedPath), spaced);
        QCOMPARE(readAll(commaPath), comma);
        // Neither save may raise an error report.
        QCOMPARE(prompts.errorReports, QStringList());
    }

    // 2500 one-column rows make the spaced save report progress; the order of value and caption
    // changes is checked.
    void spacedProgress() {
        ResultTable table;
        table.setLayout(ResultTable::Layout::OneColumn);
        std::vector<ResultRow> rows;
        for (int i = 1; i <= 2500; ++i)
            rows.push_back({QStringLiteral("line %1").arg(i), QString()});
        table.appendRows(std::move(rows));

        ProgressModel bar;
        QList<int> values;
        QStringList captions;
        // Only changes are recorded, so repeated equal values or captions count once.
        connect(&bar, &ProgressModel::changed, this, [&] {
            if (values.isEmpty() || values.last() != bar.value())
                values << bar.value();
            if (captions.isEmpty() || captions.last() != bar.caption())
                captions << bar.caption();
        });
        ScriptedPrompts prompts;
        QVERIFY(saveSpacedTextFile(table, m_dir.filePath(QStringLiteral("progress.txt")), &bar,
                                   prompts));
        // The value comes first, so the first change still shows the resting caption.
        QCOMPARE(captions, (QStringList{QStringLiteral("Progress Bar"),
                                        QStringLiteral("Writing file: progress.txt"),
                                        QStringLiteral("Writing file: progress.txt (1000)"),
                                        QStringLiteral("Writing file: progress.txt (2000)"),
                                        QStringLiteral("Done."), QStringLiteral("Progress Bar")}));
        // 1, 10, 20, back near 0 at the first row, rising to 100 at the last row, then 0.
        QCOMPARE(values.mid(0, 4), (QList<int>{1, 10, 20, 0}));
        QCOMPARE(values.mid(values.size() - 2), (QList<int>{100, 0}));
        QVERIFY(std::is_sorted(values.begin() + 3, values.end() - 1));
        // 3 leading values, then 0 through 100, then the closing 0: since the middle run is sorted
        // and holds no repeats, it can number 101 only if each of 0 to 100 appears exactly once.
        QCOMPARE(values.size(), 3 + 101 + 1);
    }

    // Each target makes the save fail: a missing folder, a file where a folder should be, an
    // existing folder as target, or a size cap for the disk-full row.
    void failedSaveKeepsTheOldFile_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("folder missing") << QStringLiteral("missing/out.txt") << false;
        QTest::newRow("parent is a file") << QStringLiteral("old.txt/out.txt") << false;
        QTest::newRow("target is a folder") << QStringLiteral("folder") << false;
        QTest::newRow("disk full") << QStringLiteral("old.txt") << true;
    }

    void aFileInAFolderTheUserCannotWriteIsRewrittenInPlace() {
        // Root bypasses file permissions, so the read-only folder would not hold.
        if (::geteuid() == 0)
            QSKIP("Permissions do not bind root");
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("ro/old.txt")), "the old file\r\n");
        // The folder loses write permission, so no new file can be made in it, while old.txt
        // itself stays writable.
        QFile::setPermissions(dir.filePath(QStringLiteral("ro")),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        ResultTable table;
        table.appendRow(QStringLiteral("row"));
        ScriptedPrompts prompts;
        QVERIFY(saveSpacedTextFile(table, dir.filePath(QStringLiteral("ro/old.txt")), nullptr,
                                   prompts));
        // The new content has replaced the old in the same file.
        QVERIFY(readAll(dir.filePath(QStringLiteral("ro/old.txt"))).startsWith("Results"));
        // Write permission comes back so the temporary folder can be removed.
        QFile::setPermissions(dir.filePath(QStringLiteral("ro")), QFileDevice::ReadOwner |
                                                                      QFileDevice::WriteOwner |
                                                                      QFileDevice::ExeOwner);
    }
    // Both writers must fail on each target, report once each, and leave every existing file as it
    // was.
    void failedSaveKeepsTheOldFile() {
        QFETCH(QString, target);
        QFETCH(bool, fullDisk);
        QTemporaryDir dir;
        const QByteArray old = "the old file\r\n";
        writeFile(dir.filePath(QStringLiteral("old.txt")), old);
        writeFile(dir.filePath(QStringLiteral("ro/old.txt")), old);
        // folder holds a file, so the "target is a folder" row aims at a folder that is not empty.
        writeFile(dir.filePath(QStringLiteral("folder/inside.txt")), old);
        QFile::setPermissions(dir.filePath(QStringLiteral("ro")),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString path = dir.filePath(target);

        ResultTable table;
        table.setLayout(ResultTable::Layout::OneColumn);
        // 20000 rows of 60 characters: the spaced output is about 1.26 MB, 63 bytes a row with its
        // tab and CRLF, far past the 64 KiB cap of the disk-full row.
        std::vector<ResultRow> rows(20000, ResultRow{QString(60, QLatin1Char('x')), QString()});
        table.appendRows(std::move(rows));

        ScriptedPrompts prompts;
        bool spacedSaved = true;
        bool commaSaved = true;
        {
            // The optional limit exists only within this block, around both saves, and only for
            // the disk-full row.
            const std::optional<FileSizeLimit> limit =
                fullDisk ? std::make_optional<FileSizeLimit>(64 * 1024) : std::nullopt;
            spacedSaved = saveSpacedTextFile(table, path, nullptr, prompts);
            // The comma writer is given a location built from a form and button name, which its
            // error report must carry.
            Procedure command(prompts, ErrorReport::location(QStringLiteral("Form1"),
                                                             QStringLiteral("PushButton12_Click")));
            commaSaved = writeCommaDelimitedFile(table, path, command);
        }
        QVERIFY(!spacedSaved);
        QVERIFY(!commaSaved);
        QCOMPARE(prompts.errorReports.size(), 2);
        // The spaced save reports under a fixed location of its own, the comma save under its
        // Procedure's; both add a line number after it.
        QVERIFY(prompts.errorReports[0].contains(
            QStringLiteral("in Korvane2021/08/31.Main.SaveListviewProperlySpaced at line ")));
        QVERIFY(prompts.errorReports[1].contains(
            QStringLiteral("in Korvane2021/08/31.Form1.PushButton12_Click at line ")));
        // Every existing file keeps its bytes; the check after it lists plain files only, so the
        // folders ro and folder are not counted and old.txt must be alone at the top.
        for (const QString &kept : {QStringLiteral("old.txt"), QStringLiteral("ro/old.txt"),
                                    QStringLiteral("folder/inside.txt")})
            QCOMPARE(readAll(dir.filePath(kept)), old);
        // Nothing half-written is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.txt")});
        // Write permission comes back so the temporary folder can be removed.
        QFile::setPermissions(dir.filePath(QStringLiteral("ro")), QFileDevice::ReadOwner |
                                                                      QFileDevice::WriteOwner |
                                                                      QFileDevice::ExeOwner);
    }

    void aLinkAnotherUserPlantedInASharedFolderIsNotFollowed() {
        // Giving a link to another owner with lchown needs root.
        if (::geteuid() != 0)
            QSKIP("Only root can make a link that another user owns");
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("shared"));
        QDir().mkpath(shared);
        // Mode 01777 lets every user create files in the folder while the sticky bit keeps them
        // from removing each other's, as in a shared temporary folder.
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        const QString victim = dir.filePath(QStringLiteral("victim.txt"));
        writeFile(victim, "precious\n");
        const QString link = shared + QStringLiteral("/results.txt");
        // results.txt in the shared folder becomes a symbolic link to victim.txt.
        QVERIFY(QFile::link(victim, link));
        // lchown changes the owner of the link itself, not of victim.txt, to a user other than
        // root.
        QVERIFY(::lchown(QFile::encodeName(link).constData(), 65534, 65534) == 0);
        ResultTable table;
        table.appendRow(QStringLiteral("row"));
        ScriptedPrompts prompts;
        // The save refuses the link, reports once, and victim.txt keeps its bytes.
        QVERIFY(!saveSpacedTextFile(table, link, nullptr, prompts));
        QCOMPARE(prompts.errorReports.size(), 1);
        QVERIFY(prompts.errorReports[0].contains(QStringLiteral("link that another user made")));
        QCOMPARE(readAll(victim), QByteArray("precious\n"));
        // A link of the user's own there is followed, as anywhere else.
        QVERIFY(::lchown(QFile::encodeName(link).constData(), 0, 0) == 0);
        // Owned by root again, the same user as the process, the link is followed and victim.txt
        // is overwritten.
        QVERIFY(saveSpacedTextFile(table, link, nullptr, prompts));
        QVERIFY(readAll(victim).startsWith("Results"));
    }

    // Each button name is paired with the one-column bytes its save writes for the rows alpha and
    // beta.
    void saveCommands_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("spaced") << QStringLiteral("PushButton6")
                                << QByteArray("Results\t\r\nalpha  \t\r\nbeta   \t\r\n");
        QTest::newRow("comma") << QStringLiteral("PushButton12") << QByteArray("alpha,beta,\r\n");
    }
    void saveCommands() {
        QFETCH(QString, button);
        QFETCH(QByteArray, expected);
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.results().setLayout(ResultTable::Layout::OneColumn);
        window.results().appendRow(QStringLiteral("alpha"));
        window.results().appendRow(QStringLiteral("beta"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("results.txt"));
        QPushButton *push = window.button(button);
        QVERIFY(push);

        // Cancelled: nothing is asked or written.
        push->click();
        QVERIFY(prompts.questions.isEmpty());
        QVERIFY(!QFile::exists(path));

        // A new name is written without a question.
        prompts.saveAnswers << path;
        push->click();
        QVERIFY(prompts.questions.isEmpty());
        QCOMPARE(readAll(path), expected);
        // After a save the window is idle and its progress back at 0 with the resting caption.
        QVERIFY(!window.isBusy());
        QCOMPARE(window.progress().value(), 0);
        QCOMPARE(window.progress().caption(), QStringLiteral("Progress Bar"));

        // An existing file: No leaves it untouched and opens the dialog again where it was,
        // Yes replaces it.
        const QString question =
            QStringLiteral("Are you sure you wish to overwrite ") + path + QStringLiteral(" ?");
        writeFile(path, "keep");
        // saveFolders is cleared so it lists only the dialogs of the next click.
        prompts.saveFolders.clear();
        prompts.saveAnswers << path;
        prompts.questionAnswers << false;
        // Answering No reopens the dialog at the same path; with no further name given, that
        // second dialog ends the command.
        push->click();
        QCOMPARE(prompts.questions, QStringList{question});
        // The first dialog opens with no folder, the second at the declined path.
        QCOMPARE(prompts.saveFolders, (QStringList{QString(), path}));
        QCOMPARE(readAll(path), QByteArray("keep"));
        const QString other = dir.filePath(QStringLiteral("other.txt"));
        // This time No is followed by a new name, which is saved without a question.
        prompts.saveAnswers << path << other;
        prompts.questionAnswers << false;
        push->click();
        QCOMPARE(readAll(path), QByteArray("keep"));
        QCOMPARE(readAll(other), expected);
        prompts.saveAnswers << path;
        // Yes replaces the file.
        prompts.questionAnswers << true;
        push->click();
        // One question for each of the three clicks that chose the existing file.
        QCOMPARE(prompts.questions, (QStringList{question, question, question}));
        QCOMPARE(readAll(path), expected);
        QVERIFY(prompts.errorReports.isEmpty());
    }

    // A save that fails on its file is no program error: the user is told what happened to
    // which file, and the dialog opens again for another name.
    void failedSaveAsksForAnotherName_data() {
        // Each button is tried on each failing target; the reason is the system's error text
        // expected in the message.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        for (const QString &button :
             {QStringLiteral("PushButton6"), QStringLiteral("PushButton12")}) {
            QTest::addRow("%s, folder missing", qPrintable(button))
                << button << QStringLiteral("no/such/folder/x.txt")
                << QStringLiteral("No such file or directory");
            // An empty reason matches any message, since every string contains the empty one.
            QTest::addRow("%s, folder in its place", qPrintable(button))
                << button << QStringLiteral("folder") << QString();
            QTest::addRow("%s, file in place of its folder", qPrintable(button))
                << button << QStringLiteral("file/new.txt") << QStringLiteral("Not a directory");
            // Root is not held back by the read-only folder, so the row is left out.
            if (::geteuid() != 0)
                QTest::addRow("%s, read-only folder", qPrintable(button))
                    << button << QStringLiteral("ro/new.txt")
                    << QStringLiteral("Permission denied");
        }
    }
    void failedSaveAsksForAnotherName() {
        QFETCH(QString, button);
        QFETCH(QString, target);
        QFETCH(QString, reason);
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.results().setLayout(ResultTable::Layout::OneColumn);
        window.results().appendRow(QStringLiteral("alpha"));
        QTemporaryDir dir;
        // An existing folder, a plain file standing where a folder is needed, and a folder without
        // write permission are the targets the rows aim at.
        QDir(dir.path()).mkpath(QStringLiteral("folder"));
        QDir(dir.path()).mkpath(QStringLiteral("ro"));
        writeFile(dir.filePath(QStringLiteral("file")), "a file");
        QFile::setPermissions(dir.filePath(QStringLiteral("ro")),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString failing = dir.filePath(target);
        const QString good = dir.filePath(QStringLiteral("good.txt"));
        // The failing name is offered first, then good.txt for the reopened dialog.
        prompts.saveAnswers << failing << good;
        prompts.questionAnswers << true; // the folder is there: replace it, which fails
        window.button(button)->click();
        // Permission is restored before any check, since a failed check returns at once and would
        // leave the folder undeletable.
        QFile::setPermissions(dir.filePath(QStringLiteral("ro")), QFileDevice::ReadOwner |
                                                                      QFileDevice::WriteOwner |
                                                                      QFileDevice::ExeOwner);
        // A failure of the file raises no error report.
        QVERIFY2(prompts.errorReports.isEmpty(), qPrintable(prompts.errorReports.join(u'|')));
        // Exactly one message tells the user the path, the reason and to choose another name, and
        // none of it speaks of a screenshot.
        QCOMPARE(prompts.messages.size(), 1);
        const QString told = prompts.messages.first();
        QVERIFY2(told.contains(failing) && told.contains(reason) &&
                     told.contains(QStringLiteral("Choose another name")),
                 qPrintable(told));
        QVERIFY(!told.contains(QStringLiteral("screenshot")));
        // The dialog came back where the failed name was, and the next name was saved.
        QCOMPARE(prompts.saveFolders, (QStringList{QString(), failing}));
        QVERIFY(QFileInfo::exists(good));
        // The status bar counts the rows saved, 1 here, and names the file.
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Saved 1 row(s) to ") + good);
        QVERIFY(!window.isBusy());
    }

    void saveDialog() {
        // RecordingPrompts cancels every dialog, so each click ends at its dialog, which records
        // its title, filters and an empty starting folder.
        RecordingPrompts prompts;
        MainWindow window(prompts);
        for (const QString &button :
             {QStringLiteral("PushButton6"), QStringLiteral("PushButton12")})
            window.button(button)->click();
        // Each dialog is titled after its command; "All Files" matches every file.
        QCOMPARE(prompts.dialogs,
                 (QStringList{QStringLiteral("Save Results As Text File|Text Files (*.txt);;All "
                                             "Files (*)|"),
                              QStringLiteral("Save As Comma Delim. Text File|Text Files (*.txt);;"
                                             "All Files (*)|")}));
    }

    void clipboardCommand() {
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        QClipboard *clipboard = QGuiApplication::clipboard();
        const QString confirmation = QStringLiteral(
            "Results have been copied to the clipboard.\r\rClick a text area where you normally "
            "type and press Ctrl+V to paste the clipboard.");

        // An empty table leaves the clipboard alone, and the confirmation still shows.
        clipboard->setText(QStringLiteral("before"));
        window.button(QStringLiteral("PushButton3"))->click();
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
        QCOMPARE(prompts.messages, QStringList{confirmation});

        window.results().setLayout(ResultTable::Layout::TwoColumns);
        window.results().appendRow(QStringLiteral("/d/ab.pdf"), QStringLiteral("Hello "));
        // The literal is split before "e" because a hex escape takes every hex digit that follows,
        // and "e" would otherwise join the escape.
        window.results().appendRow(QStringLiteral("/d/c.pdf"),
                                   QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                                     "e"));
        window.button(QStringLiteral("PushButton3"))->click();
        // "/d/c.pdf" is padded to 9, the width of "/d/ab.pdf", and "Hello " loses its closing
        // blank; the literal is split for the same hex-escape reason.
        QCOMPARE(clipboard->text(), QString::fromUtf8("/d/ab.pdf\tHello\r\n/d/c.pdf \tGr\xc3\xbc"
                                                      "\xc3\x9f"
                                                      "e\r\n"));
        // The confirmation shows once per click, empty table or not.
        QCOMPARE(prompts.messages, (QStringList{confirmation, confirmation}));
        QVERIFY(prompts.errorReports.isEmpty());
    }

    void commandLine() {
        const QString pdf = m_dir.filePath(QStringLiteral("cli.pdf"));
        // The first line holds a comma, which the comma file never shows because it takes the
        // paths only.
        writeTextPdf(pdf, QStringList{QStringLiteral("first, line"), QStringLiteral("second")});
        const QString spaced = m_dir.filePath(QStringLiteral("cli-spaced.txt"));
        const QString comma = m_dir.filePath(QStringLiteral("cli-comma.txt"));
        // The spaced file exists already and must be replaced whole.
        writeFile(spaced, "replace me");

        const CliOutcome o =
            runCliInProcess({QStringLiteral("--source-column"), QStringLiteral("--save-spaced"),
                             spaced, QStringLiteral("--save-comma"), comma, pdf});
        QCOMPARE(o.status, 0);
        const QByteArray path = pdf.toUtf8();
        // The first column is as wide as the path or the 15-character title, whichever is longer;
        // a 40-character path, for one, gives the title 25 blanks and the paths none.
        const int width = std::max(15, int(pdf.size()));
        const QByteArray pad = blanks(width - int(pdf.size()));
        // "first, line" is 11 characters and "second" 6, padded to 18 with 7 and 12 blanks.
        QCOMPARE(readAll(spaced), "Source Filename" + blanks(width - 15) +
                                      "\tExtraction Results\t\r\n" + path + pad + "\tfirst, line" +
                                      blanks(7) + "\t\r\n" + path + pad + "\tsecond" + blanks(12) +
                                      "\t\r\n");
        QCOMPARE(readAll(comma), path + "," + path + ",\r\n");
        // The normal rows still go to the output.
        QCOMPARE(o.out,
                 pdf + QStringLiteral("\tfirst, line\n") + pdf + QStringLiteral("\tsecond\n"));

        // Without --source-column only the text goes out, in the clipboard form with CRLF, while
        // the plain rows above end with LF.
        const CliOutcome copy = runCliInProcess({QStringLiteral("--clipboard-text"), pdf});
        QCOMPARE(copy.status, 0);
        QCOMPARE(copy.out, QStringLiteral("first, line\r\nsecond\r\n"));

        // --clipboard-text and --json together are refused with status 2 before anything is
        // printed.
        const CliOutcome both =
            runCliInProcess({QStringLiteral("--clipboard-text"), QStringLiteral("--json"), pdf});
        QCOMPARE(both.status, 2);
        QVERIFY(both.out.isEmpty());

        // A save that fails says what happened to which file, on a line of its own, and the
        // status is 1; the window's report of where in the program it failed is not for a script.
        const QString missing = m_dir.filePath(QStringLiteral("none/x.txt"));
        for (const QString &option :
             {QStringLiteral("--save-spaced"), QStringLiteral("--save-comma")}) {
            // Each failing save still prints the text rows, one column without --source-column,
            // and sends "Done." then one line naming the file and the system's reason to the error
            // stream.
            const CliOutcome failed = runCliInProcess({option, missing, pdf});
            QCOMPARE(failed.status, 1);
            QCOMPARE(failed.err, QStringLiteral("Done.\ntessaline-cli: cannot create the file ") +
                                     missing + QStringLiteral(": No such file or directory\n"));
            QCOMPARE(failed.out, QStringLiteral("first, line\nsecond\n"));
        }
    }

private:
    // Remembers the save dialogs asked for; cancels them.
    class RecordingPrompts final : public Prompts {
    public:
        // One entry per save dialog: title, filters and starting folder joined by |; every other
        // prompt is answered with false or nothing.
        QStringList dialogs;
        void message(const QString &) override {}
        bool question(const QString &) override { return false; }
        void errorReport(const QString &) override {}
        std::optional<QString> inputBox(const QString &, const QString &,
                                        const QString &) override {
            return std::nullopt;
        }
        QString password(const QString &, const QString &) override { return {}; }
        QStringList openFileNames(const QString &, const QString &, const QString &) override {
            return {};
        }
        QString saveFileName(const QString &title, const QString &filters,
                             const QString &folder) override {
            dialogs << title + QLatin1Char('|') + filters + QLatin1Char('|') + folder;
            // An empty name is what cancels the save.
            return {};
        }
        QString existingFolder(const QString &, const QString &) override { return {}; }
    };

    // Holds the PDF and files the command-line test writes; removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestExports)
#include "tst_exports.moc"
