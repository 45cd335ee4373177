#pragma once

#include <QStringList>

class FileListHost;

// Adding, dropping, removing, clearing and reordering source list entries.
void connectSourceListCommands(FileListHost &host);

// Lists files as they are and every file of a folder and its sub-folders, as a drop does; also
// the paths the program is started with.
void addDroppedPaths(FileListHost &host, const QStringList &paths);
