#pragma once

class MainWindow;
class QString;

// "Add All PDF Files In Folder", the filename filters and "Load Sample/Example Files".
void connectFolderCommands(MainWindow &window);

// Appends every file of a dropped folder and its sub-folders.
void scanDroppedFolder(MainWindow &window, const QString &folder);
