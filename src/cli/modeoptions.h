#pragma once

#include "base/textmatching.h"
#include "engine/extractionmode.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <memory>

// Options that choose and feed the extraction mode.
void addModeOptions(QCommandLineParser &parser);
// False with a reason when the mode options themselves are malformed (a usage error).
bool checkModeOptions(const QCommandLineParser &parser, QString &problem);
// How --text, --set and the filename filters match (--match-case, --whole-words, --regex,
// --fold).
MatchOptions matchOptionsFor(const QCommandLineParser &parser);
// The mode the options choose, with its inputs.
std::unique_ptr<ExtractionMode> modeFor(const QCommandLineParser &parser);
