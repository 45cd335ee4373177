#pragma once

#include <QString>

class ResultsHost;
class Prompts;
class ResultTable;

// "Save Results As Text File", "Save As Comma Delim. Text File", "Copy Results To Clipboard".
void connectExportCommands(ResultsHost &host);

// Puts the table on the clipboard as TAB-separated text; an empty table leaves it alone.
void copyResultsToClipboard(const ResultTable &table, Prompts &prompts);
// The clipboard operations. Qt reports no failure for them, so each is done once.
void clearClipboard();
void setClipboardText(const QString &text);

// The confirmation shown after a copy.
QString copiedToClipboardMessage();
