#pragma once

// The names that people and stored files see, kept exactly as the first Windows release had
// them: the settings keys, the object names of the windows' controls (scripts and tests find
// controls by them), and the parts of the locations that error reports name. The code uses the
// names on the left; nothing else spells the names on the right.

#include <QString>

// Settings keys under organisation "Merrowind", section "Tessaline".
namespace SettingKeys {
// The texts of "Containing", "Not Contain." and "Line Numbers".
inline const QString ContainingText = QStringLiteral("Text1");
inline const QString NotContainingText = QStringLiteral("Text2");
inline const QString LineNumbersText = QStringLiteral("Text5");
// The source file column of the results, and the password prompt, 0 or 1 each.
inline const QString SourceColumn = QStringLiteral("Check15");
inline const QString PasswordPrompt = QStringLiteral("Check1");
inline const QString Extension = QStringLiteral("Extension");
inline const QString LastFolder = QStringLiteral("LastFolder");
// The sample list that earlier versions recorded (scrambled) at their first start; removed at
// start now.
inline const QString Snapshot = QStringLiteral("Snapshot");
// "Extract Between": X and Y, and whether each piece includes them (0 or 1 each).
inline const QString StartWith = QStringLiteral("StartWith");
inline const QString EndWith = QStringLiteral("EndWith");
inline const QString BetweenIncludeStart = QStringLiteral("Check21");
inline const QString BetweenIncludeEnd = QStringLiteral("Check22");
// How conversions run: "workers" or "pdftotext", how many at once, and the time limit per file.
inline const QString Converter = QStringLiteral("Converter");
inline const QString Jobs = QStringLiteral("Jobs");
inline const QString TimeLimit = QStringLiteral("TimeLimit");
// The address space of each converter process in megabytes; 0 for no limit.
inline const QString MemoryLimit = QStringLiteral("MemoryLimit");
// The window's place and size, the split between its sides, and the result column widths the
// user set ("layout:width,width;..."), kept as they change.
inline const QString WindowGeometry = QStringLiteral("WindowGeometry");
inline const QString WindowSplitter = QStringLiteral("WindowSplitter");
inline const QString ResultColumnWidths = QStringLiteral("ResultColumnWidths");
// Converted text kept between sessions in the user's cache folder (1, the default, or 0), and
// how many megabytes that folder may hold.
inline const QString KeepConvertedText = QStringLiteral("KeepConvertedText");
inline const QString CacheLimit = QStringLiteral("CacheLimit");
// The page column of the results.
inline const QString PageColumn = QStringLiteral("PageColumn");
// How "Containing", "Not Contain.", the text sets and the filename filters match, 0 or 1 each.
inline const QString MatchCase = QStringLiteral("MatchCase");
inline const QString WholeWords = QStringLiteral("WholeWords");
inline const QString RegularExpression = QStringLiteral("RegularExpression");
inline const QString IgnoreAccents = QStringLiteral("IgnoreAccents");
// How "Extract Between" matches X and Y, 0 or 1 each.
inline const QString BetweenMatchCase = QStringLiteral("BetweenMatchCase");
inline const QString BetweenIgnoreAccents = QStringLiteral("BetweenIgnoreAccents");
// "Read scanned pages with OCR", 0 or 1, and its Tesseract language ("eng").
inline const QString Ocr = QStringLiteral("Ocr");
inline const QString OcrLanguage = QStringLiteral("OcrLanguage");
// "Keep the page layout (columns side by side)", 0 (the default) or 1.
inline const QString KeepPageLayout = QStringLiteral("KeepPageLayout");
} // namespace SettingKeys

// Object names of the controls.
namespace ObjectNames {
// The main window.
inline const QString MainForm = QStringLiteral("Form1");
inline const QString AddFilesButton = QStringLiteral("PushButton1");
inline const QString AddFolderButton = QStringLiteral("PushButton5");
inline const QString ClearSourcesButton = QStringLiteral("PushButton14");
inline const QString LoadSamplesButton = QStringLiteral("PushButton20");
inline const QString RemoveContainingButton = QStringLiteral("PushButton18");
inline const QString RemoveNotContainingButton = QStringLiteral("PushButton19");
inline const QString AllLinesButton = QStringLiteral("PushButton13");
inline const QString HelpButton = QStringLiteral("PushButton16");
inline const QString ContainingButton = QStringLiteral("PushButton2");
inline const QString NotContainingButton = QStringLiteral("PushButton8");
inline const QString LineNumbersButton = QStringLiteral("PushButton7");
inline const QString LineNumbersHelpButton = QStringLiteral("PushButton10");
inline const QString BetweenButton = QStringLiteral("PushButton4");
inline const QString BetweenHelpButton = QStringLiteral("PushButton11");
inline const QString TextSetButton = QStringLiteral("PushButton15");
inline const QString TextSetHelpButton = QStringLiteral("PushButton17");
inline const QString SaveSpacedButton = QStringLiteral("PushButton6");
inline const QString SaveCommaButton = QStringLiteral("PushButton12");
inline const QString ClearResultsButton = QStringLiteral("PushButton9");
inline const QString CopyResultsButton = QStringLiteral("PushButton3");
inline const QString ContainingText = QStringLiteral("Text1");
inline const QString NotContainingText = QStringLiteral("Text2");
inline const QString LineNumbersText = QStringLiteral("Text5");
inline const QString SourceColumnBox = QStringLiteral("Check15");
inline const QString PasswordPromptBox = QStringLiteral("Check1");
inline const QString KeepDuplicatesBox = QStringLiteral("Check2");
inline const QString SourceList = QStringLiteral("ListView1");
inline const QString ResultList = QStringLiteral("ListView2");
inline const QString PreviewList = QStringLiteral("ListView3");
inline const QString ProgressBar = QStringLiteral("ProgressBar1");
inline const QString SecondProgressBar = QStringLiteral("ProgressBar2");
inline const QString OptionFrame = QStringLiteral("Frame1");
inline const QString ResultsOptionFrame = QStringLiteral("Frame2");
inline const QString StopButton = QStringLiteral("StopButton");
inline const QString FilesAtOnce = QStringLiteral("Jobs");
inline const QString TimeLimit = QStringLiteral("TimeLimit");
inline const QString UsePdftotext = QStringLiteral("UsePdftotext");
inline const QString PageColumnBox = QStringLiteral("PageColumn");
inline const QString KeepConvertedTextBox = QStringLiteral("KeepConvertedText");
inline const QString ClearCacheButton = QStringLiteral("ClearCacheButton");
inline const QString KeepPageLayoutBox = QStringLiteral("KeepPageLayout");
inline const QString OpenResultsButton = QStringLiteral("OpenResultsButton");
inline const QString MatchCaseBox = QStringLiteral("MatchCase");
inline const QString WholeWordsBox = QStringLiteral("WholeWords");
inline const QString RegularExpressionBox = QStringLiteral("RegularExpression");
inline const QString IgnoreAccentsBox = QStringLiteral("IgnoreAccents");
inline const QString OcrBox = QStringLiteral("Ocr");
inline const QString OcrLanguageList = QStringLiteral("OcrLanguage");

// "Extract Between".
inline const QString BetweenForm = QStringLiteral("Form2");
inline const QString BetweenStartText = QStringLiteral("Text1");
inline const QString BetweenEndText = QStringLiteral("Text2");
inline const QString BetweenStartFrame = QStringLiteral("Frame2");
inline const QString BetweenEndFrame = QStringLiteral("Frame1");
inline const QString BetweenIncludeFrame = QStringLiteral("Frame3");
inline const QString IncludeStartBox = QStringLiteral("Check1");
inline const QString IncludeEndBox = QStringLiteral("Check2");
inline const QString BetweenStartButton = QStringLiteral("PushButton4");
inline const QString BetweenDialogHelpButton = QStringLiteral("PushButton11");
inline const QString BetweenCloseButton = QStringLiteral("PushButton1");
inline const QString BetweenMatchFrame = QStringLiteral("MatchOption");
inline const QString BetweenMatchCaseBox = QStringLiteral("MatchCase");
inline const QString BetweenIgnoreAccentsBox = QStringLiteral("IgnoreAccents");

// "Extract Lines Containing These Text Sets".
inline const QString TextSetForm = QStringLiteral("Form3");
inline const QString TextSetList = QStringLiteral("Combo1");
inline const QString TextSetFrame = QStringLiteral("Frame2");
inline const QString AddTextButton = QStringLiteral("PushButton2");
inline const QString RemoveTextButton = QStringLiteral("PushButton1");
inline const QString RemoveAllTextsButton = QStringLiteral("PushButton5");
inline const QString TextSetStartButton = QStringLiteral("PushButton4");
inline const QString TextSetDialogHelpButton = QStringLiteral("PushButton11");
inline const QString TextSetCloseButton = QStringLiteral("PushButton3");
} // namespace ObjectNames

// The procedures that error reports name, as "in Korvane2021/08/31.<module>.<procedure> ".
namespace ErrorLocations {
// The handler of a control's click: "PushButton13" gives "PushButton13_Click".
inline QString clickOf(const QString &objectName) {
    return objectName + QStringLiteral("_Click");
}
inline const QString FormLoad = QStringLiteral("Form_Load");
inline const QString FormQueryUnload = QStringLiteral("Form_QueryUnload");
inline const QString SourceListClick = QStringLiteral("ListView1_Click");
// The module of the shared procedures, and the procedures that report on their own.
inline const QString SharedModule = QStringLiteral("Main");
inline const QString ReadLines = QStringLiteral("ReadFileToStringFSOLine");
inline const QString ReadChunks = QStringLiteral("ReadFileToStringFSO");
inline const QString SaveSpaced = QStringLiteral("SaveListviewProperlySpaced");
inline const QString CopyToClipboard = QStringLiteral("CopyListViewToClipboardTab");
// The folder walk names its own module, procedure and project word.
inline const QString FolderModule = QStringLiteral("AddFolder");
inline const QString SubFolders = QStringLiteral("GetSubDirectories2016");
inline const QString FolderProjectWord = QStringLiteral("BrannocTitle");
} // namespace ErrorLocations
