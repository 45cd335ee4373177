// The main window as it starts, restarts and closes: its controls, the application title, the
// stored inputs, the pointer conventions, the results table's removals, and the real program
// cleaning up after a termination signal.
#include "app/ui/mainwindow.h"
#include "app/ui/qtprompts.h"
#include "base/applicationtitle.h"
#include "conversion/conversionrequest.h"
#include "conversion/converterchoice.h"
#include "conversion/textcache.h"
#include "engine/failuretext.h"
#include "engine/progressmodel.h"
#include "filelist/sourcefilelist.h"
#include "help/helptexts.h"
#include "pdffixtures.h"
#include "results/resulttable.h"
#include "scriptedprompts.h"
#include "widgetlookup.h"
#include "windowwait.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QImageWriter>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <memory>

using namespace PdfFixtures;

namespace {
// Drives a real MainWindow through ScriptedPrompts, which record messages and password prompts and
// hand out queued answers. Where the real dialogs matter, it uses QtPrompts. init() wipes the
// stored settings and resets the prompts before each test, and cleanup() fails a test if any error
// report was logged, so each test begins at a first start. Restart tests open windows one after
// another in nested blocks, so each is destroyed before the next reads the settings. Dialog tests
// arm a zero-delay timer before the blocking call, so the timer's lambda runs inside the dialog's
// own event loop, records what it sees and closes the box.
QSettings storedSettings() {
    return QSettings(QStringLiteral("Merrowind"), QStringLiteral("Tessaline"));
}

// Reads a key under the group prefix the window writes to. An invalid QVariant means the key was
// never written, which the first-start test relies on.
QVariant stored(const QString &key) {
    return storedSettings().value(QStringLiteral("Tessaline/") + key);
}

// The private converter folders in a temporary folder.
QStringList converterFolders(const QString &temp) {
    // Only directories whose names match the pattern count. Plain files and other folders in the
    // temporary folder are ignored.
    return QDir(temp).entryList({QStringLiteral("tessaline-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// Delivers a synthetic enter event straight to the widget, one pixel in from its corner, so hover
// cursors can be checked offscreen without moving a real pointer.
void enter(QWidget *widget) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(widget, &event);
}

// On the box itself: a wide check box takes clicks on its box and caption only.
void clickBox(QCheckBox *box) {
    // x = 6 at half the height lands on the indicator, whatever the box's width.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// A move with no button held, sent straight to the widget so its hover handling runs without a
// real pointer.
void moveOver(QWidget *widget, const QPoint &position) {
    QMouseEvent event(QEvent::MouseMove, QPointF(position), widget->mapToGlobal(QPointF(position)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private:
    // Every window that start() makes shares this object by reference, so queued answers and
    // recorded messages carry across the windows of one test.
    ScriptedPrompts m_prompts;

    // Returns null when the window is not exposed in time. Every caller checks with
    // QVERIFY(window) before using it.
    std::unique_ptr<MainWindow> start() {
        auto window = std::make_unique<MainWindow>(m_prompts);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return window;
    }

private Q_SLOTS:
    // Clearing the settings makes every test see a first start, and a fresh ScriptedPrompts drops
    // the answers and records left by the previous test.
    void init() {
        storedSettings().clear();
        m_prompts = ScriptedPrompts();
    }
    void cleanup() {
        // Any error the window reported through the prompts fails the test that caused it, and the
        // message lists every report.
        QVERIFY2(m_prompts.errorReports.isEmpty(), qPrintable(m_prompts.errorReports.join(u'\n')));
    }

    // Every key the window answers to is in the README's table of keys (which the install test
    // holds equal to the manual page's).
    void everyShortcutIsDocumented() {
        QFile readme(QStringLiteral(TESSALINE_SOURCE_DIR "/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        // Takes the text after the "## Keys" heading up to the next second-level heading. For
        // "a\n## Keys\n|x|\n## Next", that is "|x|".
        const QString keysSection = QString::fromUtf8(readme.readAll())
                                        .section(QStringLiteral("\n## Keys\n"), 1)
                                        .section(QStringLiteral("\n## "), 0, 0);
        QStringList documented;
        // Each table row's first cell may list several keys separated by ", ", so "| X, Y | … |"
        // adds X and Y. The header and separator rows add harmless entries.
        for (const QString &line : keysSection.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1Char('|')))
                documented
                    << line.section(QLatin1Char('|'), 1, 1).trimmed().split(QStringLiteral(", "));
        }
        auto window = start();
        QVERIFY(window);
        const QList<QShortcut *> shortcuts = window->findChildren<QShortcut *>();
        // Requiring more than 20 shortcuts stops the check from passing vacuously if the lookup
        // finds none.
        QVERIFY(shortcuts.size() > 20);
        for (const QShortcut *shortcut : shortcuts) {
            // A standard key this platform binds to nothing (Quit, offscreen) is not offered.
            if (shortcut->key().isEmpty())
                continue;
            // PortableText spells keys the same way on every platform, which is how the README
            // writes them.
            QString key = shortcut->key().toString(QKeySequence::PortableText);
            // The documents spell out the key's name.
            key.replace(QStringLiteral("Del"), QStringLiteral("Delete"));
            QVERIFY2(documented.contains(key), qPrintable(key));
        }
    }

    void startsReady() {
        auto window = start();
        QVERIFY(window);
        // A start from cleared settings: plain title, an icon, not closing, not busy and no
        // message shown.
        QCOMPARE(window->windowTitle(), QStringLiteral("Tessaline"));
        QVERIFY(!window->windowIcon().isNull());
        QCOMPARE(applicationTitle(), QStringLiteral("Tessaline"));
        QVERIFY(!window->isClosing());
        QVERIFY(!window->isBusy());
        QVERIFY(m_prompts.messages.isEmpty());

        // The three lists with their columns and widths.
        const struct {
            QTableView *view;
            QString title;
            int twips;
        } lists[] = {
            {window->sourceView(), QStringLiteral("PDF File(s)"), 6700},
            {window->resultView(), QStringLiteral("Results"), 6700},
            {child<QTableView>(*window, ObjectNames::PreviewList),
             QStringLiteral("Click on file above - This is how your file appears to this software"),
             7700},
        };
        for (const auto &list : lists) {
            QCOMPARE(list.view->model()->columnCount(), 1);
            QCOMPARE(list.view->model()->headerData(0, Qt::Horizontal).toString(), list.title);
            // The one column stretches over the list, never narrower than its set width.
            QVERIFY(list.view->horizontalHeader()->stretchLastSection());
            // The stretched column may be narrower than the set width only when the viewport
            // itself is narrower, hence the smaller of the two.
            QVERIFY(list.view->columnWidth(0) >= std::min(pixelsForTwips(list.twips, window.get()),
                                                          list.view->viewport()->width()));
            QCOMPARE(list.view->model()->rowCount(), 0);
        }
        QCOMPARE(window->sourceView()->objectName(), QStringLiteral("ListView1"));
        QCOMPARE(window->resultView()->objectName(), QStringLiteral("ListView2"));
        QVERIFY(window->sourceView()->toolTip().startsWith(
            QStringLiteral("Drag and drop files here.")));
        QCOMPARE(window->resultView()->toolTip(),
                 QStringLiteral("Double-click item to remove it. Move | line to right and out of "
                                "window to reveal full names."));

        // Each push button is found by object name and must be visible with exactly this caption.
        // A missing one fails with its name.
        const QList<std::pair<const char *, const char *>> buttons{
            {"PushButton1", "Add PDF Files"},
            {"PushButton5", "Add All PDF Files In Folder"},
            {"PushButton14", "Clear List"},
            {"PushButton20", "Load Sample/Example Files"},
            {"PushButton18", "Remove Filenames Containing X"},
            {"PushButton19", "Remove Filenames Not Contain. X"},
            {"PushButton13", "Extract All Lines"},
            {"PushButton2", "Extract All Lines Containing This Text:"},
            {"PushButton8", "Extract All Lines Not Contain. This Text:"},
            {"PushButton7", "Extract Lines By Number:"},
            {"PushButton4", "Extract Between X and Y (Repeatedly)"},
            {"PushButton15", "Extract Lines Containing These Text Sets"},
            {"PushButton16", "Help"},
            {"PushButton10", "Help >"},
            {"PushButton11", "Help >"},
            {"PushButton17", "Help >"},
            {"PushButton6", "Save Results As Text File"},
            {"PushButton12", "Save As Comma Delim. Text File"},
            {"PushButton9", "Clear List"},
            {"PushButton3", "Copy Results To Clipboard"},
        };
        for (const auto &[name, caption] : buttons) {
            QPushButton *button = window->button(QString::fromLatin1(name));
            QVERIFY2(button, name);
            QCOMPARE(button->text(), QString::fromLatin1(caption));
            QVERIFY2(button->isVisible(), name);
        }
        QCOMPARE(window->findChild<QGroupBox *>(QStringLiteral("Frame1"))->title(),
                 QStringLiteral("Option"));
        QCOMPARE(window->findChild<QGroupBox *>(QStringLiteral("Frame2"))->title(),
                 QStringLiteral("Results Option"));
        QCOMPARE(child<QCheckBox>(*window, ObjectNames::SourceColumnBox)->text(),
                 QStringLiteral("Show source filename next to extracted text"));
        QCOMPARE(child<QCheckBox>(*window, ObjectNames::PasswordPromptBox)->text(),
                 QStringLiteral("Prompt for password because PDF files are password protected"));
        QCOMPARE(child<QCheckBox>(*window, ObjectNames::KeepDuplicatesBox)->text(),
                 QStringLiteral("Keep duplicate results"));
        // The three text fields, both progress bars and all three lists must be visible at start.
        for (QWidget *widget : std::initializer_list<QWidget *>{
                 child<QLineEdit>(*window, ObjectNames::ContainingText),
                 child<QLineEdit>(*window, ObjectNames::NotContainingText),
                 child<QLineEdit>(*window, ObjectNames::LineNumbersText),
                 child<QProgressBar>(*window, ObjectNames::ProgressBar),
                 child<QProgressBar>(*window, ObjectNames::SecondProgressBar), window->sourceView(),
                 window->resultView(), child<QTableView>(*window, ObjectNames::PreviewList)})
            QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));

        // The converter is found and the private folder made before the user sees the window.
        QVERIFY(window->converterPaths().hasFolder());
        // The converter path must name an executable file, not merely something that exists.
        QFileInfo converter(window->converterPaths().converterPath());
        QVERIFY(converter.isFile());
        QVERIFY(converter.isExecutable());
    }

    void applicationTitleRule_data() {
        QTest::addColumn<QString>("longName");
        QTest::addColumn<QString>("title");
        // The rows pin the title rule by example. 52 characters drop to 43 and then to 37, 48 drop
        // to 40 and stop, 19 still lose the last word, and a name with no space stays whole.
        QTest::newRow("52 characters, cut twice")
            << "Tessaline Extract Lines From Many PDF Files Complete"
            << "Tessaline Extract Lines From Many PDF";
        QTest::newRow("40 after the first cut")
            << "Tessaline Pulls Text Lines From PDF File Edition"
            << "Tessaline Pulls Text Lines From PDF File";
        QTest::newRow("short name loses its last word") << "Tessaline PDF Lines"
                                                        << "Tessaline PDF";
        QTest::newRow("no space") << "Tessaline"
                                  << "Tessaline";
    }
    void applicationTitleRule() {
        QFETCH(QString, longName);
        QFETCH(QString, title);
        QCOMPARE(applicationTitleFor(longName), title);
    }

    void firstStartShowsDefaults() {
        auto window = start();
        QVERIFY(window);
        // After init() the fields are empty and the boxes unticked.
        QVERIFY(child<QLineEdit>(*window, ObjectNames::ContainingText)->text().isEmpty());
        QVERIFY(child<QLineEdit>(*window, ObjectNames::NotContainingText)->text().isEmpty());
        QVERIFY(child<QLineEdit>(*window, ObjectNames::LineNumbersText)->text().isEmpty());
        QVERIFY(!child<QCheckBox>(*window, ObjectNames::SourceColumnBox)->isChecked());
        QVERIFY(!child<QCheckBox>(*window, ObjectNames::PasswordPromptBox)->isChecked());
        QVERIFY(!child<QCheckBox>(*window, ObjectNames::KeepDuplicatesBox)->isChecked());
        // Restoring the defaults changed nothing, so nothing was written.
        for (const char *key : {"Text1", "Text2", "Text5", "Check15", "Check1", "Check2"})
            QVERIFY2(!stored(QString::fromLatin1(key)).isValid(), key);
    }

    void restartRestoresInputs() {
        // Spaces at both ends, commas, quotes and @ are typed, so storage has to keep the text
        // exactly.
        const QString text1 = QStringLiteral("  needle, with commas  ");
        const QString text2 = QStringLiteral(" \"quoted\" @at ");
        const QString text5 = QStringLiteral("1, 3-5 ");
        {
            // Each window lives only for its block and is destroyed at the closing brace, so the
            // next start() sees only what was stored.
            auto window = start();
            QVERIFY(window);
            QTest::keyClicks(child<QLineEdit>(*window, ObjectNames::ContainingText), text1);
            QTest::keyClicks(child<QLineEdit>(*window, ObjectNames::NotContainingText), text2);
            QTest::keyClicks(child<QLineEdit>(*window, ObjectNames::LineNumbersText), text5);
            // Every keystroke is stored at once.
            QCOMPARE(stored(QStringLiteral("Text1")).toString(), text1);
            clickBox(child<QCheckBox>(*window, ObjectNames::SourceColumnBox));
            clickBox(child<QCheckBox>(*window, ObjectNames::PasswordPromptBox));
            clickBox(child<QCheckBox>(*window, ObjectNames::KeepDuplicatesBox));
            QVERIFY(child<QCheckBox>(*window, ObjectNames::KeepDuplicatesBox)->isChecked());
            // A tick is stored as the text "1". The later checks show that Check15 belongs to the
            // source column box and Check1 to the password prompt box.
            QCOMPARE(stored(QStringLiteral("Check15")).toString(), QStringLiteral("1"));
            QCOMPARE(stored(QStringLiteral("Check1")).toString(), QStringLiteral("1"));
            // The duplicates box is ticked in the window yet never stored, so the next start shows
            // it unticked.
            QVERIFY(!stored(QStringLiteral("Check2")).isValid());
            window->close();
        }
        {
            auto window = start();
            QVERIFY(window);
            QCOMPARE(child<QLineEdit>(*window, ObjectNames::ContainingText)->text(), text1);
            QCOMPARE(child<QLineEdit>(*window, ObjectNames::NotContainingText)->text(), text2);
            QCOMPARE(child<QLineEdit>(*window, ObjectNames::LineNumbersText)->text(), text5);
            QVERIFY(child<QCheckBox>(*window, ObjectNames::SourceColumnBox)->isChecked());
            QVERIFY(child<QCheckBox>(*window, ObjectNames::PasswordPromptBox)->isChecked());
            QVERIFY(!child<QCheckBox>(*window, ObjectNames::KeepDuplicatesBox)->isChecked());
            QCOMPARE(stored(QStringLiteral("Text2")).toString(), text2);
            QCOMPARE(stored(QStringLiteral("Text5")).toString(), text5);

            // Unticking and emptying are stored too.
            clickBox(child<QCheckBox>(*window, ObjectNames::SourceColumnBox));
            QCOMPARE(stored(QStringLiteral("Check15")).toString(), QStringLiteral("0"));
            // Clearing the field stores the empty text rather than removing the key.
            child<QLineEdit>(*window, ObjectNames::LineNumbersText)->clear();
            QCOMPARE(stored(QStringLiteral("Text5")).toString(), QString());
        }
        {
            // The third start shows that the untick and the emptied field stuck, while the
            // password box stays ticked.
            auto window = start();
            QVERIFY(window);
            QVERIFY(!child<QCheckBox>(*window, ObjectNames::SourceColumnBox)->isChecked());
            QVERIFY(child<QCheckBox>(*window, ObjectNames::PasswordPromptBox)->isChecked());
            QVERIFY(child<QLineEdit>(*window, ObjectNames::LineNumbersText)->text().isEmpty());
        }
    }

    // A box counts as ticked only for the stored number 1.
    void storedNumbersOtherThanOne() {
        // Written before the window exists, so it reads these values while starting.
        storedSettings().setValue(QStringLiteral("Tessaline/Check15"), QStringLiteral("2"));
        storedSettings().setValue(QStringLiteral("Tessaline/Check1"), QStringLiteral("x"));
        auto window = start();
        QVERIFY(window);
        QVERIFY(!child<QCheckBox>(*window, ObjectNames::SourceColumnBox)->isChecked());
        QVERIFY(!child<QCheckBox>(*window, ObjectNames::PasswordPromptBox)->isChecked());
    }

    void closingCleansUpAndSavesNothing() {
        auto window = start();
        QVERIFY(window);
        const QString folder = window->converterPaths().folder();
        QVERIFY(QFileInfo(folder).isDir());
        child<QLineEdit>(*window, ObjectNames::ContainingText)->setText(QStringLiteral("typed"));
        // Another copy of the program wrote later; this window must not write over it at exit.
        storedSettings().setValue(QStringLiteral("Tessaline/Text1"), QStringLiteral("other"));
        QSignalSpy closed(window.get(), &MainWindow::closed);
        // close() succeeds at once: the window is marked closing, emits closed exactly once, and
        // has deleted its private folder before it is destroyed.
        QVERIFY(window->close());
        QVERIFY(window->isClosing());
        QCOMPARE(closed.count(), 1);
        QVERIFY(!QFileInfo::exists(folder));
        window.reset();
        // The value written from outside survives the window's destruction, so nothing written at
        // exit put "typed" back.
        QCOMPARE(stored(QStringLiteral("Text1")).toString(), QStringLiteral("other"));
    }

    void pointerConventions_data() {
        QTest::addColumn<bool>("handFile");
        QTest::newRow("without HAND-M.CUR") << false;
        QTest::newRow("with HAND-M.CUR") << true;
    }
    void pointerConventions() {
        QFETCH(bool, handFile);
        // HAND-M.CUR is looked for beside the executable. It is removed first so that a leftover
        // file cannot decide the case.
        const QString handPath =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("HAND-M.CUR"));
        QFile::remove(handPath);
        if (handFile) {
            // Without an ico writer the cursor file cannot be made, so that row is skipped rather
            // than failed.
            if (!QImageWriter::supportedImageFormats().contains("ico"))
                QSKIP("Qt cannot write .ico files here");
            // A plain 32x32 filled image is enough for the window to load a bitmap cursor.
            QImage hand(32, 32, QImage::Format_ARGB32);
            hand.fill(Qt::darkBlue);
            QImageWriter writer(handPath, "ico");
            QVERIFY2(writer.write(hand), qPrintable(writer.errorString()));
        }
        auto window = start();
        // Removed right after start, once the window has read it, so later tests start without it.
        QFile::remove(handPath);
        QVERIFY(window);
        QCOMPARE(window->handCursor().has_value(), handFile);
        // The shape expected over a button: the loaded bitmap when the file exists, and the plain
        // arrow otherwise.
        const Qt::CursorShape hand = handFile ? Qt::BitmapCursor : Qt::ArrowCursor;

        QPushButton *button = window->button(QStringLiteral("PushButton9"));
        enter(button);
        QCOMPARE(window->cursor().shape(), hand);
        // Moving over the results viewport or the frame brings the arrow back after a button set
        // the hand.
        moveOver(window->resultView()->viewport(), QPoint(5, 5));
        QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
        enter(window->button(QStringLiteral("PushButton13")));
        QCOMPARE(window->cursor().shape(), hand);
        auto *frame = window->findChild<QWidget *>(QStringLiteral("Frame2"));
        moveOver(frame, QPoint(2, 2));
        QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);

        // The hourglass stays wherever the pointer goes.
        window->setBusy(true);
        enter(button);
        QVERIFY(window->isBusy());
        moveOver(window->sourceView()->viewport(), QPoint(5, 5));
        moveOver(frame, QPoint(2, 2));
        QVERIFY(window->isBusy());
        // Ending the busy state leaves the arrow, although the pointer last moved over the frame.
        window->setBusy(false);
        QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
    }

    void resultRemovals() {
        auto window = start();
        QVERIFY(window);
        ResultTable &results = window->results();
        QTableView *view = window->resultView();
        QPushButton *clear = window->button(QStringLiteral("PushButton9"));

        // Clearing an empty table changes nothing.
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(results.count(), 0);
        QCOMPARE(results.columnCount(), 1);

        // Three rows in two columns. The double-click below aims at the second column.
        results.setLayout(ResultTable::Layout::TwoColumns);
        results.appendRow(QStringLiteral("/a.pdf"), QStringLiteral("one"));
        results.appendRow(QStringLiteral("/a.pdf"), QStringLiteral("two"));
        results.appendRow(QStringLiteral("/b.pdf"), QStringLiteral("three"));
        // A set width on the first column, read back after clearing to show that clearing keeps
        // the layout.
        view->setColumnWidth(0, 123);

        // Double-clicks the centre of the given row's second cell.
        const auto doubleClickRow = [view](int row) {
            const QRect cell = view->visualRect(view->model()->index(row, 1));
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        };
        window->setBusy(true);
        // While busy, a double-click removes nothing.
        doubleClickRow(1);
        QCOMPARE(results.count(), 3);
        window->setBusy(false);
        // Once idle, the same double-click removes row 1, and the rows below move up, so row 1
        // becomes "three".
        doubleClickRow(1);
        QCOMPARE(results.count(), 2);
        QCOMPARE(results.row(1).second, QStringLiteral("three"));
        // Only the removed path and text pair is gone. The other row from the same file stays.
        QVERIFY(!results.containsPair(QStringLiteral("/a.pdf"), QStringLiteral("two")));
        QVERIFY(results.containsPair(QStringLiteral("/a.pdf"), QStringLiteral("one")));

        // Clearing is not held back by the hourglass, and keeps the columns as they stand.
        window->setBusy(true);
        QTest::mouseClick(clear, Qt::LeftButton);
        window->setBusy(false);
        QCOMPARE(results.count(), 0);
        QVERIFY(!results.containsText(QStringLiteral("/a.pdf")));
        QCOMPARE(results.columnCount(), 2);
        QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Source Filename"));
        QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Extraction Results"));
        QCOMPARE(view->columnWidth(0), 123);

        // A double-click on an empty table does nothing.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(results.count(), 0);
    }

    void sizesFitSmallScreensAndAreKept() {
        // The window fits 1280x720, and 1600x1000 at twice the scale.
        QSize kept;
        {
            auto window = start();
            QVERIFY(window);
            // The least size is the larger of the layout's hint and any set minimum, and it must
            // stay within 800x500.
            const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
            QVERIFY2(least.width() <= 800 && least.height() <= 500,
                     qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
            // A size that fits the screen comes back as it was.
            const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
            // 900x640, clipped to the available area less 8 pixels across and 40 down, so even a
            // small screen takes the size unchanged.
            kept = QSize(std::min(900, area.width() - 8), std::min(640, area.height() - 40));
            window->resize(kept);
            // Geometry is stored on resize, before the window closes, so the wait is for the
            // setting to appear.
            QTRY_VERIFY(!storedSettings()
                             .value(QStringLiteral("Tessaline/WindowGeometry"))
                             .toString()
                             .isEmpty());
            // The column width is set in the two-column layout, so the next start must switch to
            // that layout before reading it back.
            window->results().setLayout(ResultTable::Layout::TwoColumns);
            window->resultView()->setColumnWidth(0, 133);
            window->close();
        }
        // The next start has the same size and the column width the user set.
        auto window = start();
        QVERIFY(window);
        QCOMPARE(window->size(), kept);
        window->results().setLayout(ResultTable::Layout::TwoColumns);
        QCOMPARE(window->resultView()->columnWidth(0), 133);
    }

    void boxesFitTheScreen() {
        // Real dialogs rather than scripted ones, so their sizes and contents can be measured.
        QtPrompts prompts;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // 80 unreadable files with long paths: the list scrolls inside a box that fits, and
        // can be copied as it is.
        QString list = QStringLiteral("Done.\r\nThe following files could not be read:");
        // 80 lines, each path over 180 characters, far wider and taller than any screen.
        for (int i = 0; i < 80; ++i)
            list +=
                QStringLiteral("\r\n/") + QString(180, QLatin1Char('d')) +
                QStringLiteral("/file%1.pdf  - password protected or text is protected.").arg(i);
        QSize size;
        QString shown;
        // The zero-delay timer fires inside the modal loop that message() starts. The lambda finds
        // the open box, records its size and text, and accepts it so the call returns.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(box);
            size = box->size();
            if (auto *view = box->findChild<QPlainTextEdit *>())
                shown = view->toPlainText();
            box->accept();
        });
        prompts.message(list);
        QVERIFY(size.width() <= area.width() && size.height() <= area.height());
        // The text view shows the whole message with "\r\n" turned into "\n" and nothing else
        // changed.
        QCOMPARE(shown, QString(list).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

        // A long path keeps the password prompt within the screen, and its file name shows.
        const QString path =
            QLatin1Char('/') + QString(400, QLatin1Char('p')) + QStringLiteral("/the file.pdf");
        QString label;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(box);
            size = box->sizeHint();
            label = box->labelText();
            box->reject();
        });
        // Rejecting the plain prompt gives an empty password.
        QCOMPARE(promptForPassword(prompts, path), QString());
        QVERIFY(size.width() <= area.width());

        // A run's prompt offers the password for the remaining files and a way to stop; Cancel
        // still means no password for this file.
        QTimer::singleShot(0, this, [&] {
            QWidget *box = QApplication::activeModalWidget();
            QVERIFY(box);
            QVERIFY(box->findChild<QCheckBox *>());
            auto *buttons = box->findChild<QDialogButtonBox *>();
            QVERIFY(buttons);
            QStringList captions;
            for (QAbstractButton *button : buttons->buttons())
                captions << button->text().remove(QLatin1Char('&'));
            QVERIFY2(captions.contains(QStringLiteral("Stop the Run")),
                     qPrintable(captions.join(u',')));
            box->findChild<QLineEdit *>()->setText(QStringLiteral("typed"));
            // Cancel after typing: the typed text must not come back as the password.
            buttons->button(QDialogButtonBox::Cancel)->click();
        });
        const PasswordAnswer cancelled = promptForRunPassword(prompts, path);
        QCOMPARE(cancelled.password, QString());
        QVERIFY(!cancelled.stopRun);
        // label was taken from the plain prompt earlier. The path is shortened with an ellipsis
        // yet keeps the file name.
        QVERIFY(label.contains(QStringLiteral("the file.pdf")));
        QVERIFY(label.contains(QChar(0x2026)));
    }

    // Tab goes through the whole window in the order of the work and comes back round: into
    // each list and out of it at the next press, a list's commands after it. Shift+Tab and
    // Ctrl+Tab leave a list as well.
    void tabGoesThroughTheWindow() {
        auto window = start();
        QVERIFY(window);
        // Focus moves only in the active window, so the test waits for activation before pressing
        // keys.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Lists with rows and columns to move between, which Tab used to do.
        window->sources().append({QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf")});
        window->results().setLayout(ResultTable::Layout::TwoColumns);
        window->results().appendRow(QStringLiteral("/a.pdf"), QStringLiteral("one"));
        window->results().appendRow(QStringLiteral("/b.pdf"), QStringLiteral("two"));
        QTableView *sources = window->sourceView();
        QTableView *results = window->resultView();
        // Starting in the source list on a current cell. Tab that stayed inside the list would
        // move between cells there.
        sources->setFocus(Qt::TabFocusReason);
        sources->setCurrentIndex(sources->model()->index(0, 0));
        QCOMPARE(QApplication::focusWidget(), sources);

        QStringList visited{sources->objectName()};
        // At most 100 presses. The loop ends on the return to the source list and records every
        // other stop.
        for (int press = 0; press < 100; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            // Landing on the same widget twice in a row means Tab stayed inside it, as moving
            // between a list's cells would.
            QVERIFY2(focused->objectName() != visited.constLast(), qPrintable(visited.join(u',')));
            if (focused == sources)
                break;
            visited << focused->objectName();
        }
        QCOMPARE(QApplication::focusWidget(), sources);
        // The stops that must come, in this order. Other widgets may come between them, since only
        // rising positions are checked.
        const QStringList inOrder{ObjectNames::SourceList,
                                  ObjectNames::AddFilesButton,
                                  ObjectNames::AddFolderButton,
                                  ObjectNames::ClearSourcesButton,
                                  ObjectNames::LoadSamplesButton,
                                  ObjectNames::RemoveContainingButton,
                                  ObjectNames::RemoveNotContainingButton,
                                  ObjectNames::AllLinesButton,
                                  ObjectNames::ContainingButton,
                                  ObjectNames::ContainingText,
                                  ObjectNames::NotContainingButton,
                                  ObjectNames::NotContainingText,
                                  ObjectNames::MatchCaseBox,
                                  ObjectNames::LineNumbersButton,
                                  ObjectNames::LineNumbersText,
                                  ObjectNames::BetweenButton,
                                  ObjectNames::TextSetButton,
                                  ObjectNames::SourceColumnBox,
                                  ObjectNames::KeepConvertedTextBox,
                                  ObjectNames::ResultList,
                                  ObjectNames::SaveSpacedButton,
                                  ObjectNames::SaveCommaButton,
                                  ObjectNames::ClearResultsButton,
                                  ObjectNames::CopyResultsButton};
        qsizetype last = -1;
        for (const QString &name : inOrder) {
            // indexOf gives -1 for a missing name, which fails the > last check just as a wrong
            // order does. The first name, at 0, passes against the starting -1.
            const qsizetype at = visited.indexOf(name);
            QVERIFY2(at > last, qPrintable(name + QStringLiteral(" in ") + visited.join(u',')));
            last = at;
        }
        // The results' commands are the last stop before the list again.
        QCOMPARE(visited.constLast(), ObjectNames::CopyResultsButton);

        // Shift+Tab and Ctrl+Tab leave a list at once, either way.
        results->setFocus(Qt::TabFocusReason);
        results->setCurrentIndex(results->model()->index(0, 0));
        // Shift+Tab from the results goes straight to the stop before the results list in the
        // forward order.
        QTest::keyClick(results, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(),
                 visited.at(visited.indexOf(ObjectNames::ResultList) - 1));
        results->setFocus(Qt::TabFocusReason);
        // Ctrl+Tab from the results goes to the next stop, the first save button.
        QTest::keyClick(results, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), ObjectNames::SaveSpacedButton);
        sources->setFocus(Qt::TabFocusReason);
        // Ctrl+Shift+Tab from the source list wraps round to the last stop.
        QTest::keyClick(sources, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), ObjectNames::CopyResultsButton);
    }

    // A failure list says how many files it names. A long one scrolls in a box that fits the
    // screen, its lines wrapped at the box's edge: nothing runs off to the right, nothing is cut.
    void failureListsAreCountedAndWrap_data() {
        QTest::addColumn<int>("files");
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
        QTest::newRow("eighty") << 80;
    }
    void failureListsAreCountedAndWrap() {
        QFETCH(int, files);
        QtPrompts prompts;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Twelve folder parts make every line far wider than any screen.
        const QString folder =
            QLatin1Char('/') +
            QStringList(12, QStringLiteral("a long folder")).join(QLatin1Char('/'));
        QString list = QStringLiteral("Done.\r\n") + RunReasons::ListHeading;
        for (int i = 0; i < files; ++i)
            list += QStringLiteral("\r\n") + folder + QStringLiteral("/file%1.pdf").arg(i) +
                    RunReasons::Unreadable;
        // Singular for one file. Three files give "3 files could not be read.".
        const QString count = files == 1 ? QStringLiteral("1 file could not be read.")
                                         : QStringLiteral("%1 files could not be read.").arg(files);
        QString shownCount;
        QString shownText;
        QSize size;
        int overflow = -1;
        bool wraps = false;
        // A few failures may come as a QMessageBox carrying the count as informative text. A long
        // list comes in a box with a text view, whose count label is found by name. The lambda
        // handles either.
        QTimer::singleShot(0, this, [&] {
            QWidget *box = QApplication::activeModalWidget();
            QVERIFY(box);
            size = box->size();
            if (auto *message = qobject_cast<QMessageBox *>(box)) {
                shownCount = message->informativeText();
            } else if (auto *view = box->findChild<QPlainTextEdit *>()) {
                shownText = view->toPlainText();
                overflow = view->horizontalScrollBar()->maximum();
                wraps = view->lineWrapMode() != QPlainTextEdit::NoWrap;
                if (auto *label = box->findChild<QLabel *>(QStringLiteral("FailedFileCount")))
                    shownCount = label->text();
            }
            box->close();
        });
        prompts.message(list);
        QCOMPARE(shownCount, count);
        QVERIFY(size.width() <= area.width() && size.height() <= area.height());
        // From 20 files on, the list must sit in the wrapping text view, with no horizontal scroll
        // range and its text intact.
        if (files >= 20) {
            QVERIFY(wraps);
            QCOMPARE(overflow, 0);
            QCOMPARE(shownText,
                     QString(list).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        }
    }

    // The help texts wrap at the edge of their box, and show whole.
    void helpTextsWrap_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("general") << HelpTexts::general();
        QTest::newRow("between") << HelpTexts::between();
        QTest::newRow("text sets") << HelpTexts::textSet();
        QTest::newRow("line numbers") << HelpTexts::lineNumbers();
    }
    void helpTextsWrap() {
        QFETCH(QString, text);
        QtPrompts prompts;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        int overflow = -1;
        QSize size;
        QTimer::singleShot(0, this, [&] {
            QWidget *box = QApplication::activeModalWidget();
            QVERIFY(box);
            size = box->size();
            if (auto *view = box->findChild<QPlainTextEdit *>()) {
                overflow = view->horizontalScrollBar()->maximum();
            } else if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
                // For a message box label, the bool is 1 only when the label is narrower than it
                // wants and does not wrap. If neither branch runs, overflow stays -1 and the check
                // fails.
                overflow = label->width() < label->sizeHint().width() && !label->wordWrap();
            }
            box->close();
        });
        prompts.message(text);
        QCOMPARE(overflow, 0);
        QVERIFY(size.width() <= area.width());
    }

    // Each file's password prompt comes where and as large as the last one was left, whatever
    // its path; Stop the Run stands apart from OK and Cancel.
    void passwordPromptKeepsItsPlace() {
        QtPrompts prompts;
        QList<QRect> places;
        bool apart = false;
        // Arms a timer that records the prompt's place and size, checks where Stop sits, moves the
        // box if given a point, and closes it. A null point leaves the box where it is.
        const auto answer = [&](QPoint moveTo) {
            QTimer::singleShot(0, this, [&, moveTo] {
                QWidget *box = QApplication::activeModalWidget();
                QVERIFY(box);
                places << QRect(box->pos(), box->size());
                auto *buttons = box->findChild<QDialogButtonBox *>();
                QAbstractButton *stop = nullptr;
                for (QAbstractButton *button :
                     buttons ? buttons->buttons() : QList<QAbstractButton *>()) {
                    if (button->text().remove(QLatin1Char('&')) == QStringLiteral("Stop the Run"))
                        stop = button;
                }
                if (stop) {
                    const QRect ok = buttons->button(QDialogButtonBox::Ok)->geometry();
                    const QRect cancel = buttons->button(QDialogButtonBox::Cancel)->geometry();
                    const QRect away = stop->geometry();
                    const QRect left = ok.left() < cancel.left() ? ok : cancel;
                    const QRect right = ok.left() < cancel.left() ? cancel : ok;
                    // With OK at x 100 to 180 and Cancel at 190 to 270, the gap is 10, so Stop
                    // must lie more than 20 pixels beyond either outer edge.
                    const int pairGap = right.left() - left.right();
                    // Not between the two, and further from the nearer one than they are apart.
                    apart =
                        (away.right() < left.left() && left.left() - away.right() > 2 * pairGap) ||
                        (away.left() > right.right() && away.left() - right.right() > 2 * pairGap);
                }
                if (!moveTo.isNull())
                    box->move(moveTo);
                // As Cancel does: no password for this file.
                box->close();
            });
        };
        // The first prompt is moved to (40, 30) before closing. The next two must open there at
        // the first one's size.
        answer(QPoint(40, 30));
        promptForRunPassword(prompts, QStringLiteral("/a.pdf"));
        QVERIFY(apart);
        answer(QPoint());
        // Twenty folder parts in a long path, which must not change the prompt's size.
        promptForRunPassword(prompts, QLatin1Char('/') +
                                          QStringList(20, QStringLiteral("folder")).join(u'/') +
                                          QStringLiteral("/b.pdf"));
        answer(QPoint());
        promptForRunPassword(prompts, QStringLiteral("/c.pdf"));
        QCOMPARE(places.size(), 3);
        QCOMPARE(places.at(1).topLeft(), QPoint(40, 30));
        QCOMPARE(places.at(1), places.at(2));
        QCOMPARE(places.at(1).size(), places.at(0).size());
    }

    // A message's sentences are shown whole for the box to wrap; a path too wide is cut in the
    // middle with its file name kept, also before a failure's reason, which stays whole.
    void messagesCutPathsOnly() {
        QtPrompts prompts;
        // Thirty nested parts make each path far wider than the box.
        const QString folder =
            QLatin1Char('/') + QStringList(30, QStringLiteral("a nested folder")).join(u'/');
        const QString prose =
            QStringLiteral("Would you like this software to open the folder where these sample "
                           "files are stored, so that you can look at them yourself and see what "
                           "each of them holds before you extract any line from them?");
        const QString failed =
            folder + QStringLiteral("/scanned letter.pdf") + RunReasons::Unreadable;
        const QString alone = folder + QStringLiteral("/kept text.txt");
        const QString text = QStringLiteral("Done.\r\n") + prose +
                             QStringLiteral("\r\nThe following files could not be read:\r\n") +
                             failed + QStringLiteral("\r\n") + alone;
        QString shown;
        bool wraps = false;
        int width = 0;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->text();
            const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            wraps = label && label->wordWrap();
            width = box->width();
            box->accept();
        });
        prompts.message(text);
        QVERIFY(width <= QGuiApplication::primaryScreen()->availableGeometry().width());
        QVERIFY(wraps);
        // The five parts of the message come back as five lines.
        const QStringList lines = shown.split(u'\n');
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), QStringLiteral("Done."));
        QCOMPARE(lines.at(1), prose);
        QCOMPARE(lines.at(2), QStringLiteral("The following files could not be read:"));
        // The failed path is shortened with an ellipsis but keeps its start and its file name, and
        // the reason after it is whole.
        QVERIFY2(lines.at(3).startsWith(QStringLiteral("/a nested ")) &&
                     lines.at(3).contains(QChar(0x2026)) &&
                     lines.at(3).endsWith(QStringLiteral("/scanned letter.pdf") +
                                          RunReasons::Unreadable),
                 qPrintable(lines.at(3)));
        QVERIFY(lines.at(3).size() < failed.size());
        QVERIFY2(lines.at(4).startsWith(QStringLiteral("/a nested ")) &&
                     lines.at(4).contains(QChar(0x2026)) &&
                     lines.at(4).endsWith(QStringLiteral("/kept text.txt")),
                 qPrintable(lines.at(4)));
    }

    void keyboardCountsAndConveniences() {
        QTemporaryDir dir;
        // One PDF with two lines at the top of the folder, and one with a single line in a
        // subfolder.
        writeTextPdf(dir.filePath(QStringLiteral("a.pdf")),
                     QStringList{QStringLiteral("alpha line"), QStringLiteral("beta line")});
        writeTextPdf(dir.filePath(QStringLiteral("folder/b.pdf")),
                     QStringList{QStringLiteral("gamma line")});
        auto window = start();
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Every push button says what it does.
        for (QPushButton *button : window->findChildren<QPushButton *>())
            QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));

        // Paths given at start are listed as a drop lists them: a folder by its files.
        window->addPaths(
            {dir.filePath(QStringLiteral("a.pdf")), dir.filePath(QStringLiteral("folder"))});
        // The folder expands to the PDF inside it, listed after a.pdf in the given order.
        QCOMPARE(window->sources().paths(),
                 (QStringList{dir.filePath(QStringLiteral("a.pdf")),
                              dir.filePath(QStringLiteral("folder/b.pdf"))}));
        auto *status = window->findChild<QLabel *>(QStringLiteral("StatusCounts"));
        QVERIFY(status);
        QVERIFY2(status->text().startsWith(QStringLiteral("2 file(s) listed, 0 row(s)")),
                 qPrintable(status->text()));

        // Enter in a mode's field runs that mode.
        child<QLineEdit>(*window, ObjectNames::ContainingText)->setText(QStringLiteral("line"));
        QSignalSpy ended(window.get(), &MainWindow::runningChanged);
        // Return in the field runs the containing mode. All three lines hold "line", so the run
        // gives three rows.
        QTest::keyClick(child<QLineEdit>(*window, ObjectNames::ContainingText), Qt::Key_Return);
        // runningChanged fires as a run starts and ends. Each wait allows 30 s, and the loop
        // checks isRunning() first, so an already finished run does not hang it.
        while (window->isRunning())
            QVERIFY(ended.wait(30000));
        QCOMPARE(window->results().count(), 3);
        QVERIFY2(status->text().contains(QStringLiteral("the last run added 3 row(s)")),
                 qPrintable(status->text()));

        // Ctrl+C copies the selected row, Delete removes it.
        QTableView *results = window->resultView();
        results->setFocus();
        // Row 1 is "beta line". The clipboard gets its text with a trailing line feed, and Delete
        // then moves "gamma line" up into row 1.
        results->selectRow(1);
        QTest::keyClick(results, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("beta line\n"));
        QTest::keyClick(results, Qt::Key_Delete);
        QCOMPARE(window->results().count(), 2);
        QCOMPARE(window->results().row(1).first, QStringLiteral("gamma line"));

        // F5 runs "Extract All Lines", F1 shows the help; widths the user set stay across runs.
        child<QCheckBox>(*window, ObjectNames::SourceColumnBox)->setChecked(true);
        QTest::keyClick(window.get(), Qt::Key_F5);
        while (window->isRunning())
            QVERIFY(ended.wait(30000));
        QCOMPARE(window->results().layout(), ResultTable::Layout::TwoColumns);
        // A width the user set must survive the next F5 run.
        results->setColumnWidth(0, 151);
        QTest::keyClick(window.get(), Qt::Key_F5);
        while (window->isRunning())
            QVERIFY(ended.wait(30000));
        QCOMPARE(results->columnWidth(0), 151);
        const int last = results->model()->rowCount() - 1;
        // The last row's text cell carries its full text as a tooltip.
        QCOMPARE(
            results->model()->data(results->model()->index(last, 1), Qt::ToolTipRole).toString(),
            QStringLiteral("gamma line"));
        // Baseline count, so each later key can be checked by the message it adds.
        const qsizetype messages = m_prompts.messages.size();
        QTest::keyClick(window.get(), Qt::Key_F1);
        QCOMPARE(m_prompts.messages.size(), messages + 1);

        // Enter on a focused button presses it; a save says where it went.
        QPushButton *help = window->button(QStringLiteral("PushButton16"));
        QTest::keyClick(help, Qt::Key_Return);
        QCOMPARE(m_prompts.messages.size(), messages + 2);
        // Queued answer for the save dialog that the next click opens.
        m_prompts.saveAnswers << dir.filePath(QStringLiteral("saved.txt"));
        window->button(QStringLiteral("PushButton6"))->click();
        // Five rows: the two left after the delete and three from the first F5 run. The second run
        // added none, with duplicates not kept.
        QVERIFY2(
            window->statusBar()->currentMessage().startsWith(QStringLiteral("Saved 5 row(s) to ")),
            qPrintable(window->statusBar()->currentMessage()));

        // Moving through the list with the keys previews each entry reached.
        QSignalSpy previewed(window.get(), &MainWindow::previewFinished);
        window->sourceView()->setCurrentIndex(window->sources().index(0, 0));
        // Setting the current index from code must not start a preview.
        QVERIFY(previewed.isEmpty()); // set by the program, not by a key
        // Down moves to b.pdf, whose only line the preview then shows.
        QTest::keyClick(window->sourceView(), Qt::Key_Down);
        // Either the previews have already arrived, or the test waits up to 30 s for one.
        QVERIFY(previewed.size() >= 2 || previewed.wait(30000));
        QCOMPARE(window->preview().stringList().value(0), QStringLiteral("gamma line"));

        // Alt and a letter press a command; the tooltip names the keys.
        QVERIFY(
            window->button(QStringLiteral("PushButton13"))
                ->toolTip()
                .contains(QKeySequence(Qt::ALT | Qt::Key_E).toString(QKeySequence::NativeText)));
        // Alt+H adds one more message.
        QTest::keyClick(window.get(), Qt::Key_H, Qt::AltModifier);
        QCOMPARE(m_prompts.messages.size(), messages + 3);

        // A caption wider than the bar is cut in the middle, whole in the tooltip.
        const QString caption = QStringLiteral("Processing: ") + QString(300, QLatin1Char('n')) +
                                QStringLiteral(".pdf");
        window->progress().setCaption(caption);
        QVERIFY(child<QProgressBar>(*window, ObjectNames::ProgressBar)->format().size() <
                caption.size());
        QVERIFY(child<QProgressBar>(*window, ObjectNames::ProgressBar)
                    ->format()
                    .endsWith(QStringLiteral(".pdf")));
        QCOMPARE(child<QProgressBar>(*window, ObjectNames::ProgressBar)->toolTip(), caption);
        window->progress().reset();

        // The preview goes with the list.
        window->preview().setStringList({QStringLiteral("a preview")});
        // Clearing the source list also empties a preview that was set by hand.
        window->sources().clear();
        QCOMPARE(window->preview().rowCount(), 0);
    }

    // The real program: its private folder lives while it runs and goes when a termination
    // signal closes the window.
    void terminationSignalCleansUp_data() {
        // Qt Test pairs this table with terminationSignalCleansUp() by name, not by position, so
        // the tests between them do not matter.
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    // Converted text outlives the window: a second session over the same files converts nothing
    // (it does not even settle what would convert), until "Clear Cache", which says what it freed.
    void aSecondSessionConvertsNothing() {
        QTemporaryDir dir;
        const QString folder = TextCache::defaultDiskFolder();
        // The cache lives under the home folder or XDG_CACHE_HOME when that is set.
        QVERIFY(folder.startsWith(QDir::homePath()) ||
                folder.startsWith(qEnvironmentVariable("XDG_CACHE_HOME")));
        // Removed first, so the file counts below start from nothing.
        QDir(folder).removeRecursively();
        QStringList pdfs;
        for (int i = 0; i < 3; ++i) {
            pdfs << dir.filePath(QStringLiteral("kept%1.pdf").arg(i));
            writeTextPdf(pdfs.last(), QStringList{QStringLiteral("kept line %1").arg(i)});
        }
        QStringList firstRows;
        {
            auto window = start();
            QVERIFY(window);
            // Keeping converted text is ticked by default, with no setting stored.
            QVERIFY(
                window->findChild<QCheckBox *>(QStringLiteral("KeepConvertedText"))->isChecked());
            window->sources().append(pdfs);
            QVERIFY(clickAndWait(*window, window->button(QStringLiteral("PushButton13"))));
            for (const ResultRow &row : window->results().rows())
                firstRows << row.first;
            QCOMPARE(firstRows.size(), 3);
        }
        // The first window has been destroyed here. One cache file per converted PDF gives three
        // files.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
        {
            auto window = start();
            QVERIFY(window);
            window->sources().append(pdfs);
            QVERIFY(clickAndWait(*window, window->button(QStringLiteral("PushButton13"))));
            QStringList rows;
            for (const ResultRow &row : window->results().rows())
                rows << row.first;
            QCOMPARE(rows, firstRows);
            // The converter service was never settled, because every file came from the cache.
            QVERIFY(!hasSettled(window->converterSetup().service.get()));

            TextCache counting;
            QVERIFY(counting.setDiskFolder(folder));
            // A separate TextCache on the same folder measures the bytes before clearing, to build
            // the expected message.
            const qint64 bytes = counting.diskBytes();
            QVERIFY(bytes > 0);
            window->button(QStringLiteral("ClearCacheButton"))->click();
            // The size is formatted with the system locale, as the window does.
            QCOMPARE(m_prompts.messages.last(),
                     QStringLiteral("The cache of converted text is cleared: %1 freed.")
                         .arg(QLocale::system().formattedDataSize(bytes)));
            QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{});
            // Off: nothing more is kept.
            clickBox(window->findChild<QCheckBox *>(QStringLiteral("KeepConvertedText")));
            QCOMPARE(stored(QStringLiteral("KeepConvertedText")).toString(), QStringLiteral("0"));
            window->results().clear();
            QVERIFY(clickAndWait(*window, window->button(QStringLiteral("PushButton13"))));
            QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{});
        }
    }

    // With "Prompt for password" each file's password is asked while the caption names the file:
    // an answer for that file, one for the remaining files, or "Stop the Run".
    void aRunAsksForPasswordsFileByFile() {
        QTemporaryDir dir;
        const QString open = dir.filePath(QStringLiteral("open.pdf"));
        const QString locked = dir.filePath(QStringLiteral("locked.pdf"));
        const QString lockedToo = dir.filePath(QStringLiteral("locked too.pdf"));
        writeTextPdf(open, QStringList{QStringLiteral("open line")});
        writeTextPdf(dir.filePath(QStringLiteral("secret.pdf")),
                     QStringList{QStringLiteral("secret line")});
        // locked.pdf is secret.pdf protected with a user and an owner password, and locked too.pdf
        // is a copy of it.
        writeProtectedPdf(dir.filePath(QStringLiteral("secret.pdf")), locked,
                          QStringLiteral("user"), QStringLiteral("owner"));
        QFile::copy(locked, lockedToo);
        auto window = start();
        QVERIFY(window);
        clickBox(child<QCheckBox>(*window, ObjectNames::PasswordPromptBox));
        // The order is locked, open, locked too, so each answer below goes to one file in turn.
        window->sources().append({locked, open, lockedToo});
        QStringList captions;
        connect(&window->progress(), &ProgressModel::changed, this,
                [&] { captions << window->progress().caption(); });

        // One password for this file, none for the next, a stop at the third.
        m_prompts.runPasswordAnswers << PasswordAnswer{QStringLiteral("user"), false, false}
                                     << PasswordAnswer{} << PasswordAnswer{QString(), false, true};
        QVERIFY(clickAndWait(*window, window->button(QStringLiteral("PushButton13"))));
        QCOMPARE(m_prompts.passwordPrompts.size(), 3);
        QVERIFY(captions.contains(QStringLiteral("Processing: locked too.pdf")));
        QCOMPARE(m_prompts.messages.last(), QStringLiteral("Stopped."));
        // Two rows, from locked.pdf opened with "user" and from open.pdf. The run stopped at the
        // third file.
        QCOMPARE(window->results().count(), 2);

        // One password for the remaining files: asked once.
        m_prompts.passwordPrompts.clear();
        window->results().clear();
        m_prompts.runPasswordAnswers << PasswordAnswer{QStringLiteral("user"), true, false};
        QVERIFY(clickAndWait(*window, window->button(QStringLiteral("PushButton13"))));
        // Asked once: the answer also covers open.pdf and locked too.pdf.
        QCOMPARE(m_prompts.passwordPrompts.size(), 1);
        QCOMPARE(m_prompts.messages.last(), QStringLiteral("Done."));
        QCOMPARE(window->results().count(), 2); // the locked twins give one row
    }

    void terminationSignalCleansUp() {
        QFETCH(int, signal);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program run without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // TMPDIR points into the temporary folder, so the program's private folder is made where
        // converterFolders() looks.
        environment.insert(QStringLiteral("TMPDIR"), temp.path());
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(TESSALINE_GUI), QStringList());
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

        // Waits up to 30 s for exactly one private folder, which shows that the program got
        // through its start.
        QTRY_VERIFY_WITH_TIMEOUT(converterFolders(temp.path()).size() == 1, 30000);
        QCOMPARE(program.state(), QProcess::Running);

        // kill() returns 0 once the signal has been delivered to the child.
        QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        QVERIFY(program.waitForFinished(30000));
        // The signal must close the program normally with exit code 0 and leave no private folder
        // behind.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(converterFolders(temp.path()).isEmpty());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
