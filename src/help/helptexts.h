#pragma once

#include <QString>

class Prompts;

// The four help messages. Lines break at a lone CR or at CR LF, each where the message puts it.
namespace HelpTexts {

// What the program does and does not do, its options, and where to write.
QString general();
// The paragraphs on the options that general() holds.
QString optionsHelp();
// "Extract Lines By Number:" by example.
QString lineNumbers();
// "Extract Between X and Y (Repeatedly)" by two examples.
QString between();
// "Extract Lines Containing These Text Sets" by a sample poem.
QString textSet();

// The sample line of the between help's second example, and the address it holds.
QString betweenSampleLine();
QString betweenSampleAddress();

} // namespace HelpTexts

// Shown by the main window's and the dialogs' help buttons alike.
void showBetweenHelp(Prompts &prompts);
void showTextSetHelp(Prompts &prompts);
