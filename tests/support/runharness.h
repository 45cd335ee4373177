#pragma once

#include "engine/conversionjob.h"
#include "engine/converterinstallation.h"
#include "engine/converterrunner.h"
#include "engine/extractionrun.h"
#include "engine/progressmodel.h"
#include "filelist/sourcefilelist.h"
#include "results/resulttable.h"
#include "scriptedprompts.h"

#include <QList>
#include <QStringList>

#include <functional>

class ExtractionMode;

// Everything a run works on, owned in one place, with scripted answers and the options as plain
// flags. The converter is the installed pdftotext, or the given program when there is one.
struct RunHarness {
    explicit RunHarness(const QString &fakeConverter = QString());
    Q_DISABLE_COPY_MOVE(RunHarness)

    RunReport run(ExtractionMode &mode);
    // "Extract All Lines".
    RunReport run();
    // The first cell of every result row.
    QStringList firstCells() const;

    ScriptedPrompts prompts;
    SourceFileList sources;
    ResultTable results;
    ProgressModel progress;
    ConverterInstallation installation;
    ProcessRunner runner;
    ConversionJob conversion{installation, runner};
    bool inProgress = false;
    bool askPassword = false;
    bool sourceColumn = false;
    bool keepDuplicates = false;
    std::function<bool()> stopRequested = [] { return false; };
    QList<bool> busyCalls;
};
