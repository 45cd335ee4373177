#include "cli/cliapp.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {
void onSignalWithoutAction(int) {}
} // namespace

int main(int argc, char *argv[]) {
    // A reader that goes away (`| head`) makes writes fail with EPIPE rather than end the program
    // unannounced, so the run can stop its converters. Caught, not ignored: the converters this
    // program starts get the default action back.
    struct sigaction caught {};
    caught.sa_handler = onSignalWithoutAction;
    sigemptyset(&caught.sa_mask);
    ::sigaction(SIGPIPE, &caught, nullptr);
    // The same for a write past the file size limit (ulimit -f): it fails with EFBIG and is named
    // as any failed write, instead of ending the program mid-row.
    ::sigaction(SIGXFSZ, &caught, nullptr);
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
