#pragma once

#include "engine/extractionrun.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <optional>

class ConsolePrompts;
class ConversionJob;
class ResultTable;

// Options that shape what a run prints and writes, and those that replace the run.
void addOutputOptions(QCommandLineParser &parser);
// Carries out an option that ends the program without a run; its exit status, or std::nullopt
// to go on with the run.
std::optional<int> runInsteadOfExtraction(const QCommandLineParser &parser,
                                          ConversionJob &conversion, ConsolePrompts &prompts,
                                          bool promptForPassword, QTextStream &out,
                                          QTextStream &err);
// Prints the run's results on out as the options ask (rows by default) and writes the files
// they name. False when something could not be written.
bool writeResults(const QCommandLineParser &parser, const ResultTable &results,
                  const RunReport &report, QTextStream &out, QTextStream &err);
