#pragma once

class FileListHost;

// Adding, dropping, removing, clearing and reordering source list entries.
void connectSourceListCommands(FileListHost &host);
