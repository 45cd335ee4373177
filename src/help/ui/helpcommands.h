#pragma once

class HelpHost;

// The help buttons of the main window.
void connectHelpCommands(HelpHost &host);
