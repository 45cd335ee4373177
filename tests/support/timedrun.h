#pragma once

#include <QStringList>

class ConverterPaths;
class ExtractionMode;
struct ConverterSetup;

struct TimedRun {
    double seconds = 0;
    int rows = 0;
};

// One run of mode over files, timed from its start to its end, through the given converter.
TimedRun timeExtraction(const QStringList &files, const ConverterSetup &converter,
                        ExtractionMode &mode);
// The same through one converter process at a time of the given program.
TimedRun timeExtraction(const QStringList &files, ConverterPaths &paths, ExtractionMode &mode);
