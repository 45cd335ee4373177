#pragma once

#include "engine/extractionrun.h"

#include <QCommandLineParser>
#include <QTextStream>

class ResultTable;

// Options that shape what a run prints and writes.
void addOutputOptions(QCommandLineParser &parser);
// Prints the run's results on out as the options ask (rows by default).
void printResults(const QCommandLineParser &parser, const ResultTable &results,
                  const RunReport &report, QTextStream &out);
