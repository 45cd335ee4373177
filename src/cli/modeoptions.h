#pragma once

#include "engine/extractionrun.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <optional>

// Options that choose and feed the extraction mode.
void addModeOptions(QCommandLineParser &parser);
// False with a reason when the mode options themselves are malformed (a usage error).
bool checkModeOptions(const QCommandLineParser &parser, QString &problem);
// Runs the chosen mode over the environment's list.
RunReport runSelectedMode(const QCommandLineParser &parser, RunEnvironment &environment);
