#pragma once

#include <QString>

class SettingsStore;
class SourceFileList;

// The example PDFs in the "Samples" folder that comes with the program (beside it in the build
// folder, under share/tessaline when installed: see InstallPaths). Their paths are recorded once,
// scrambled, under the setting "Snapshot"; the key that scrambles them is a setting too.
namespace SampleFiles {
inline const QString KeySetting = QStringLiteral("SnapshotKey");
inline const QString DefaultKey = QStringLiteral("tamblerk");

// The sample folder of the program in programFolder: programFolder + "/Samples" when it is
// there, else the installed one when that is there, else programFolder + "/Samples".
QString folder(const QString &programFolder);
// The stored key, or the default one when none (or an empty one) is stored.
QString key(const SettingsStore &settings);
} // namespace SampleFiles

// Records the sample files found in the program's "Samples" folder; records the empty
// text when there are none, so the next start tries again.
void recordSampleList(SettingsStore &settings, const QString &programFolder);

// Appends each recorded sample that still exists and is not listed yet (exact, case-sensitive
// test). Returns how many were added.
int addRecordedSamples(const SettingsStore &settings, SourceFileList &list);

// Each character is handled as its bytes in the file system's encoding (UTF-8), each byte
// shifted by the matching key byte within 1 to 255; the scrambled text holds one character per
// byte.
QString scrambleText(const QString &text, const QString &key);
QString unscrambleText(const QString &text, const QString &key);
