#pragma once

#include <QString>

class SourceFileList;

// The example PDFs in the "Samples" folder that comes with the program (beside it in the build
// folder, under share/tessaline when installed: see InstallPaths). They are looked for beside
// the running program each time they are asked for, so a moved or another installation finds
// its own; nothing about them is kept in the settings.
namespace SampleFiles {

// The sample folder of the program in programFolder: programFolder + "/Samples" when it is
// there, else the installed one when that is there, else programFolder + "/Samples".
QString folder(const QString &programFolder);

// Appends each file now in the sample folder of the program in programFolder (not its
// sub-folders) that is not listed yet (exact, case-sensitive test). Returns how many were added;
// none when there is no sample folder.
int addTo(SourceFileList &list, const QString &programFolder);

} // namespace SampleFiles
