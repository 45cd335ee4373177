#pragma once

class HelpHost;

// "Load Sample/Example Files".
void connectSampleCommands(HelpHost &host);
