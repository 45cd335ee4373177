#pragma once

class MainWindow;

// The help buttons of the main window.
void connectHelpCommands(MainWindow &window);
