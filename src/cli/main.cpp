#include "cli/cliapp.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {
void onBrokenPipe(int) {}
} // namespace

int main(int argc, char *argv[]) {
    // A reader that goes away (`| head`) makes writes fail with EPIPE rather than end the program
    // unannounced, so the run can stop its converters. Caught, not ignored: the converters this
    // program starts get the default action back.
    struct sigaction brokenPipe {};
    brokenPipe.sa_handler = onBrokenPipe;
    sigemptyset(&brokenPipe.sa_mask);
    ::sigaction(SIGPIPE, &brokenPipe, nullptr);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Merrowind"));
    QCoreApplication::setApplicationName(QStringLiteral("tessaline-cli"));
    // Standard output through its file descriptor, so that a failed write is seen.
    QFile standardOutput;
    standardOutput.open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    QTextStream out(&standardOutput);
    QTextStream err(stderr);
    return runCommandLine(QCoreApplication::arguments(), out, err);
}
