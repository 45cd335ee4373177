#pragma once

#include <QStringList>
#include <QTextStream>

// The command-line twin: builds a source list from its arguments, runs the engine and prints the
// rows. Returns the exit status: 0 every file read, 1 some file not read, 2 a usage error.
int runCommandLine(const QStringList &arguments, QTextStream &out, QTextStream &err);

namespace ExitStatus {
inline constexpr int AllRead = 0;
inline constexpr int SomeNotRead = 1;
inline constexpr int Usage = 2;
inline constexpr int Interrupted = 130; // stopped by Ctrl-C; the rows so far were printed
} // namespace ExitStatus
