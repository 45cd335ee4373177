#include "cli/modeoptions.h"

#include "engine/extractionmode.h"

void addModeOptions(QCommandLineParser &) {}

bool checkModeOptions(const QCommandLineParser &, QString &) { return true; }

RunReport runSelectedMode(const QCommandLineParser &, RunEnvironment &environment) {
    bool inProgress = false;
    AllLinesMode mode;
    return ExtractionRun(environment, inProgress).run(mode);
}
