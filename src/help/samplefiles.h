#pragma once

#include <QString>

class SettingsStore;

// Records the sample files found in the "Samples" folder beside the program.
void recordSampleList(SettingsStore &settings, const QString &programFolder);
