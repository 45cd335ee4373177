#pragma once

#include <QCommandLineParser>

class SourceFileList;

// Options that build the source list.
void addListOptions(QCommandLineParser &parser);
// Fills the list from the arguments. False with a reason for a usage error.
bool buildSourceList(const QCommandLineParser &parser, SourceFileList &sources, QString &problem);
// True when the finished list is to be printed in place of a run.
bool listRequested(const QCommandLineParser &parser);
