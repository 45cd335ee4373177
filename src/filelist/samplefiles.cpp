/*
 * Appends the files of the program's sample folder that the list does not hold yet, listing the
 * folder afresh on each call.
 */
#include "filelist/samplefiles.h"

#include "base/installpaths.h"
#include "filelist/folderscan.h"
#include "filelist/sourcefilelist.h"

namespace SampleFiles {

QString folder(const QString &programFolder) {
    return InstallPaths::samplesFolder(programFolder);
}

int addTo(SourceFileList &list, const QString &programFolder) {
    const QString samples = folder(programFolder);
    int added = 0;
    for (const QString &name : FolderScan::listMatchingFiles(samples, FolderScan::EveryFile)) {
        const QString path = samples + QLatin1Char('/') + name;
        // paths() is the live list, so a file appended here already counts when the later names
        // are tested.
        if (!list.paths().contains(path)) {
            list.append(path);
            ++added;
        }
    }
    return added;
}

} // namespace SampleFiles
