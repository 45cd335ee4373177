#include "timedrun.h"

#include "engine/conversionjob.h"
#include "engine/converterrunner.h"
#include "engine/extractionrun.h"
#include "engine/progressmodel.h"
#include "filelist/sourcefilelist.h"
#include "results/resulttable.h"
#include "scriptedprompts.h"

#include <QElapsedTimer>

TimedRun timeExtraction(const QStringList &files, ConversionJob &conversion, ExtractionMode &mode) {
    ScriptedPrompts prompts;
    SourceFileList sources;
    sources.append(files);
    ResultTable results;
    ProgressModel progress;
    RunEnvironment environment(prompts, sources, results, progress, conversion);
    bool inProgress = false;
    QElapsedTimer timer;
    timer.start();
    ExtractionRun(environment, inProgress).run(mode);
    TimedRun timed;
    timed.seconds = double(timer.nsecsElapsed()) / 1e9;
    timed.rows = results.count();
    return timed;
}

TimedRun timeExtraction(const QStringList &files, ConverterInstallation &installation,
                        ExtractionMode &mode) {
    ProcessRunner runner;
    ConversionJob conversion(installation, runner);
    return timeExtraction(files, conversion, mode);
}
