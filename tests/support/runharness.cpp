#include "runharness.h"

#include "engine/extractionmode.h"

RunHarness::RunHarness(const QString &fakeConverter) {
    if (fakeConverter.isEmpty())
        installation.install();
    else
        installation.useExternal(fakeConverter);
}

RunReport RunHarness::run(ExtractionMode &mode) {
    RunEnvironment environment(prompts, sources, results, progress, conversion);
    environment.options.promptForPassword = [this] { return askPassword; };
    environment.options.sourceColumn = [this] { return sourceColumn; };
    environment.options.keepDuplicates = [this] { return keepDuplicates; };
    environment.setBusy = [this](bool busy) { busyCalls << busy; };
    environment.stopRequested = [this] { return stopRequested(); };
    return ExtractionRun(environment, inProgress).run(mode);
}

RunReport RunHarness::run() {
    AllLinesMode mode;
    return run(mode);
}

QStringList RunHarness::firstCells() const {
    QStringList cells;
    for (const ResultRow &row : results.rows())
        cells << row.first;
    return cells;
}
