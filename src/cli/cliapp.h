#pragma once

#include <QStringList>
#include <QTextStream>

// The command-line twin: builds a source list from its arguments, runs the engine and prints the
// rows. Returns the exit status: 0 every file read, 1 some file not read, 2 a usage error, 3 the
// results could not all be written, 128 + a signal's number when stopped by it.
int runCommandLine(const QStringList &arguments, QTextStream &out, QTextStream &err);

namespace ExitStatus {
inline constexpr int AllRead = 0;
inline constexpr int SomeNotRead = 1;
inline constexpr int Usage = 2;
inline constexpr int OutputFailed = 3; // the results could not all be written to standard output
// Stopped by SIGINT, SIGTERM or SIGHUP: this + the signal's number; the rows so far were printed.
inline constexpr int StoppedBySignal = 128;
} // namespace ExitStatus
