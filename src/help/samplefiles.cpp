/*
 * recordSampleList accepts a settings store and a folder and returns without using either.
 */
#include "help/samplefiles.h"

#include "app/settingsstore.h"

void recordSampleList(SettingsStore &, const QString &) {}
