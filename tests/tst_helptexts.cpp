// The four help messages: their exact pieces and line breaks, the sample content's own rules,
// and the six buttons that show them.
#include "app/ui/mainwindow.h"
#include "base/errorreport.h"
#include "engine/betweensearch.h"
#include "engine/ui/betweendialog.h"
#include "engine/ui/textsetdialog.h"
#include "help/helptexts.h"
#include "scriptedprompts.h"

#include <QPushButton>
#include <QtTest>

namespace {
// Help text lines are broken by a carriage return alone, and a few joins use CR LF.
const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");

// The text between two pieces of a message.
QString between(const QString &text, const QString &after, const QString &before) {
    const qsizetype start = text.indexOf(after);
    // Returns "<missing>" rather than an empty string when either piece is absent, so a comparison
    // fails with a visible value instead of passing on empty text.
    if (start < 0)
        return QStringLiteral("<missing>");
    const qsizetype from = start + after.size();
    const qsizetype end = text.indexOf(before, from);
    // The end is searched for only after the first piece, so an earlier copy of the closing text
    // is ignored.
    return end < 0 ? QStringLiteral("<missing>") : text.mid(from, end - from);
}
} // namespace

class TestHelpTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void general() {
        // The general message wraps the options help between CR LF pairs and ends with the support
        // address from ErrorReport.
        QCOMPARE(HelpTexts::general(),
                 QStringLiteral("This program will:\r\r*extract text from a PDF.\r\rThis program "
                                "will not:\r\r*extract an image representing text from a PDF "
                                "(text within an image within a PDF).\r\n\r\n") +
                     HelpTexts::optionsHelp() + QStringLiteral("\r\n\r\nEmail ") +
                     ErrorReport::supportAddress() + QStringLiteral(" if you have any questions."));
        // One paragraph per option, lines broken by CR alone.
        const QString options = HelpTexts::optionsHelp();
        QVERIFY(!options.contains(QLatin1Char('\n')));
        for (const char *option :
             {"Show page number next to extracted text:", "Match case:", "Whole words:",
              "Regular expression:", "Ignore accents and ligatures:", "Open PDF"})
            QVERIFY2(options.contains(QString::fromUtf8(option)), option);
    }

    void lineNumbers() {
        // Of the lines A to G, the input 1,3,4 picks A, C and D.
        QCOMPARE(HelpTexts::lineNumbers(),
                 QStringLiteral("If one of the files has this for content:\r\rA\rB\rC\rD\rE\rF\rG"
                                "\r\rand your input is: 1,3,4\r\rthen \r\rA\rC\rD\r\rwill be "
                                "extracted.\r\rThe same lines will be extracted throughout all the "
                                "files you add to the list."));
    }

    void betweenExamples() {
        // In the first sample, the text between "p" and "n" is "ai" from spain and "lai" from
        // plain.
        const QString text = HelpTexts::between();
        QVERIFY(!text.contains(QLatin1Char('\n'))); // CR alone throughout
        QVERIFY(text.startsWith(QStringLiteral(
            "If one of the files has this for content:\r\rThe rain in spain falls "
            "mainly on the plain.\r\rand your input is: \rp\rn\r\rthen \r\rai\rlai"
            "\r\rwill be extracted.\r\rIf one of the files has this for content:\r\r")));
        // The second sample line is built around the sample address, so the checks rebuild their
        // expected text from the same functions.
        const QString line = HelpTexts::betweenSampleLine();
        QVERIFY(text.contains(line +
                              QStringLiteral("\r\rand your input is: \rremove=\r target"
                                             "\r\rthen \r\r") +
                              HelpTexts::betweenSampleAddress() +
                              QStringLiteral("\r\rwill be extracted.\r\rMatch case: ")));
        QVERIFY(text.contains(QStringLiteral("\r\rIgnore accents and ligatures: ")));
        QVERIFY(line.startsWith(
            QStringLiteral("UNSUBSCRIBE: If you would like to stop receiving emails from ")));
        QVERIFY(line.contains(QStringLiteral(", you can easily <a href=\"")));
        QVERIFY(line.contains(QStringLiteral("remove=") + HelpTexts::betweenSampleAddress() +
                              QStringLiteral("\" target=\"_blank\">unsubscribe</a>.<br><br>")));
        QVERIFY(line.endsWith(QStringLiteral(".<br><br>")));
        QVERIFY(HelpTexts::betweenSampleAddress().endsWith(QStringLiteral("@example.com")));
        // The first example's pieces are what the search finds.
        QCOMPARE(piecesBetween({QStringLiteral("The rain in spain falls mainly on the plain.")},
                               QStringLiteral("p"), QStringLiteral("n")),
                 (QStringList{QStringLiteral("ai"), QStringLiteral("lai")}));
    }

    void textSetSample() {
        const QString text = HelpTexts::textSet();
        QVERIFY(!text.contains(QLatin1Char('\n')));
        QVERIFY(text.startsWith(
            QStringLiteral("A text set is a set of words or characters.\r\rAdd what you want to "
                           "search for into the set by selecting \"Add Text\"\r\rSample "
                           "Execution:\r\rSample File:\r\r")));
        // Cuts the sample file out from between its two headings. It must hold two stanzas of four
        // lines and an attribution starting with "- ".
        const QString sample = between(text, QStringLiteral("Sample File:\r\r"),
                                       QStringLiteral("\r\rContaining Text:\r\r"));
        const QStringList parts = sample.split(QStringLiteral("\r\r"));
        QCOMPARE(parts.size(), 3); // two stanzas and the attribution
        QVERIFY(parts[2].startsWith(QStringLiteral("- ")));
        QStringList poem;
        for (int stanza = 0; stanza < 2; ++stanza) {
            const QStringList lines = parts[stanza].split(CR);
            QCOMPARE(lines.size(), 4);
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(lines[i].startsWith(QStringLiteral("   ")), i % 2 == 1);
                QVERIFY(!lines[i].startsWith(QStringLiteral("    ")));
            }
            poem << lines;
        }
        const QStringList texts =
            between(text, QStringLiteral("Containing Text:\r\r"), QStringLiteral("\r\rResults:"))
                .split(CR);
        // There are three search texts, and the first is a single character.
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts[0].size(), 1);
        // The results: each poem line holding any text, once, in order, without leading blanks.
        QStringList expected;
        for (const QString &line : std::as_const(poem)) {
            for (const QString &piece : texts) {
                if (line.contains(piece, Qt::CaseInsensitive)) {
                    expected << line.trimmed();
                    break;
                }
            }
        }
        // Between two and seven of the eight lines must match, so the sample shows both hits and
        // misses.
        QVERIFY(expected.size() >= 2 && expected.size() < 8);
        QVERIFY(text.contains(QStringLiteral("\r\rResults:\r\r") + expected.join(CR) +
                              QStringLiteral("\r\rThe main window's Match case")));
    }

    void sixButtons() {
        ScriptedPrompts prompts;
        MainWindow window(prompts);
        // Clicks a named button under the given parent and returns the last message shown, or an
        // empty string if none was.
        const auto press = [&](QWidget *parent, const QString &name) {
            parent->findChild<QPushButton *>(name)->click();
            return prompts.messages.isEmpty() ? QString() : prompts.messages.takeLast();
        };
        QCOMPARE(press(&window, QStringLiteral("PushButton16")), HelpTexts::general());
        QCOMPARE(press(&window, QStringLiteral("PushButton10")), HelpTexts::lineNumbers());
        QCOMPARE(press(&window, QStringLiteral("PushButton11")), HelpTexts::between());
        QCOMPARE(press(&window, QStringLiteral("PushButton17")), HelpTexts::textSet());
        // PushButton4 and PushButton15 open the two dialogs. Each dialog has its own PushButton11
        // that shows its help, found by searching under that dialog.
        window.button(QStringLiteral("PushButton4"))->click();
        auto *betweenDialog = window.findChild<BetweenDialog *>();
        QVERIFY(betweenDialog);
        QCOMPARE(press(betweenDialog, QStringLiteral("PushButton11")), HelpTexts::between());
        window.button(QStringLiteral("PushButton15"))->click();
        auto *textSetDialog = window.findChild<TextSetDialog *>();
        QVERIFY(textSetDialog);
        QCOMPARE(press(textSetDialog, QStringLiteral("PushButton11")), HelpTexts::textSet());
        QVERIFY(prompts.errorReports.isEmpty());
    }
};

QTEST_MAIN(TestHelpTexts)
#include "tst_helptexts.moc"
