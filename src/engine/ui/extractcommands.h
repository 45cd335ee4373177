#pragma once

class ExtractionHost;

// The extraction commands of the main window, and the two dialogs they open.
void connectExtractionCommands(ExtractionHost &host);
