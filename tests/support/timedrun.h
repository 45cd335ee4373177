#pragma once

#include <QStringList>

class ConversionJob;
class ConverterInstallation;
class ExtractionMode;

struct TimedRun {
    double seconds = 0;
    int rows = 0;
};

// One run of mode over files, timed from its start to its end, through the given conversion.
TimedRun timeExtraction(const QStringList &files, ConversionJob &conversion, ExtractionMode &mode);
// The same through a fresh conversion with the given converter.
TimedRun timeExtraction(const QStringList &files, ConverterInstallation &installation,
                        ExtractionMode &mode);
