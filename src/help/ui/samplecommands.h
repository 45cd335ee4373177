#pragma once

class MainWindow;

// "Load Sample/Example Files".
void connectSampleCommands(MainWindow &window);
