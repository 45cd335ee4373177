#pragma once

#include <QString>
#include <QStringList>

// What one in-process run of tessaline-cli printed and returned.
struct CliOutcome {
    int status = -1;
    QString out;
    QString err;
};

// Runs tessaline-cli's code in this process with the given arguments (the program name is added).
CliOutcome runCliInProcess(const QStringList &arguments);
