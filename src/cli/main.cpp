#include "cli/cliapp.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include <unistd.h>

int main(int argc, char *argv[]) {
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
