// "Remove Filenames Containing X" and "Remove Filenames Not Contain. X".
#include "app/ui/mainwindow.h"
#include "filelist/filenamefilters.h"
#include "filelist/sourcefilelist.h"
#include "scriptedprompts.h"

#include <QPushButton>
#include <QtTest>

namespace {
// Six paths shared by every test here: rows 0 and 4 are the same path, row 1 has "report" only in
// its folder part, and row 3 has an upper-case extension. Together they let the rows check case,
// folder matching and duplicates.
const QStringList Entries{QStringLiteral("/data/report1.pdf"), QStringLiteral("/reports/x.pdf"),
                          QStringLiteral("/data/summary.pdf"), QStringLiteral("/data/My File.PDF"),
                          QStringLiteral("/data/report1.pdf"), QStringLiteral("/data/notes.txt")};
} // namespace

// Each slot builds a fresh list or main window from Entries, so no test depends on another's
// edits.
class TestFilenameFilters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filters_data();
    void filters();
    void removesInOrderFromTheEnd();
    void largeCutsKeepOrderAndDuplicates();
    void commands_data();
    void commands();
    void cancelledPromptChangesNothing_data();
    void cancelledPromptChangesNothing();
};

// Each row names a filter, the text it is given and the exact paths left, in their original order.
// The rows show that matching ignores case ("REPORT" removes "report1" and "/reports/"), covers
// the whole path and treats the text literally.
void TestFilenameFilters::filters_data() {
    QTest::addColumn<bool>("containing");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("kept");
    // The folder part matches too, and both copies of a duplicate go together.
    QTest::newRow("containing REPORT")
        << true << "REPORT"
        << QStringList{QStringLiteral("/data/summary.pdf"), QStringLiteral("/data/My File.PDF"),
                       QStringLiteral("/data/notes.txt")};
    QTest::newRow("containing a space")
        << true << " "
        << QStringList{QStringLiteral("/data/report1.pdf"), QStringLiteral("/reports/x.pdf"),
                       QStringLiteral("/data/summary.pdf"), QStringLiteral("/data/report1.pdf"),
                       QStringLiteral("/data/notes.txt")};
    // Every entry starts with "/", so removing those that contain it empties the list.
    QTest::newRow("containing what all hold") << true << "/" << QStringList();
    QTest::newRow("containing what none holds") << true << "zebra" << Entries;
    QTest::newRow("not containing .pdf")
        << false << ".pdf"
        << QStringList{QStringLiteral("/data/report1.pdf"), QStringLiteral("/reports/x.pdf"),
                       QStringLiteral("/data/summary.pdf"), QStringLiteral("/data/My File.PDF"),
                       QStringLiteral("/data/report1.pdf")};
    // Case is ignored here too: five of the six entries hold "/DATA/", and only "/reports/x.pdf"
    // goes.
    QTest::newRow("not containing what all hold")
        << false << "/DATA/"
        << QStringList{QStringLiteral("/data/report1.pdf"), QStringLiteral("/data/summary.pdf"),
                       QStringLiteral("/data/My File.PDF"), QStringLiteral("/data/report1.pdf"),
                       QStringLiteral("/data/notes.txt")};
    // Every entry holds a "d" in some case, at least in ".pdf" or "/data", so nothing is removed.
    QTest::newRow("not containing, whole list kept") << false << "D" << Entries;
    QTest::newRow("not containing what none holds") << false << "zebra" << QStringList();
    // The star is not a wildcard: no entry holds the literal text "*.pdf", so all six stay.
    QTest::newRow("no wildcards") << true << "*.pdf" << Entries;
}

// Runs the filter straight on a SourceFileList, without the window or its prompts.
void TestFilenameFilters::filters() {
    QFETCH(bool, containing);
    QFETCH(QString, text);
    QFETCH(QStringList, kept);
    SourceFileList list;
    list.append(Entries);
    if (containing)
        removeEntriesContaining(list, text);
    else
        removeEntriesNotContaining(list, text);
    QCOMPARE(list.paths(), kept);
}

// "report" matches rows 0, 1 and 4, and the model must announce their removals one at a time from
// the highest row down. Rows 0 and 1 are neighbours, yet they still come as two separate removals.
void TestFilenameFilters::removesInOrderFromTheEnd() {
    SourceFileList list;
    list.append(Entries);
    QList<int> removedRows;
    connect(&list, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [&](const QModelIndex &, int first, int) { removedRows << first; });
    removeEntriesContaining(list, QStringLiteral("report"));
    QCOMPARE(removedRows, (QList<int>{4, 1, 0}));
}

void TestFilenameFilters::largeCutsKeepOrderAndDuplicates() {
    // Thousands of entries, every third one matching, each path listed twice.
    QStringList entries;
    // For i = 3 the path is "/scan/Old/file3.pdf", and i = 4 gives "/scan/new/file4.pdf". A third
    // of the 3000 numbers use "Old", so the 6000 entries split into 2000 with "/Old/" and 4000
    // without.
    for (int i = 0; i < 3000; ++i) {
        const QString path = QStringLiteral("/scan/%1/file%2.%3")
                                 .arg(i % 3 == 0 ? QStringLiteral("Old") : QStringLiteral("new"))
                                 .arg(i)
                                 .arg(QStringLiteral("pdf"));
        entries << path << path;
    }
    QStringList withoutOld;
    QStringList onlyOld;
    // The expected results come from a case-sensitive split on "/Old/", which keeps the order and
    // both copies of each path.
    for (const QString &path : entries)
        (path.contains(QStringLiteral("/Old/")) ? onlyOld : withoutOld) << path;

    SourceFileList list;
    list.append(entries);
    // Upper-case "/OLD/" still finds "/Old/", since the filters ignore case.
    removeEntriesContaining(list, QStringLiteral("/OLD/"));
    QCOMPARE(list.paths(), withoutOld);

    // Refilled from scratch so the second filter starts again from all 6000 entries.
    list.clear();
    list.append(entries);
    removeEntriesNotContaining(list, QStringLiteral("/old/"));
    QCOMPARE(list.paths(), onlyOld);
}

// PushButton18 and PushButton19 are the two filter commands. Each row pairs one of them with the
// exact prompt it shows and the list left after the answer "REPORT".
void TestFilenameFilters::commands_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("containing") << "PushButton18"
                                << "Remove entries containing: "
                                << QStringList{QStringLiteral("/data/summary.pdf"),
                                               QStringLiteral("/data/My File.PDF"),
                                               QStringLiteral("/data/notes.txt")};
    // Not containing "REPORT" keeps the two copies of report1 and the entry matched only through
    // its "/reports/" folder.
    QTest::newRow("not containing")
        << "PushButton19"
        << "Remove entries not containing: "
        << QStringList{QStringLiteral("/data/report1.pdf"), QStringLiteral("/reports/x.pdf"),
                       QStringLiteral("/data/report1.pdf")};
}

// Drives a command through the main window. The queued answer is what the scripted prompt returns,
// and the prompt texts are recorded so the test can check that exactly one was asked.
void TestFilenameFilters::commands() {
    QFETCH(QString, button);
    QFETCH(QString, prompt);
    QFETCH(QStringList, kept);
    ScriptedPrompts prompts;
    MainWindow window(prompts);
    window.sources().append(Entries);
    prompts.inputAnswers.enqueue(QStringLiteral("REPORT"));
    window.button(button)->click();
    QCOMPARE(prompts.inputPrompts, QStringList{prompt});
    QCOMPARE(window.sources().paths(), kept);
    // Afterwards the window must no longer be busy, and no error may have been reported.
    QVERIFY(!window.isBusy());
    QVERIFY(prompts.errorReports.isEmpty());
}

// An empty optional is a cancelled prompt, and an empty string is an accepted but empty answer.
// Both must leave the list as it was, for either command.
void TestFilenameFilters::cancelledPromptChangesNothing_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::newRow("containing, cancelled") << "PushButton18" << std::optional<QString>();
    QTest::newRow("containing, empty") << "PushButton18" << std::optional<QString>(QString());
    QTest::newRow("not containing, cancelled") << "PushButton19" << std::optional<QString>();
    QTest::newRow("not containing, empty") << "PushButton19" << std::optional<QString>(QString());
}

void TestFilenameFilters::cancelledPromptChangesNothing() {
    QFETCH(QString, button);
    QFETCH(std::optional<QString>, answer);
    ScriptedPrompts prompts;
    MainWindow window(prompts);
    window.sources().append(Entries);
    // The optional is queued as it is, so the prompt returns either no answer or the empty text.
    prompts.inputAnswers.enqueue(answer);
    window.button(button)->click();
    QCOMPARE(window.sources().paths(), Entries);
    QVERIFY(!window.isBusy());
}

QTEST_MAIN(TestFilenameFilters)
#include "tst_filenamefilters.moc"
