/*
 * Builds the help messages as single strings joined from literals. Lines inside a section break at
 * CR, and general() joins its sections with CR LF. betweenSampleLine() and betweenSampleAddress()
 * supply the between help's second example. showBetweenHelp and showTextSetHelp pass the between
 * and text set texts to Prompts::message.
 */
#include "help/helptexts.h"

#include "base/errorreport.h"
#include "base/prompts.h"

#include <QStringList>

namespace {
// These two are the only line breaks the messages use; a message built with another break would
// not match the breaks the header describes.
const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");
} // namespace

namespace HelpTexts {

// These paragraphs are also included inside general(), so a change here appears in both. Each
// paragraph is separated from the next by two CRs.
QString optionsHelp() {
    return QStringLiteral("Show page number next to extracted text: a column with the page on "
                          "which each result begins. A piece between X and Y takes the page of "
                          "its X. The preview then marks where each page begins.") +
           CR + CR +
           QStringLiteral("Match case: upper and lower case letters differ. Without it, "
                          "\"ΣΟΦΙΑ\" finds \"σοφια\" and \"STRAẞE\" finds \"straße\".") +
           CR + CR +
           QStringLiteral("Whole words: \"cat\" finds \"the cat sat\" but not "
                          "\"concatenate\".") +
           CR + CR +
           QStringLiteral("Regular expression: the text is a pattern, such as \\d+\\.\\d\\d for "
                          "an amount or ^Total for the lines that begin with Total. A pattern "
                          "that is not valid is named with its fault, and nothing is extracted.") +
           CR + CR +
           QStringLiteral("Ignore accents and ligatures: \"naive\" finds \"naïve\", \"file\" "
                          "finds \"ﬁle\" and \"STRASSE\" finds \"Straße\".") +
           CR + CR +
           QStringLiteral("These four apply to Containing, Not Contain., the text sets and the "
                          "two filename filters.") +
           CR + CR +
           QStringLiteral("Right-click a listed PDF or a result for Open PDF (in your PDF viewer) "
                          "and Show in Folder.") +
           CR + CR +
           QStringLiteral("Read scanned pages with OCR: every page that has no text of its own is "
                          "read by Tesseract OCR in the language chosen beside it, and the lines "
                          "it recognises take the page's place, so a document of text pages and "
                          "scanned pages comes out whole and in page order. OCR takes a second or "
                          "more per page: raise \"Time limit per file\" for long scans. It needs "
                          "the built-in workers and Tesseract with at least one language (on "
                          "Debian, tesseract-ocr-LANG, such as tesseract-ocr-deu for German).") +
           CR + CR +
           QStringLiteral("Keep converted text between sessions: the text of each PDF read "
                          "without a password is kept in your cache folder, so a later run over "
                          "the same files converts nothing. Clear Cache removes it.");
}

// Opens with two short lists of what the program will and will not do, joined by CRs. It then adds
// optionsHelp() and the support line, each set apart by two CR LF pairs. The address comes from
// ErrorReport::supportAddress(), so it is not fixed in this text.
QString general() {
    return QStringLiteral("This program will:") + CR + CR +
           QStringLiteral("*extract text from a PDF.") + CR + CR +
           QStringLiteral("This program will not:") + CR + CR +
           QStringLiteral("*extract an image representing text from a PDF (text within an image "
                          "within a PDF).") +
           CRLF + CRLF + optionsHelp() + CRLF + CRLF + QStringLiteral("Email ") +
           ErrorReport::supportAddress() + QStringLiteral(" if you have any questions.");
}

// Lines are counted from 1: for the content A to G, the input 1,3,4 picks A, C and D, which is the
// result stated in the text.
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

// Returned on its own so that the example's content line and its stated result use the same
// address.
QString betweenSampleAddress() {
    return QStringLiteral("pat.reader@example.com");
}

// The content line is built around betweenSampleAddress(), so changing that function changes both
// the sample content and the result stated for it.
QString betweenSampleLine() {
    return QStringLiteral(
               "UNSUBSCRIBE: If you would like to stop receiving emails from Quillfeather "
               "Books, you can easily <a href=\"https://news.example.com/unsubscribe."
               "php?list=weekly&remove=") +
           betweenSampleAddress() + QStringLiteral("\" target=\"_blank\">unsubscribe</a>.<br><br>");
}

// In the first example, X is p and Y is n. "spain" gives ai and "plain" gives lai, and these two
// are the stated results. The second example uses betweenSampleLine() with X "remove=" and Y "
// target".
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
           QStringLiteral("will be extracted.") + CR + CR +
           QStringLiteral("Match case: upper and lower case letters of X and Y must be as "
                          "typed. Without it, \"RAIN\" finds \"rain\".") +
           CR + CR +
           QStringLiteral("Ignore accents and ligatures: \"cafe\" finds \"café\" and \"file\" "
                          "finds \"ﬁle\". The results hold the text as the file has it.");
}

// The sample uses three texts. "pair" and "dreary" each pick one line, and "k" picks the lines
// with "know" and "like". The results list those four lines without their leading indentation.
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
           QStringLiteral("Results:") + CR + CR + results + CR + CR +
           QStringLiteral("The main window's Match case, Whole words, Regular expression and "
                          "Ignore accents and ligatures apply to each text of the set.");
}

} // namespace HelpTexts

// Both functions are passed as handlers by the help buttons and can also be called by dialogs, so
// they take only Prompts.
void showBetweenHelp(Prompts &prompts) {
    prompts.message(HelpTexts::between());
}

void showTextSetHelp(Prompts &prompts) {
    prompts.message(HelpTexts::textSet());
}
