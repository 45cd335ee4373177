/*
 * Times one extraction run from start to end with scripted prompts and throwaway results and
 * progress, and reports the seconds taken and the rows produced. The second overload builds a
 * one-process ProcessPool setup for the given program and then calls the first.
 */
#include "timedrun.h"

#include "conversion/converterpaths.h"
#include "conversion/processpool.h"
#include "engine/extractionjob.h"
#include "engine/progressmodel.h"
#include "results/resulttable.h"
#include "runharness.h"
#include "scriptedprompts.h"

#include <QElapsedTimer>

TimedRun timeExtraction(const QStringList &files, const ConverterSetup &converter,
                        ExtractionMode &mode) {
    ScriptedPrompts prompts;
    ResultTable results;
    ProgressModel progress;
    // No password is asked and the prompts are scripted, so nothing in the timed run waits on a
    // person.
    ExtractionJob job(std::make_unique<BorrowedMode>(mode), RunSettings{files, false, false, false},
                      converter, results, progress);
    QElapsedTimer timer;
    timer.start();
    runToEnd(job, prompts);
    TimedRun timed;
    // Nanoseconds to seconds: 1,500,000,000 ns gives 1.5.
    timed.seconds = double(timer.nsecsElapsed()) / 1e9;
    // Rows are counted from the table; the report returned by runToEnd is not used.
    timed.rows = results.count();
    return timed;
}

TimedRun timeExtraction(const QStringList &files, ConverterPaths &paths, ExtractionMode &mode) {
    ConverterSetup converter;
    converter.service = std::make_shared<ProcessPool>(paths.converterPath(), 1);
    converter.paths = &paths;
    return timeExtraction(files, converter, mode);
}
