#pragma once

class FileListHost;
class QString;

// "Add All PDF Files In Folder" and the filename filters.
void connectFolderCommands(FileListHost &host);

// Appends every file of a dropped folder and its sub-folders.
void scanDroppedFolder(FileListHost &host, const QString &folder);
