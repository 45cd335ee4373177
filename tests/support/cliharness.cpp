/*
 * Runs the command-line entry point in this process and returns its status together with its
 * captured output streams.
 */
#include "cliharness.h"

#include "cli/cliapp.h"

#include <QTextStream>

CliOutcome runCliInProcess(const QStringList &arguments) {
    CliOutcome outcome;
    QTextStream out(&outcome.out);
    QTextStream err(&outcome.err);
    outcome.status =
        runCommandLine(QStringList{QStringLiteral("tessaline-cli")} + arguments, out, err);
    return outcome;
}
