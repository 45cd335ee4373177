// The modes driven through the main window's buttons and the two dialogs, and the same rows
// from tessaline-cli.
#include "app/ui/mainwindow.h"
#include "cli/rowprinter.h"
#include "cliharness.h"
#include "engine/ui/betweendialog.h"
#include "engine/ui/textsetdialog.h"
#include "filelist/sourcefilelist.h"
#include "pdffixtures.h"
#include "results/resulttable.h"
#include "scriptedprompts.h"
#include "widgetlookup.h"
#include "windowwait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace PdfFixtures;

namespace {

// Stands in for the desktop's handler of file addresses.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every address handed to open(), in the order the window asked for them.
    QList<QUrl> urls;
public Q_SLOTS:
    // Invoked by name through QDesktopServices::setUrlHandler, so it must stay a slot with exactly
    // this signature.
    void open(const QUrl &url) { urls << url; }
};

// Collects the first field of each result row in table order, which the tests compare against the
// expected extracted lines.
QStringList firstCells(MainWindow &window) {
    QStringList cells;
    for (const ResultRow &row : window.results().rows())
        cells << row.first;
    return cells;
}

// Reads the caption of column 0 from whatever model the header currently uses, so it also shows
// the temporary caption set while a run is going.
QString firstCaption(MainWindow &window) {
    return window.resultView()
        ->horizontalHeader()
        ->model()
        ->headerData(0, Qt::Horizontal)
        .toString();
}

// Clicks a button of the window or of one of its dialogs, and waits for the run it may start.
void click(QWidget *parent, const QString &name) {
    // A missing button fails with its object name as the message; a QVERIFY failure only returns
    // from this helper, so the calling test goes on after the failure has been recorded.
    auto *button = parent->findChild<QPushButton *>(name);
    QVERIFY2(button, qPrintable(name));
    button->click();
    // Dialogs are children of the main window, so when the button belongs to a dialog its parent
    // widget is the window whose run is awaited.
    auto *window = qobject_cast<MainWindow *>(parent);
    if (!window)
        window = qobject_cast<MainWindow *>(parent->parentWidget());
    QVERIFY(window);
    // Waits even when the click starts no run, e.g. when only a message is shown, so each check
    // after click() sees a finished state.
    QVERIFY(waitForRunEnd(*window));
}

// The same dialog object is returned on each opening; the tests compare pointers to show it is
// hidden rather than destroyed.
BetweenDialog *openBetween(MainWindow &window) {
    window.button(QStringLiteral("PushButton4"))->click();
    return window.findChild<BetweenDialog *>();
}

// Like openBetween, this finds the dialog as the window's child after the button click has created
// or reshown it.
TextSetDialog *openTextSet(MainWindow &window) {
    window.button(QStringLiteral("PushButton15"))->click();
    return window.findChild<TextSetDialog *>();
}

} // namespace

// Each slot builds its own MainWindow over the scripted prompts, which record messages and supply
// input answers, and the PDFs written once in initTestCase.
class TestModeWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Pins the default locale to C before any window is built, so every test below reads its
        // messages and numbers under one locale whatever the machine's own locale is.
        QLocale::setDefault(QLocale::c());
        QVERIFY(m_dir.isValid());
        // A QStringList gives the lines of one page, so the line numbers used later are 1 to 4 in
        // this order, e.g. "2,4" picks "SUBTOTAL" and "Sum: 5".
        writeTextPdf(path(QStringLiteral("totals.pdf")),
                     QStringList{QStringLiteral("Total: 5"), QStringLiteral("SUBTOTAL"),
                                 QStringLiteral("the total is"), QStringLiteral("Sum: 5")});
        writeTextPdf(path(QStringLiteral("pets.pdf")),
                     QStringList{QStringLiteral("Hot dog stand"), QStringLiteral("Catalogue"),
                                 QStringLiteral("bird"), QStringLiteral("dog and cat")});
        // The vector form gives one page per list, so "dog days" sits on page 2; the page column
        // and the preview's page markers below rely on this.
        writeTextPdf(
            path(QStringLiteral("more pets.pdf")),
            std::vector<QStringList>{{QStringLiteral("a cat nap")}, {QStringLiteral("dog days")}});
        writeTextPdf(path(QStringLiteral("rain.pdf")),
                     QStringList{QStringLiteral("The rain in spain falls mainly on the plain.")});
    }

    // Clears the stored settings before each test, so checkboxes and dialog inputs start from
    // their defaults, e.g. both include boxes of Between checked, and nothing carries over from
    // the previous test.
    void init() { QSettings(QStringLiteral("Merrowind"), QStringLiteral("Tessaline")).clear(); }

    // The "Containing" mode, then "Not Containing": with case ignored by default, "total" matches
    // three of the four lines of totals.pdf.
    void containingButtons() {
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        // With no text filled in, the click only yields the message and starts no run.
        click(&window, QStringLiteral("PushButton2"));
        QCOMPARE(prompts.messages,
                 QStringList{QStringLiteral("Fill out text to use to extract lines.")});

        window.sources().append(path(QStringLiteral("totals.pdf")));
        child<QLineEdit>(window, ObjectNames::ContainingText)->setText(QStringLiteral("total"));
        click(&window, QStringLiteral("PushButton2"));
        QCOMPARE(firstCells(window),
                 (QStringList{QStringLiteral("Total: 5"), QStringLiteral("SUBTOTAL"),
                              QStringLiteral("the total is")}));
        // "TOTAL" excludes the same three lines, so only "Sum: 5" is left to be added.
        child<QLineEdit>(window, ObjectNames::NotContainingText)->setText(QStringLiteral("TOTAL"));
        click(&window, QStringLiteral("PushButton8"));
        // Rows from earlier runs are kept, so the new row is checked at the end of the table.
        QCOMPARE(window.results().rows().back().first, QStringLiteral("Sum: 5"));
        QCOMPARE(prompts.messages.last(), QStringLiteral("Done."));
        // After the run neither the busy nor the running state may be left on.
        QVERIFY(!window.isBusy());
        QVERIFY(!window.isRunning());
    }

    // The "line numbers" mode: a comma list of 1-based line numbers picked from each file.
    void numbersButton() {
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        child<QLineEdit>(window, ObjectNames::LineNumbersText)->setText(QStringLiteral("1"));
        // No files: the run still goes, and says it is done.
        click(&window, QStringLiteral("PushButton7"));
        // Only "Done." is recorded: an empty file list gives no "No files added." message in this
        // mode.
        QCOMPARE(prompts.messages, QStringList{QStringLiteral("Done.")});

        window.sources().append(path(QStringLiteral("totals.pdf")));
        // A piece that is not a number is named, and no run starts.
        child<QLineEdit>(window, ObjectNames::LineNumbersText)->setText(QStringLiteral("2,x,4"));
        click(&window, QStringLiteral("PushButton7"));
        // A bad piece stops the whole list, so the valid 2 and 4 are not extracted either.
        QCOMPARE(firstCells(window), QStringList{});
        // The bad piece is reported as a plain message, not as an error report.
        QVERIFY(prompts.errorReports.isEmpty());
        QVERIFY(prompts.messages.last().endsWith(QStringLiteral("Not a line number: \"x\"")));
        child<QLineEdit>(window, ObjectNames::LineNumbersText)->setText(QStringLiteral("2,4"));
        click(&window, QStringLiteral("PushButton7"));
        QCOMPARE(firstCells(window),
                 (QStringList{QStringLiteral("SUBTOTAL"), QStringLiteral("Sum: 5")}));

        // An empty field gives the same message as the Containing mode.
        child<QLineEdit>(window, ObjectNames::LineNumbersText)->clear();
        click(&window, QStringLiteral("PushButton7"));
        QCOMPARE(prompts.messages.last(), QStringLiteral("Fill out text to use to extract lines."));
    }

    // The Between dialog: opening, checks on its inputs, the run, hiding and reopening, storing
    // its inputs, and its end with the window.
    void betweenDialog() {
        ScriptedPrompts prompts;
        // Held in a unique_ptr so the window can be destroyed partway through, to check what a new
        // window reads back from the settings.
        auto window = std::make_unique<MainWindow>(prompts);
        BetweenDialog *dialog = openBetween(*window);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Extract Between"));
        // Enter starts the run: "Start Extracting" is the default button.
        QVERIFY(dialog->button(QStringLiteral("PushButton4"))->isDefault());
        // Both include options are on at first.
        QVERIFY(dialog->includeStartBox()->isChecked());
        QVERIFY(dialog->includeEndBox()->isChecked());

        // Both fields empty: the run does not start and the message names both inputs.
        click(dialog, QStringLiteral("PushButton4"));
        QCOMPARE(prompts.messages.last(),
                 QStringLiteral("Fill out starting text (or character) and fill out ending text "
                                "(or character)."));
        // With both texts filled but no files, the file check is the next to fail.
        dialog->startTextEdit()->setText(QStringLiteral("P"));
        dialog->endTextEdit()->setText(QStringLiteral("n"));
        click(dialog, QStringLiteral("PushButton4"));
        QCOMPARE(prompts.messages.last(), QStringLiteral("No files added."));

        window->sources().append(path(QStringLiteral("rain.pdf")));
        // Clicking unchecks both include boxes, so the start and end texts are left out of each
        // piece.
        dialog->includeStartBox()->click();
        dialog->includeEndBox()->click();
        bool busyOnDialog = false;
        // Records, at the moment a row is added, whether the hourglass is on the dialog while the
        // window itself is not marked busy.
        connect(&window->results(), &ResultTable::rowsInserted, this, [&] {
            busyOnDialog = dialog->cursor().shape() == Qt::WaitCursor && !window->isBusy();
        });
        click(dialog, QStringLiteral("PushButton4"));
        // Case is ignored, so "P" matches the p of "spain" and "plain"; the text up to the next
        // "n" with both ends excluded gives "ai" and "lai".
        QCOMPARE(firstCells(*window), (QStringList{QStringLiteral("ai"), QStringLiteral("lai")}));
        QVERIFY(busyOnDialog);
        QCOMPARE(dialog->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(prompts.messages.last(), QStringLiteral("Done."));
        QVERIFY(dialog->isVisible()); // the dialog stays open after its run

        // Closing hides; the next opening shows the same dialog and inputs.
        click(dialog, QStringLiteral("PushButton1"));
        QVERIFY(!dialog->isVisible());
        // Reopening gives the same pointer, and the inputs show as they were left.
        QCOMPARE(openBetween(*window), dialog);
        QCOMPARE(dialog->startTextEdit()->text(), QStringLiteral("P"));
        QVERIFY(!dialog->includeStartBox()->isChecked());

        // A new window's dialog reads them back from the settings.
        window.reset();
        // The first window is gone; this one reads the last start, end and include values back
        // from the settings that were cleared in init().
        MainWindow again(prompts);
        BetweenDialog *second = openBetween(again);
        QCOMPARE(second->startTextEdit()->text(), QStringLiteral("P"));
        QCOMPARE(second->endTextEdit()->text(), QStringLiteral("n"));
        QVERIFY(!second->includeStartBox()->isChecked());
        QVERIFY(!second->includeEndBox()->isChecked());

        // Closing the main window closes the dialog for good.
        QPointer<BetweenDialog> gone(second);
        again.close();
        // The dialog is deleted later, once the event loop runs, so the pointer is polled until it
        // becomes null.
        QTRY_VERIFY(gone.isNull());
    }

    // Editing the text set: adding through the input prompt, removing the selected entry, hiding,
    // clearing, and no storing past the window.
    void textSetEditing() {
        ScriptedPrompts prompts;
        auto window = std::make_unique<MainWindow>(prompts);
        TextSetDialog *dialog = openTextSet(*window);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Extract Lines Containing These Text Sets"));
        // The five answers cover cancel (nullopt) and an empty string, both of which add nothing;
        // " ab " is kept with its spaces.
        prompts.inputAnswers << QStringLiteral("dog") << std::nullopt << QString()
                             << QStringLiteral(" ab ") << QStringLiteral("cat");
        // One add click for each queued answer; each click takes the next answer.
        for (int i = 0; i < 5; ++i)
            click(dialog, QStringLiteral("PushButton2"));
        QCOMPARE(prompts.inputPrompts.first(), QStringLiteral("Enter text:"));
        QCOMPARE(dialog->texts(), (QStringList{QStringLiteral("dog"), QStringLiteral(" ab "),
                                               QStringLiteral("cat")}));

        // The text just added shows in the box.
        QCOMPARE(dialog->textSetBox()->currentText(), QStringLiteral("cat"));
        // With no entry selected, removing leaves all three texts in place.
        dialog->textSetBox()->setCurrentIndex(-1);
        click(dialog, QStringLiteral("PushButton1")); // nothing selected
        QCOMPARE(dialog->texts().size(), 3);
        // Index 1 is " ab ", the entry between "dog" and "cat".
        dialog->textSetBox()->setCurrentIndex(1);
        click(dialog, QStringLiteral("PushButton1"));
        QCOMPARE(dialog->texts(), (QStringList{QStringLiteral("dog"), QStringLiteral("cat")}));

        // Hidden, the set stays.
        click(dialog, QStringLiteral("PushButton3"));
        QVERIFY(!dialog->isVisible());
        // Hiding keeps the dialog and its two texts.
        QCOMPARE(openTextSet(*window), dialog);
        QCOMPARE(dialog->texts().size(), 2);
        // This button empties the whole set.
        click(dialog, QStringLiteral("PushButton5"));
        QVERIFY(dialog->texts().isEmpty());

        // The set is not kept past the window.
        prompts.inputAnswers << QStringLiteral("kept?");
        // One text is added just before the window goes, to show it is not stored in the settings.
        click(dialog, QStringLiteral("PushButton2"));
        window.reset();
        MainWindow again(prompts);
        // The new window's dialog starts with an empty set.
        QVERIFY(openTextSet(again)->texts().isEmpty());
    }

    // Running the text set over two files, with the source column and then with kept duplicates.
    void textSetRun() {
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        TextSetDialog *dialog = openTextSet(window);

        // No files: said first, and the dialog stays.
        click(dialog, QStringLiteral("PushButton4"));
        // With no files the message is the only one given, and the dialog is not closed.
        QCOMPARE(prompts.messages, QStringList{QStringLiteral("No files added.")});
        QVERIFY(dialog->isVisible());

        // An empty set: columns rebuilt, the message, and the dialog goes.
        const QString pets = path(QStringLiteral("pets.pdf"));
        const QString more = path(QStringLiteral("more pets.pdf"));
        // Appended together in this order, which is the order the run visits them.
        window.sources().append({pets, more});
        // The source column is turned on, so even a run that ends on the empty-set message
        // rebuilds the table with two columns.
        child<QCheckBox>(window, ObjectNames::SourceColumnBox)->setChecked(true);
        click(dialog, QStringLiteral("PushButton4"));
        QCOMPARE(prompts.messages.last(),
                 QStringLiteral("Fill out combobox text to use to extract lines."));
        // The layout changes even though no row is extracted.
        QCOMPARE(window.results().layout(), ResultTable::Layout::TwoColumns);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(firstCaption(window), QStringLiteral("Source Filename"));

        // Reopening returns the same dialog, so the pointer kept above stays valid.
        openTextSet(window);
        // "DOG" in capitals still matches "dog" below, since case is ignored by default.
        prompts.inputAnswers << QStringLiteral("DOG") << QStringLiteral("cat");
        click(dialog, QStringLiteral("PushButton2"));
        click(dialog, QStringLiteral("PushButton2"));
        child<QCheckBox>(window, ObjectNames::SourceColumnBox)->setChecked(false);
        child<QCheckBox>(window, ObjectNames::KeepDuplicatesBox)->setChecked(true);
        // One caption is recorded per added row, to show which file the header named at that
        // moment.
        QStringList captions;
        bool busyOnDialog = false;
        connect(&window.results(), &ResultTable::rowsInserted, this, [&] {
            captions << firstCaption(window);
            busyOnDialog = dialog->cursor().shape() == Qt::WaitCursor && !window.isBusy();
        });
        // Every message during the run, "Done." included, must arrive while the dialog still has
        // the hourglass.
        prompts.onMessage = [&](const QString &) {
            // The hourglass goes after the final message.
            QCOMPARE(dialog->cursor().shape(), Qt::WaitCursor);
        };
        click(dialog, QStringLiteral("PushButton4"));
        // Cleared so later messages in this test are not checked against the cursor.
        prompts.onMessage = nullptr;
        // One caption per row: the header names the file being read while its rows are added.
        QCOMPARE(captions, (QStringList{QStringLiteral("Results - Looking at: ") + pets,
                                        QStringLiteral("Results - Looking at: ") + more}));
        QVERIFY(busyOnDialog);
        QCOMPARE(firstCaption(window), QStringLiteral("Results"));
        // After the run the header again takes its captions from the results model itself.
        QCOMPARE(window.resultView()->horizontalHeader()->model(), window.resultView()->model());
        // "dog and cat" matches both texts and, with duplicates kept, shows twice; page 2's first
        // line begins with a form feed.
        QCOMPARE(firstCells(window),
                 (QStringList{QStringLiteral("Hot dog stand"), QStringLiteral("Catalogue"),
                              QStringLiteral("dog and cat"), QStringLiteral("dog and cat"),
                              QStringLiteral("a cat nap"), QStringLiteral("\fdog days")}));
        QCOMPARE(prompts.messages.last(), QStringLiteral("Done."));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(window.resultView()->isEnabled());
        // The run leaves the result view enabled and nothing running.
        QVERIFY(!window.isRunning());
    }

    // Each mode gives the same rows from the window as from tessaline-cli.
    void windowAndCommandLineAgree_data() {
        // "keep" turns on kept duplicates in the window and adds the matching flag for the command
        // line.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("keep");
        // The row name is only a label; the second value is what is passed to --mode and compared
        // in the test body.
        QTest::newRow("all") << "all" << false;
        QTest::newRow("containing") << "containing" << false;
        QTest::newRow("not containing") << "not-containing" << true;
        QTest::newRow("numbers") << "numbers" << false;
        QTest::newRow("between") << "between" << false;
        QTest::newRow("text set") << "text-set" << true;
    }
    // Sets up each mode in the window and builds the same command-line arguments, then compares
    // the window's rows with the command line's output.
    void windowAndCommandLineAgree() {
        QFETCH(QString, mode);
        QFETCH(bool, keep);
        // pets.pdf is listed twice, so the duplicate rule applies across files as well.
        const QStringList files{path(QStringLiteral("pets.pdf")),
                                path(QStringLiteral("more pets.pdf")),
                                path(QStringLiteral("rain.pdf")), path(QStringLiteral("pets.pdf"))};
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.sources().append(files);
        // Must be set before the click, since the run reads the checkbox when it starts.
        child<QCheckBox>(window, ObjectNames::KeepDuplicatesBox)->setChecked(keep);
        QStringList arguments{QStringLiteral("--mode"), mode};
        if (keep)
            arguments << QStringLiteral("--keep-duplicates");
        // The all-lines mode takes no input, so only the click is needed.
        if (mode == QLatin1String("all")) {
            click(&window, QStringLiteral("PushButton13"));
        } else if (mode == QLatin1String("containing")) {
            child<QLineEdit>(window, ObjectNames::ContainingText)->setText(QStringLiteral("A"));
            arguments << QStringLiteral("--text") << QStringLiteral("A");
            click(&window, QStringLiteral("PushButton2"));
        } else if (mode == QLatin1String("not-containing")) {
            child<QLineEdit>(window, ObjectNames::NotContainingText)
                ->setText(QStringLiteral("dog"));
            arguments << QStringLiteral("--text") << QStringLiteral("dog");
            click(&window, QStringLiteral("PushButton8"));
        } else if (mode == QLatin1String("numbers")) {
            child<QLineEdit>(window, ObjectNames::LineNumbersText)
                ->setText(QStringLiteral("1, 2,4"));
            arguments << QStringLiteral("--numbers") << QStringLiteral("1, 2,4");
            click(&window, QStringLiteral("PushButton7"));
        } else if (mode == QLatin1String("between")) {
            BetweenDialog *dialog = openBetween(window);
            dialog->startTextEdit()->setText(QStringLiteral("a"));
            dialog->endTextEdit()->setText(QStringLiteral(" "));
            dialog->includeEndBox()->setChecked(false);
            arguments << QStringLiteral("--start") << QStringLiteral("a") << QStringLiteral("--end")
                      << QStringLiteral(" ") << QStringLiteral("--no-include-end");
            click(dialog, QStringLiteral("PushButton4"));
        } else {
            TextSetDialog *dialog = openTextSet(window);
            prompts.inputAnswers << QStringLiteral("cat") << QStringLiteral("Dog");
            click(dialog, QStringLiteral("PushButton2"));
            click(dialog, QStringLiteral("PushButton2"));
            arguments << QStringLiteral("--set") << QStringLiteral("cat") << QStringLiteral("--set")
                      << QStringLiteral("Dog");
            click(dialog, QStringLiteral("PushButton4"));
        }
        // Guards against a trivial pass where both sides produce nothing.
        QVERIFY(window.results().count() > 0);
        // The command line writes a piece that spans lines on one line, its line ends escaped.
        QString rows;
        // Each cell is escaped and written on its own line, to match the command line's printed
        // form.
        for (const QString &cell : firstCells(window))
            rows += escapedCell(cell) + QLatin1Char('\n');
        // The files come after the options, in the same order the window was given.
        QCOMPARE(runCliInProcess(arguments + files).out, rows);
    }

    // The matching options: stored as they change, used by the window's searches, the text
    // sets, Between and the filename filters; a pattern that does not compile starts nothing.
    void matchingOptions() {
        // The match options: whole words, regular expression, match case, and Between's own match
        // case.
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        // Read from the same store the window writes to, to show each change is saved at once.
        const QSettings settings(QStringLiteral("Merrowind"), QStringLiteral("Tessaline"));
        child<QCheckBox>(window, ObjectNames::WholeWordsBox)->setChecked(true);
        child<QCheckBox>(window, ObjectNames::RegularExpressionBox)->setChecked(true);
        QCOMPARE(settings.value(QStringLiteral("Tessaline/WholeWords")).toString(),
                 QStringLiteral("1"));
        QCOMPARE(settings.value(QStringLiteral("Tessaline/RegularExpression")).toString(),
                 QStringLiteral("1"));
        window.sources().append(path(QStringLiteral("totals.pdf")));

        child<QLineEdit>(window, ObjectNames::ContainingText)->setText(QStringLiteral("tot(al"));
        // Records runningChanged signals during the click on an invalid pattern.
        QSignalSpy running(&window, &MainWindow::runningChanged);
        click(&window, QStringLiteral("PushButton2"));
        QVERIFY(prompts.messages.last().startsWith(
            QStringLiteral("The regular expression \"tot(al\" is not valid: ")));
        // The message names the position where compiling the pattern failed.
        QVERIFY(prompts.messages.last().endsWith(QStringLiteral(" at character 7.")));
        // No rows: an invalid pattern starts nothing.
        QCOMPARE(window.results().count(), 0);

        // With whole words on, "tot\w+" matches "Total" and "total" as whole words but not the
        // inside of "SUBTOTAL".
        child<QLineEdit>(window, ObjectNames::ContainingText)->setText(QStringLiteral("tot\\w+"));
        click(&window, QStringLiteral("PushButton2"));
        QCOMPARE(firstCells(window),
                 (QStringList{QStringLiteral("Total: 5"), QStringLiteral("the total is")}));

        // From here on case is matched and whole words is off, while the regular expression box
        // stays checked.
        child<QCheckBox>(window, ObjectNames::WholeWordsBox)->setChecked(false);
        child<QCheckBox>(window, ObjectNames::MatchCaseBox)->setChecked(true);
        // Cleared so only the text set's rows are compared.
        window.results().clear();
        TextSetDialog *textSet = openTextSet(window);
        // Read as a pattern with case matched, "^S" keeps only lines that begin with a capital S:
        // "SUBTOTAL" and "Sum: 5".
        prompts.inputAnswers << QStringLiteral("^S");
        click(textSet, QStringLiteral("PushButton2"));
        click(textSet, QStringLiteral("PushButton4"));
        QCOMPARE(firstCells(window),
                 (QStringList{QStringLiteral("SUBTOTAL"), QStringLiteral("Sum: 5")}));

        window.results().clear();
        // Between has its own match-case box, stored under its own key.
        BetweenDialog *between = openBetween(window);
        between->matchCaseBox()->setChecked(true);
        QCOMPARE(settings.value(QStringLiteral("Tessaline/BetweenMatchCase")).toString(),
                 QStringLiteral("1"));
        // Only "Total" as written starts a piece; "SUBTOTAL" and "the total is" would too
        // with case ignored.
        between->startTextEdit()->setText(QStringLiteral("Total"));
        between->endTextEdit()->setText(QStringLiteral(":"));
        click(between, QStringLiteral("PushButton4"));
        // The include boxes are back at their default of checked, so the piece keeps both ends:
        // "Total:".
        QCOMPARE(firstCells(window), (QStringList{QStringLiteral("Total:")}));

        // The filename filters: "\.pdf$" as a pattern, case matched, removes nothing written
        // ".PDF".
        window.sources().append(path(QStringLiteral("UPPER.PDF")));
        // Answer for the filename filter's prompt; the pattern is read under the same match
        // options.
        prompts.inputAnswers << QStringLiteral("\\.pdf$");
        window.button(QStringLiteral("PushButton18"))->click();
        // The filter removes the paths that match, so totals.pdf goes and "UPPER.PDF" stays, as
        // ".PDF" does not match "\.pdf$" with case matched.
        QCOMPARE(window.sources().paths(), QStringList{path(QStringLiteral("UPPER.PDF"))});
    }

    // The page column, the preview's page markers, and the rows' menu that opens their PDF.
    void pagesAndTheSourceMenu() {
        // Shown and exposed so the views have real geometry for visualRect and mouse clicks.
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString more = path(QStringLiteral("more pets.pdf"));
        window.sources().append(more);
        // The page column setting is stored at once as "1".
        child<QCheckBox>(window, ObjectNames::PageColumnBox)->setChecked(true);
        QCOMPARE(QSettings(QStringLiteral("Merrowind"), QStringLiteral("Tessaline"))
                     .value(QStringLiteral("Tessaline/PageColumn"))
                     .toString(),
                 QStringLiteral("1"));
        click(&window, QStringLiteral("PushButton13"));
        QCOMPARE(firstCaption(window), QStringLiteral("Page"));
        // Row 1 is "dog days", read from page 2 of "more pets.pdf", so the page cell reads "2".
        QCOMPARE(window.results().cellText(window.results().row(1), 0), QStringLiteral("2"));
        QCOMPARE(window.results().cellText(window.results().row(1), 1), QStringLiteral("dog days"));

        // The preview is built asynchronously, so its finish is waited for through this signal.
        QSignalSpy previewed(&window, &MainWindow::previewFinished);
        // A click on the first source row starts the preview of that file.
        QTest::mouseClick(
            window.sourceView()->viewport(), Qt::LeftButton, {},
            window.sourceView()->visualRect(window.sourceView()->model()->index(0, 0)).center());
        // Allows up to 30 seconds for the preview to finish.
        QVERIFY(previewed.wait(30000));
        const QStringList preview = window.preview().stringList();
        QCOMPARE(preview.first(), QStringLiteral("--- Page 1 ---"));
        QVERIFY(preview.contains(QStringLiteral("--- Page 2 ---")));

        // The desktop's viewer and file manager are stood in for; no session bus is there, so
        // "Show in Folder" opens the folder.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        // Records the file addresses the window would hand to the desktop.
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        // Requests the row menu over row 0 of a view, triggers the action with the given text, and
        // deletes the menu so the next lookup cannot find the old one.
        const auto chooseFromMenu = [&](QTableView *view, const QString &action) {
            const QPoint at = view->visualRect(view->model()->index(0, 0)).center();
            // Emitting the signal directly builds the menu without a real right click; the menu is
            // then found as the view's child.
            Q_EMIT view->customContextMenuRequested(at);
            auto *menu = view->findChild<QMenu *>(QStringLiteral("SourceMenu"));
            QVERIFY(menu);
            const QList<QAction *> actions = menu->actions();
            // The results' rows show their page too.
            QCOMPARE(actions.size(), view == window.resultView() ? 3 : 2);
            // Every action whose text matches is triggered; an absent text triggers nothing.
            for (QAction *candidate : actions) {
                if (candidate->text() == action)
                    candidate->trigger();
            }
            menu->close();
            delete menu;
        };
        // "Open PDF" on the result row gives the file's own address.
        chooseFromMenu(window.resultView(), QStringLiteral("Open PDF"));
        chooseFromMenu(window.sourceView(), QStringLiteral("Show in Folder"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // The result row opens "more pets.pdf"; "Show in Folder" on the source row opens the
        // temporary folder holding it.
        QCOMPARE(catcher.urls,
                 (QList<QUrl>{QUrl::fromLocalFile(more), QUrl::fromLocalFile(m_dir.path())}));
        // Nothing over an empty place.
        Q_EMIT window.resultView()->customContextMenuRequested(QPoint(1, 10000));
        // A point below every row yields no menu at all.
        QVERIFY(!window.resultView()->findChild<QMenu *>(QStringLiteral("SourceMenu")));
    }

    // Rows kept from a run with other columns keep their own PDF: the menu opens the file of the
    // row it was asked on, whichever columns either run had.
    void theMenuOpensEachRowsOwnPdf_data() {
        // Each row sets the source and page columns for the first run and then for the second.
        QTest::addColumn<bool>("firstSource");
        QTest::addColumn<bool>("firstPage");
        QTest::addColumn<bool>("secondSource");
        QTest::addColumn<bool>("secondPage");
        QTest::newRow("source column, then none") << true << false << false << false;
        QTest::newRow("none, then source column") << false << false << true << false;
        QTest::newRow("source and page, then page") << true << true << false << true;
        QTest::newRow("page, then source") << false << true << true << false;
    }
    // Rows from two runs with different columns must still each open the PDF they came from.
    void theMenuOpensEachRowsOwnPdf() {
        QFETCH(bool, firstSource);
        QFETCH(bool, firstPage);
        QFETCH(bool, secondSource);
        QFETCH(bool, secondPage);
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString pets = path(QStringLiteral("pets.pdf"));
        const QString more = path(QStringLiteral("more pets.pdf"));
        // Each run uses only the given file and looks for lines containing "dog".
        const auto runOver = [&](const QString &pdf, bool source, bool page) {
            window.sources().clear();
            window.sources().append(pdf);
            child<QCheckBox>(window, ObjectNames::SourceColumnBox)->setChecked(source);
            child<QCheckBox>(window, ObjectNames::PageColumnBox)->setChecked(page);
            child<QLineEdit>(window, ObjectNames::ContainingText)->setText(QStringLiteral("dog"));
            click(&window, ObjectNames::ContainingButton);
        };
        runOver(pets, firstSource, firstPage);
        const int fromPets = window.results().count();
        // pets.pdf has two lines with "dog": "Hot dog stand" and "dog and cat".
        QCOMPARE(fromPets, 2);
        runOver(more, secondSource, secondPage);
        // The second run adds "dog days" to the two kept rows.
        QCOMPARE(window.results().count(), 3);

        // Without a session bus, opening goes through the URL handler set below.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        QTableView *view = window.resultView();
        // Requests the row menu over each row in turn and opens its PDF.
        for (int row = 0; row < window.results().count(); ++row) {
            Q_EMIT view->customContextMenuRequested(
                view->visualRect(view->model()->index(row, 0)).center());
            auto *menu = view->findChild<QMenu *>(QStringLiteral("SourceMenu"));
            QVERIFY(menu);
            for (QAction *action : menu->actions()) {
                if (action->text() == QStringLiteral("Open PDF"))
                    action->trigger();
            }
            menu->close();
            delete menu;
        }
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // Row order gives pets, pets, more, whichever columns each run had.
        QCOMPARE(catcher.urls, (QList<QUrl>{QUrl::fromLocalFile(pets), QUrl::fromLocalFile(pets),
                                            QUrl::fromLocalFile(more)}));
    }

private:
    // Builds a path inside the temporary folder; the file need not exist.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Holds all test PDFs for the whole run and is removed with the test object.
    QTemporaryDir m_dir;
};

// Supplies main(), which creates the application object and runs every private slot in order.
QTEST_MAIN(TestModeWindow)
#include "tst_modewindow.moc"
