/*
 * Turns the parsed --mode choice into the extraction object that runs it. Each mode gets only the
 * inputs it reads, and the text modes get the whole matching options.
 */
#include "cli/modeoptions.h"

#include "engine/betweenmode.h"
#include "engine/linenumbermode.h"
#include "engine/textfiltermode.h"
#include "engine/textsetmode.h"

// The All mode, like any value the switch does not name, falls out to the final return, so a mode
// object is always returned.
std::unique_ptr<ExtractionMode> makeMode(const ModeOptions &options, const MatchOptions &matching) {
    switch (options.mode) {
    case ModeOptions::Mode::Containing:
        return std::make_unique<TextFilterMode>(TextFilterMode::Kind::Containing, options.text,
                                                matching);
    case ModeOptions::Mode::NotContaining:
        return std::make_unique<TextFilterMode>(TextFilterMode::Kind::NotContaining, options.text,
                                                matching);
    case ModeOptions::Mode::Numbers:
        return std::make_unique<LineNumberMode>(options.numbers);
    case ModeOptions::Mode::Between: {
        BetweenMode::Inputs inputs;
        inputs.start = options.start;
        inputs.end = options.end;
        inputs.includeStart = options.includeStart;
        inputs.includeEnd = options.includeEnd;
        // Only the case and accent settings are copied, so any other matching option has no effect
        // on between.
        inputs.matching.matchCase = matching.matchCase;
        inputs.matching.ignoreAccents = matching.ignoreAccents;
        return std::make_unique<BetweenMode>(std::move(inputs));
    }
    case ModeOptions::Mode::TextSet:
        return std::make_unique<TextSetMode>(options.set, matching);
    case ModeOptions::Mode::All:
        break;
    }
    return std::make_unique<AllLinesMode>();
}
