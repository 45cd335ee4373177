#pragma once

class MainWindow;

// "Save Results As Text File", "Save As Comma Delim. Text File", "Copy Results To Clipboard".
void connectExportCommands(MainWindow &window);
