#pragma once

#include "base/textmatching.h"
#include "engine/extractionmode.h"

#include <QString>
#include <QStringList>

#include <memory>

// The extraction the command line asks for (--mode), with its inputs.
struct ModeOptions {
    enum class Mode { All, Containing, NotContaining, Numbers, Between, TextSet };

    Mode mode = Mode::All;
    QString text;    // --text: the text of containing and not-containing
    QString numbers; // --numbers: the line numbers' list
    QString start;   // --start and --end: the texts between
    QString end;
    bool includeStart = true; // not --no-include-start
    bool includeEnd = true;   // not --no-include-end
    QStringList set;          // --set: the texts of text-set, none of them empty
};

// The mode the options choose, with its inputs; matching is how its texts match (between takes
// only the letter case and the accents from it).
std::unique_ptr<ExtractionMode> makeMode(const ModeOptions &options, const MatchOptions &matching);
