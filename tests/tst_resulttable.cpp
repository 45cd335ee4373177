// The result table's duplicate index stays true to its rows through appends, removals and clears;
// the table and the source list behave as item models should.
#include "filelist/sourcefilelist.h"
#include "results/resulttable.h"

#include <QAbstractItemModelTester>
#include <QtTest>

class TestResultTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Checks that containsText and containsPair agree with the rows after each append, removal and
    // clear.
    void indexFollowsTheRows() {
        ResultTable table;
        QVERIFY(!table.containsText(QStringLiteral("a")));
        table.appendRow(QStringLiteral("a"));
        table.appendRow(QStringLiteral("/x.pdf"), QStringLiteral("b"));
        table.appendRow(QStringLiteral("a"));
        QVERIFY(table.containsText(QStringLiteral("a")));
        // The lookup is case-sensitive.
        QVERIFY(!table.containsText(QStringLiteral("A")));
        // A two-value row counts for containsText by its first value, the path.
        QVERIFY(table.containsText(QStringLiteral("/x.pdf")));
        QVERIFY(table.containsPair(QStringLiteral("/x.pdf"), QStringLiteral("b")));
        // A one-value row is found as a pair with an empty second value.
        QVERIFY(table.containsPair(QStringLiteral("a"), QString()));
        QVERIFY(!table.containsPair(QStringLiteral("/y.pdf"), QStringLiteral("b")));

        // One of two equal rows goes: the other still counts.
        table.removeRowAt(0);
        QVERIFY(table.containsText(QStringLiteral("a")));
        table.removeRowAt(1);
        QVERIFY(!table.containsText(QStringLiteral("a")));
        QVERIFY(table.containsPair(QStringLiteral("/x.pdf"), QStringLiteral("b")));
        table.appendRow(QStringLiteral("c"));
        QVERIFY(table.containsText(QStringLiteral("c")));
        QVERIFY(table.containsPair(QStringLiteral("c"), QString()));

        // clear empties the index too, and appending afterwards indexes again.
        table.clear();
        QCOMPARE(table.count(), 0);
        QVERIFY(!table.containsText(QStringLiteral("c")));
        QVERIFY(!table.containsPair(QStringLiteral("/x.pdf"), QStringLiteral("b")));
        table.appendRow(QStringLiteral("c"));
        QVERIFY(table.containsText(QStringLiteral("c")));
    }

    void layoutsKeepTheRows() {
        ResultTable table;
        // The default layout has one "Results" column of 6700 twips. Once OneColumn is set, the
        // column is 7000 twips.
        QCOMPARE(table.column(0).title, QStringLiteral("Results"));
        QCOMPARE(table.column(0).widthTwips, 6700);
        table.setLayout(ResultTable::Layout::TwoColumns);
        table.appendRow(QStringLiteral("/a.pdf"), QStringLiteral("line"));
        table.setLayout(ResultTable::Layout::OneColumn);
        QCOMPARE(table.column(0).widthTwips, 7000);
        table.appendRow(QStringLiteral("alone"));
        table.setLayout(ResultTable::Layout::TwoColumns);
        QCOMPARE(table.count(), 2);
        // The row added in one-column layout shows an empty second cell. The two-value row kept
        // "line" through the switch to one column and back.
        QCOMPARE(table.data(table.index(1, 1), Qt::DisplayRole).toString(), QString());
        QCOMPARE(table.data(table.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("line"));
        QCOMPARE(table.column(0).widthTwips, 3000);
        QCOMPARE(table.column(1).widthTwips, 4400);
    }

    void modelsKeepTheModelContract() {
        ResultTable table;
        // The tester checks the model's signals and answers after each change below. The calls
        // include empty appends, a removal and a clear, with layout switches between them.
        QAbstractItemModelTester tableTester(
            &table, QAbstractItemModelTester::FailureReportingMode::QtTest);
        table.appendRow(QStringLiteral("a"));
        table.setLayout(ResultTable::Layout::TwoColumns);
        table.appendRows({{QStringLiteral("/x.pdf"), QStringLiteral("b")},
                          {QStringLiteral("/y.pdf"), QStringLiteral("c")}});
        table.removeRowAt(1);
        table.setLayout(ResultTable::Layout::OneColumn);
        table.appendRows({});
        table.clear();
        table.appendRow(QStringLiteral("d"));
        QCOMPARE(table.rowCount(), 1);

        SourceFileList sources;
        QAbstractItemModelTester sourcesTester(
            &sources, QAbstractItemModelTester::FailureReportingMode::QtTest);
        sources.append(QStringList{QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf"),
                                   QStringLiteral("/c.pdf")});
        sources.append(QStringLiteral("/d.pdf"));
        sources.swap(1, 4);
        sources.removeAt(2);
        sources.append(QStringList{});
        sources.clear();
        sources.append(QStringLiteral("/e.pdf"));
        QCOMPARE(sources.rowCount(), 1);
    }
};

QTEST_MAIN(TestResultTable)
#include "tst_resulttable.moc"
