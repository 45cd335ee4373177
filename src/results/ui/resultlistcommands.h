#pragma once

class MainWindow;

// "Clear List" beneath the results and removal of one row by double-click.
void connectResultListCommands(MainWindow &window);
