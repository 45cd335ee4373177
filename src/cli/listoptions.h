#pragma once

#include <QCommandLineParser>

#include <functional>

class SourceFileList;

// Options that build the source list: PATH arguments (a folder takes every file in it and its
// sub-folders), those read by --files-from FILE (one a line, or NUL-ended with --null), --scan
// DIR with --extension EXT, --remove-containing TEXT, --remove-not-containing TEXT and --list,
// applied in that order.
void addListOptions(QCommandLineParser &parser);
// Fills the list from the arguments. False with a reason for a usage error. Files a scan had to
// leave out are named on standard error, and make the list incomplete. Lists are read as they
// come; once stopped() answers true (a signal arrived) the list is left as it is.
bool buildSourceList(const QCommandLineParser &parser, SourceFileList &sources, QString &problem,
                     bool &incomplete, const std::function<bool()> &stopped);
// True when the finished list is to be printed in place of a run.
bool listRequested(const QCommandLineParser &parser);
// What ends each path --list prints: a line end, or NUL with --null.
QChar listEntryEnd(const QCommandLineParser &parser);
