#pragma once

class MainWindow;

// The extraction commands of the main window.
void connectExtractionCommands(MainWindow &window);
