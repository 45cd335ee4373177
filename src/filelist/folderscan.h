#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class Prompts;

// What a scan calls while it works. `onFolder` runs once per folder and once per sub-folder of
// the walk; unexpected failures of the walk are reported through `prompts` (none are reported
// when it is null). Folders that cannot be read are no failure.
struct ScanHooks {
    std::function<void()> onFolder;
    // Told of each file or folder the scan had to leave out, and why: a name that cannot be
    // written in the file system's encoding, a path too long to open. The path shows such a
    // name's bytes as \xNN.
    std::function<void(const QString &path, const QString &why)> onLeftOut;
    Prompts *prompts = nullptr;
};

// The walk over a folder and its sub-folders, and the files it takes. Folder paths in a folder
// list end with one "/". Hidden folders are entered; symbolic links to folders never are, so a
// link loop cannot hold a scan.
namespace FolderScan {

// The pattern that takes every file.
inline const QString EveryFile = QStringLiteral("*.*");

// Orders names as people read them, the same under every locale: a run of digits counts as its
// number ("page 2" before "page 10"), letters compare without case and then with it. Negative,
// zero or positive as a sorts before, with or after b; zero only for equal names.
int naturalCompare(QStringView a, QStringView b);

// "*." + the extension the user typed; "*" gives "*.*".
QString patternForExtension(const QString &extension);

// True when the path is a folder (links followed); false on any error.
bool isDirectory(const QString &path);
// Wildcard test ignoring case: "*" any run of characters, "?" one character; "*.*" takes
// every name, also one without a dot.
bool matchesPattern(QStringView name, QStringView pattern);

// Extends the list in place with its qualifying sub-folders, level by level (breadth first);
// with `recurse` all deeper levels follow. A folder that cannot be listed (no permission, gone)
// is dropped from the list silently.
void addSubFolders(QStringList &folders, bool recurse, const ScanHooks &hooks = {});

// The names of the regular files of one folder that match the pattern and that the file
// system's encoding can address, in the file system's listing order; hidden files included.
QStringList listMatchingFiles(const QString &folder, const QString &pattern);

// The paths a scan of the folder appends to the source list: folder by folder, breadth first;
// names starting with "~" and hidden files left out; each path normalised.
QStringList scanFolder(const QString &folder, const QString &pattern, const ScanHooks &hooks = {});

} // namespace FolderScan
