#pragma once

class MainWindow;

// Adding, dropping, removing, clearing and reordering source list entries.
void connectSourceListCommands(MainWindow &window);
