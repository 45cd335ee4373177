// The source list as the user edits it: the open dialog, drops, removal, clearing and
// reordering by dragging, and the canonical form of joined paths.
#include "app/ui/mainwindow.h"
#include "filelist/normalizepath.h"
#include "filelist/sourcefilelist.h"
#include "filelist/ui/sourcelistview.h"
#include "pdffixtures.h"
#include "scriptedprompts.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {
// Returns the window's source paths in list order, the form every test compares against its
// expected rows.
QStringList entries(MainWindow &window) {
    return window.sources().paths();
}

// Gives the middle of a row's first cell in viewport coordinates, which is where the mouse events
// below must be aimed because they are sent to the viewport and not to the view.
QPoint centreOf(QTableView *view, int row) {
    return view->visualRect(view->model()->index(row, 0)).center();
}

// Turns plain paths into file URLs, the form a drag from a file manager carries in its mime data.
QList<QUrl> localUrls(const QStringList &paths) {
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    return urls;
}
} // namespace

// Each test function, and each data row, gets a freshly built and shown window with its own
// scripted prompts, so no list contents, busy state or queued answer carries over from one row to
// the next.
class TestSourceList : public QObject {
    Q_OBJECT

private:
    // Answers the window's dialogs from queues the tests fill in advance (openAnswers), and
    // records the messages and error reports the window produces.
    ScriptedPrompts m_prompts;
    // Built in init and destroyed in cleanup, so each row starts from an empty list.
    std::unique_ptr<MainWindow> m_window;

    SourceListView *view() const { return m_window->sourceListView(); }
    // Clearing before appending makes the given paths the whole starting list, whatever an earlier
    // step left.
    void fill(const QStringList &paths) {
        m_window->sources().clear();
        m_window->sources().append(paths);
    }
    void select(int row) { view()->selectRow(row); }
    // Looks the button up by object name through the window and clicks it with the left mouse
    // button.
    void click(const QString &button) {
        QTest::mouseClick(m_window->button(button), Qt::LeftButton);
    }

private Q_SLOTS:
    // Wipes stored settings once before any test, so values saved by another run cannot change the
    // window's starting state.
    void initTestCase() {
        QSettings(QStringLiteral("Merrowind"), QStringLiteral("Tessaline")).clear();
    }

    // The window must be shown and exposed before viewport geometry such as visualRect and the
    // viewport's height means anything to the mouse tests.
    void init() {
        m_prompts = ScriptedPrompts();
        m_window = std::make_unique<MainWindow>(m_prompts);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Any error report the window made during the test fails it here, with all reports joined as
    // the failure text; only then is the window destroyed.
    void cleanup() {
        QVERIFY2(m_prompts.errorReports.isEmpty(), qPrintable(m_prompts.errorReports.join(u'\n')));
        m_window.reset();
    }

    // Each row gives the list before the click, what the dialog returns, and the list expected
    // afterwards.
    void addThroughDialog_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("after");
        const QString a = QStringLiteral("/docs/a.pdf");
        // An empty answer stands for a cancelled dialog and leaves the list exactly as it was.
        QTest::newRow("cancelled") << QStringList{a} << QStringList{} << QStringList{a};
        // One file is listed exactly as the dialog returned it.
        QTest::newRow("one file unchanged")
            << QStringList{} << QStringList{QStringLiteral("/docs//x.pdf")}
            << QStringList{QStringLiteral("/docs//x.pdf")};
        // With several files each is normalized: "/docs//a.pdf" becomes "/docs/a.pdf" while the
        // leading "//" of "//c.pdf" is kept, and the order is the dialog's, not sorted.
        QTest::newRow("several, in the dialog's order, canonical")
            << QStringList{}
            << QStringList{QStringLiteral("//c.pdf"), QStringLiteral("/docs//a.pdf"),
                           QStringLiteral("/b.txt")}
            << QStringList{QStringLiteral("//c.pdf"), QStringLiteral("/docs/a.pdf"),
                           QStringLiteral("/b.txt")};
        // A file already listed, or chosen twice, is listed once.
        QTest::newRow("an entry already listed is not listed again")
            << QStringList{a} << QStringList{a} << QStringList{a};
        // Duplicates are found after normalizing: "/docs//a.pdf" matches the listed "/docs/a.pdf"
        // and the second "/docs/b.pdf" matches the first, so only one new entry is appended.
        QTest::newRow("several, some listed already")
            << QStringList{a}
            << QStringList{QStringLiteral("/docs/b.pdf"), QStringLiteral("/docs//a.pdf"),
                           QStringLiteral("/docs/b.pdf")}
            << QStringList{a, QStringLiteral("/docs/b.pdf")};
    }
    // The answer is queued before the click so the dialog finds it; afterwards the queue must be
    // empty, proving the click used it, and no message may have been shown.
    void addThroughDialog() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, after);
        fill(before);
        m_prompts.openAnswers.enqueue(chosen);
        click(QStringLiteral("PushButton1"));
        QCOMPARE(entries(*m_window), after);
        QVERIFY(m_prompts.openAnswers.isEmpty());
        QVERIFY(m_prompts.messages.isEmpty());
    }

    // Adding through the dialog still works while the window is marked busy; busy is switched off
    // again before the window is torn down.
    void addingIsNotBlockedWhileBusy() {
        m_window->setBusy(true);
        m_prompts.openAnswers.enqueue({QStringLiteral("/docs/a.pdf")});
        click(QStringLiteral("PushButton1"));
        QCOMPARE(entries(*m_window), QStringList{QStringLiteral("/docs/a.pdf")});
        m_window->setBusy(false);
    }

    void dropFileList() {
        // Real files are made here because a dropped folder must be expanded to the files inside
        // it, which needs them to exist on disk.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString text = dir.filePath(QStringLiteral("notes.txt"));
        PdfFixtures::writeFile(text, "x");
        const QString folder = dir.filePath(QStringLiteral("inner"));
        // The PDF sits two levels below "inner", so the expansion has to descend through "deep" to
        // find it.
        const QString inner = folder + QStringLiteral("/deep/report.pdf");
        PdfFixtures::writeFile(inner, "x");
        // Neither existence nor extension is checked for dropped files.
        const QString missing = dir.filePath(QStringLiteral("gone//missing.pdf"));
        // One entry listed before the drop shows that dropped paths are appended after it.
        fill({QStringLiteral("/first.pdf")});

        QMimeData data;
        // The drag carries the text file, the missing path and the folder, in that order, which is
        // also the order expected in the list.
        data.setUrls(localUrls({text, missing, folder}));
        const QPoint position = view()->viewport()->rect().center();
        // Copy, move and link are all offered, so the view's own choice of action can be checked.
        QDragEnterEvent enter(position, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                              Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        // Dropped files are listed, never moved away from where they are.
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        // The move over the viewport must be accepted too, as during a real drag.
        QDragMoveEvent move(position, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &move);
        QVERIFY(move.isAccepted());

        // The drop also offers move, yet the view must still settle on copy.
        QDropEvent drop(QPointF(position), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        // The missing path is compared in the form QUrl gives back, which is what the view
        // receives, and the folder is replaced by the one PDF found inside it.
        QCOMPARE(entries(*m_window),
                 (QStringList{QStringLiteral("/first.pdf"), text,
                              QUrl::fromLocalFile(missing).toLocalFile(), inner}));
    }

    // Drags carrying no local file URL: plain text that merely looks like a path, and a remote web
    // address.
    void rejectOtherDrags_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain text") << QStringLiteral("/docs/a.pdf") << QString();
        QTest::newRow("web address") << QString() << QStringLiteral("https://example.com/a.pdf");
    }
    // Only the field a row fills is set, so each drag carries either text or a URL, never both.
    void rejectOtherDrags() {
        QFETCH(QString, text);
        QFETCH(QString, url);
        QMimeData data;
        if (!text.isEmpty())
            data.setText(text);
        if (!url.isEmpty())
            data.setUrls({QUrl(url)});
        const QPoint position = view()->viewport()->rect().center();
        QDragEnterEvent enter(position, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::IgnoreAction);
        // The drop is sent even though the enter was refused, so the view must refuse the drop on
        // its own as well.
        QDropEvent drop(QPointF(position), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &drop);
        QVERIFY(!drop.isAccepted());
        // Nothing may have been added by either event.
        QVERIFY(entries(*m_window).isEmpty());
    }

    // Rows cover both removal gestures, each with and without busy, Delete with nothing selected,
    // and a key that does not remove.
    void removeOne_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("selected"); // 0-based, -1 for none
        QTest::addColumn<QStringList>("after");
        const QStringList abc{QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf"),
                              QStringLiteral("/c.pdf")};
        const QStringList ac{abc.at(0), abc.at(2)};
        // Removing row 1 of three leaves the first and third entries.
        QTest::newRow("double-click") << "double-click" << false << 1 << ac;
        QTest::newRow("Delete") << "Delete" << false << 1 << ac;
        // While busy, neither gesture removes anything.
        QTest::newRow("double-click while busy") << "double-click" << true << 1 << abc;
        QTest::newRow("Delete while busy") << "Delete" << true << 1 << abc;
        QTest::newRow("Delete, nothing selected") << "Delete" << false << -1 << abc;
        QTest::newRow("other key") << "Backspace" << false << 1 << abc;
    }
    void removeOne() {
        QFETCH(QString, how);
        QFETCH(bool, busy);
        QFETCH(int, selected);
        QFETCH(QStringList, after);
        fill({QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf"), QStringLiteral("/c.pdf")});
        m_window->setBusy(busy);
        if (how == QLatin1String("double-click")) {
            // Every double-click row names a real row, so the centre is always computed for a
            // valid index.
            QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, centreOf(view(), selected));
        } else {
            // Delete acts on the selection, so the selection is set explicitly; clearSelection
            // covers the row with nothing selected.
            if (selected >= 0)
                select(selected);
            else
                view()->clearSelection();
            // Any gesture other than "Delete" is sent as Backspace.
            QTest::keyClick(view(),
                            how == QLatin1String("Delete") ? Qt::Key_Delete : Qt::Key_Backspace);
        }
        QCOMPARE(entries(*m_window), after);
        m_window->setBusy(false);
    }

    void deleteOnEmptyList() {
        // With an empty list, Delete must change nothing and raise no error report, which cleanup
        // checks.
        view()->setFocus();
        QTest::keyClick(view(), Qt::Key_Delete);
        QVERIFY(entries(*m_window).isEmpty());
    }

    void clearList() {
        const QStringList paths{QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf")};
        // PushButton14 does nothing while busy, empties the list once busy ends, and a further
        // click on an empty list is harmless.
        fill(paths);
        m_window->setBusy(true);
        click(QStringLiteral("PushButton14"));
        QCOMPARE(entries(*m_window), paths);
        m_window->setBusy(false);
        click(QStringLiteral("PushButton14"));
        QVERIFY(entries(*m_window).isEmpty());
        click(QStringLiteral("PushButton14"));
        QVERIFY(entries(*m_window).isEmpty());
    }

    // from is the pressed row, over lists the rows the mouse passes in order, after is the
    // expected list, and selected is the 0-based row that ends selected.
    void reorderByDragging_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("from");
        QTest::addColumn<QList<int>>("over");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("selected");
        const QString a = QStringLiteral("/a.pdf"), b = QStringLiteral("/b.pdf"),
                      c = QStringLiteral("/c.pdf"), d = QStringLiteral("/d.pdf");
        // Worked: pressing a in a,b,c,d and passing over row 1 swaps it with b (b,a,c,d), then row
        // 2 swaps it with c (b,c,a,d), leaving a at row 2.
        QTest::newRow("first over the third")
            << QStringList{a, b, c, d} << 0 << QList<int>{1, 2} << QStringList{b, c, a, d} << 2;
        // c from row 2 passes row 1 (a,c,b), then row 0 (c,a,b), ending selected at the top.
        QTest::newRow("last up to the top")
            << QStringList{a, b, c} << 2 << QList<int>{1, 0} << QStringList{c, a, b} << 0;
        // Passing rows 1, 2 and 1 gives b,a,c then b,c,a then b,a,c again, so a ends at row 1.
        QTest::newRow("there and back")
            << QStringList{a, b, c} << 0 << QList<int>{1, 2, 1} << QStringList{b, a, c} << 1;
        // Equal texts are never swapped.
        QTest::newRow("over a duplicate")
            << QStringList{a, a, b} << 0 << QList<int>{1} << QStringList{a, a, b} << 0;
    }
    void reorderByDragging() {
        QFETCH(QStringList, before);
        QFETCH(int, from);
        QFETCH(QList<int>, over);
        QFETCH(QStringList, after);
        QFETCH(int, selected);
        fill(before);
        QWidget *viewport = view()->viewport();
        // The press alone puts the view into its dragging state.
        QTest::mousePress(viewport, Qt::LeftButton, {}, centreOf(view(), from));
        QVERIFY(view()->isDragging());
        for (int row : std::as_const(over))
            QTest::mouseMove(viewport, centreOf(view(), row));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, centreOf(view(), over.last()));
        QVERIFY(!view()->isDragging());
        QCOMPARE(entries(*m_window), after);
        // selectedPosition counts from 1, hence the shift by one.
        QCOMPARE(view()->selectedPosition(), selected + 1);
        // A move without the button held changes nothing.
        QTest::mouseMove(viewport, centreOf(view(), 0));
        QCOMPARE(entries(*m_window), after);
    }

    // Dragging near the list's bottom edge brings the next entries into view, wherever the
    // window stands on the screen.
    void reorderScrollsAtTheEdges() {
        QStringList paths;
        // 200 entries are enough to make the list scroll, and the zero-padded names keep them
        // distinct, since equal texts are never swapped.
        for (int i = 0; i < 200; ++i)
            paths << QStringLiteral("/docs/%1.pdf").arg(i, 3, 10, QLatin1Char('0'));
        fill(paths);
        QScrollBar *bar = view()->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        QWidget *viewport = view()->viewport();
        // The drag starts from row 0, the top of the list.
        QTest::mousePress(viewport, Qt::LeftButton, {}, centreOf(view(), 0));
        // Walk the entry down to the bottom edge, then keep nudging it there.
        const int bottom = viewport->height() - 2;
        // Each step first checks that a row lies under the bottom edge and stops when none does;
        // the y alternates between bottom and bottom minus one so successive moves differ, and 60
        // steps bound the walk.
        for (int step = 0; step < 60; ++step) {
            const QModelIndex under = view()->indexAt(QPoint(10, bottom));
            if (!under.isValid())
                break;
            QTest::mouseMove(viewport, QPoint(10, bottom - (step % 2)));
        }
        QVERIFY(bar->value() > 0);
        // The dragged entry has moved below row 0, and entry() counts from 1 like
        // selectedPosition, so the first path is found at row + 1.
        const int row = view()->selectedPosition() - 1;
        QVERIFY(row > 0);
        QCOMPARE(m_window->sources().entry(row + 1), paths.first());
        // ... and back up at the top edge.
        const int low = bar->value();
        // Moves near the top edge until the list is scrolled back to the top or 200 steps pass;
        // the test needs only that the scroll value falls below where it stood.
        for (int step = 0; step < 200 && bar->value() > 0; ++step)
            QTest::mouseMove(viewport, QPoint(10, 2 + (step % 2)));
        QVERIFY(bar->value() < low);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(10, 2));
        // After release no entry has been added or lost by the scrolling drag.
        QCOMPARE(entries(*m_window).size(), paths.size());
    }

    // A single leading slash, as on an absolute path, stays as it is; a leading run of two or more
    // becomes exactly two, and a doubled slash inside a path becomes one.
    void normalize_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("canonical already") << "C:/x/y.pdf"
                                           << "C:/x/y.pdf";
        QTest::newRow("doubled inside") << "C:/x//y.pdf"
                                        << "C:/x/y.pdf";
        QTest::newRow("root joined") << "C://a.pdf"
                                     << "C:/a.pdf";
        QTest::newRow("three become two") << "/x///y.pdf"
                                          << "/x//y.pdf";
        QTest::newRow("four become two") << "/x////y.pdf"
                                         << "/x//y.pdf";
        // The leading run of three becomes the share prefix "//", and the doubled slash after "s"
        // becomes one.
        QTest::newRow("share prefix") << "///srv/s//y.pdf"
                                      << "//srv/s/y.pdf";
        // A single leading "/" is the root, kept as it is.
        QTest::newRow("absolute path") << "/home/u/y.pdf"
                                       << "/home/u/y.pdf";
        QTest::newRow("absolute path, doubled inside") << "/home//u/y.pdf"
                                                       << "/home/u/y.pdf";
        QTest::newRow("share kept") << "//srv//y.pdf"
                                    << "//srv/y.pdf";
        // Five leading slashes also become two, and the inner double after "srv" becomes one.
        QTest::newRow("long leading run") << "/////srv//y.pdf"
                                          << "//srv/y.pdf";
        // Only forward slashes are touched; doubled backslashes are kept.
        QTest::newRow("backslashes untouched") << "a\\\\b.pdf"
                                               << "a\\\\b.pdf";
        QTest::newRow("empty") << ""
                               << "";
    }
    // normalizePath is tested on its own, without the window or its list.
    void normalize() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(normalizePath(path), expected);
    }
};

// QTEST_MAIN creates the QApplication the widget tests need and runs every private slot of the
// class in turn.
QTEST_MAIN(TestSourceList)
#include "tst_sourcelist.moc"
