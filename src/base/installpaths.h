#pragma once

#include <QString>

// Where the programs find what comes with them: the converter worker and the sample PDFs.
//
// In the build folder both sit beside the programs (build/src/tessaline-convert,
// build/src/Samples). Installed, they sit in their conventional places under the prefix, found
// from the programs' own folder (PREFIX/bin): PREFIX/libexec/tessaline/tessaline-convert and
// PREFIX/share/tessaline/Samples, so an installed tree works wherever it is moved. The place
// beside the program is tried first, then the installed one.
namespace InstallPaths {

// The worker program that can be run, or the empty string when there is none.
QString workerProgram(const QString &programFolder);
// The sample folder that exists; the one beside the program when neither does.
QString samplesFolder(const QString &programFolder);

// "NAME VERSION", as --version prints it.
QString versionLine(const QString &programName);

} // namespace InstallPaths
