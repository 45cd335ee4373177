#include "help/helptexts.h"

#include "base/errorreport.h"
#include "base/prompts.h"

#include <QStringList>

namespace {
const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");
} // namespace

namespace HelpTexts {

QString general() {
    return QStringLiteral("This program will:") + CR + CR +
           QStringLiteral("*extract text from a PDF.") + CR + CR +
           QStringLiteral("This program will not:") + CR + CR +
           QStringLiteral("*extract an image representing text from a PDF (text within an image "
                          "within a PDF).") +
           CRLF + CRLF + QStringLiteral("Email ") + ErrorReport::supportAddress() +
           QStringLiteral(" if you have any questions.");
}

QString lineNumbers() {
    return QStringLiteral("If one of the files has this for content:") + CR + CR +
           QStringLiteral("A") + CR + QStringLiteral("B") + CR + QStringLiteral("C") + CR +
           QStringLiteral("D") + CR + QStringLiteral("E") + CR + QStringLiteral("F") + CR +
           QStringLiteral("G") + CR + CR + QStringLiteral("and your input is: 1,3,4") + CR + CR +
           QStringLiteral("then ") + CR + CR + QStringLiteral("A") + CR + QStringLiteral("C") + CR +
           QStringLiteral("D") + CR + CR + QStringLiteral("will be extracted.") + CR + CR +
           QStringLiteral("The same lines will be extracted throughout all the files you add to "
                          "the list.");
}

QString betweenSampleAddress() {
    return QStringLiteral("pat.reader@example.com");
}

QString betweenSampleLine() {
    return QStringLiteral(
               "UNSUBSCRIBE: If you would like to stop receiving emails from Quillfeather "
               "Books, you can easily <a href=\"https://news.example.com/unsubscribe."
               "php?list=weekly&remove=") +
           betweenSampleAddress() + QStringLiteral("\" target=\"_blank\">unsubscribe</a>.<br><br>");
}

QString between() {
    return QStringLiteral("If one of the files has this for content:") + CR + CR +
           QStringLiteral("The rain in spain falls mainly on the plain.") + CR + CR +
           QStringLiteral("and your input is: ") + CR + QStringLiteral("p") + CR +
           QStringLiteral("n") + CR + CR + QStringLiteral("then ") + CR + CR +
           QStringLiteral("ai") + CR + QStringLiteral("lai") + CR + CR +
           QStringLiteral("will be extracted.") + CR + CR +
           QStringLiteral("If one of the files has this for content:") + CR + CR +
           betweenSampleLine() + CR + CR + QStringLiteral("and your input is: ") + CR +
           QStringLiteral("remove=") + CR + QStringLiteral(" target") + CR + CR +
           QStringLiteral("then ") + CR + CR + betweenSampleAddress() + CR + CR +
           QStringLiteral("will be extracted.");
}

QString textSet() {
    // Emily Dickinson's "I'm nobody! Who are you?" as first printed (1891).
    const QString poem = QStringLiteral("I'm nobody! Who are you?") + CR +
                         QStringLiteral("   Are you nobody, too?") + CR +
                         QStringLiteral("Then there's a pair of us - don't tell!") + CR +
                         QStringLiteral("   They'd banish us, you know.") + CR + CR +
                         QStringLiteral("How dreary to be somebody!") + CR +
                         QStringLiteral("   How public, like a frog") + CR +
                         QStringLiteral("To tell your name the livelong day") + CR +
                         QStringLiteral("   To an admiring bog!") + CR + CR +
                         QStringLiteral("- Emily Dickinson");
    const QString texts =
        QStringLiteral("k") + CR + QStringLiteral("pair") + CR + QStringLiteral("dreary");
    const QString results = QStringLiteral("Then there's a pair of us - don't tell!") + CR +
                            QStringLiteral("They'd banish us, you know.") + CR +
                            QStringLiteral("How dreary to be somebody!") + CR +
                            QStringLiteral("How public, like a frog");
    return QStringLiteral("A text set is a set of words or characters.") + CR + CR +
           QStringLiteral("Add what you want to search for into the set by selecting \"Add "
                          "Text\"") +
           CR + CR + QStringLiteral("Sample Execution:") + CR + CR +
           QStringLiteral("Sample File:") + CR + CR + poem + CR + CR +
           QStringLiteral("Containing Text:") + CR + CR + texts + CR + CR +
           QStringLiteral("Results:") + CR + CR + results;
}

} // namespace HelpTexts

void showBetweenHelp(Prompts &prompts) {
    prompts.message(HelpTexts::between());
}

void showTextSetHelp(Prompts &prompts) {
    prompts.message(HelpTexts::textSet());
}
