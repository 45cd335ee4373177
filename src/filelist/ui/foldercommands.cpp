/*
 * Connects the panel's folder button and its two filter buttons to their commands, and scans
 * dropped folders. Each button command runs its actions through a Procedure tied to its button's
 * error location. It asks first, stops on any cancel or empty answer, and keeps the busy flag set
 * while the list changes.
 */
#include "filelist/ui/foldercommands.h"

#include "base/errorreport.h"
#include "base/legacynames.h"
#include "base/prompts.h"
#include "base/settingsstore.h"
#include "filelist/filenamefilters.h"
#include "filelist/folderscan.h"
#include "filelist/sourcefilelist.h"
#include "filelist/ui/filelisthost.h"

#include <QPushButton>

namespace {

const QString ExtensionPrompt =
    QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all txt files, doc "
                   "for all doc files, etc.)");

// The walk reports its unexpected failures to the user.
ScanHooks scanHooks(FileListHost &host) {
    // Only prompts is set, and the folder and left-out hooks stay empty, so a scan shows no
    // progress and names no skipped file.
    ScanHooks hooks;
    hooks.prompts = &host.prompts();
    return hooks;
}

void addAllFilesInFolder(FileListHost &host) {
    Prompts &prompts = host.prompts();
    SettingsStore &settings = host.settings();
    Procedure command(prompts,
                      ErrorReport::location(ObjectNames::MainForm,
                                            ErrorLocations::clickOf(ObjectNames::AddFolderButton)));
    std::optional<QString> answer;
    // The box opens with the last extension used, or "pdf" when none is stored.
    command.step(1, [&] {
        answer = prompts.inputBox(ExtensionPrompt, QString(),
                                  settings.get(SettingKeys::Extension, QStringLiteral("pdf")));
    });
    // A cancelled box and an empty answer both end the command with nothing stored.
    if (!answer || answer->isEmpty())
        return;
    QString folder;
    command.step(4, [&] {
        folder = prompts.existingFolder(QStringLiteral("Please select folder:"),
                                        settings.get(SettingKeys::LastFolder));
    });
    if (folder.isEmpty())
        return;
    // The extension is kept only once a folder is chosen: a cancelled command stores nothing.
    command.step(3, [&] { settings.save(SettingKeys::Extension, *answer); });
    command.step(6, [&] { settings.save(SettingKeys::LastFolder, folder); });
    command.step(7, [&] { host.setBusy(true); });
    // patternForExtension turns "pdf" into "*.pdf" and "*" into "*.*". appendNew then drops files
    // the list already holds, so adding the same folder twice adds nothing the second time.
    command.step(8, [&] {
        host.sources().appendNew(FolderScan::scanFolder(
            folder, FolderScan::patternForExtension(*answer), scanHooks(host)));
    });
    command.step(10, [&] { host.setBusy(false); });
}

// Both filename filters: ask, then prune under the hourglass.
void filterEntries(FileListHost &host, const QString &button, const QString &prompt,
                   void (*filter)(SourceFileList &, const QString &, MatchOptions)) {
    Procedure command(host.prompts(), ErrorReport::location(ObjectNames::MainForm,
                                                            ErrorLocations::clickOf(button)));
    std::optional<QString> answer;
    command.step(1, [&] { answer = host.prompts().inputBox(prompt, QString(), QString()); });
    if (!answer || answer->isEmpty())
        return;
    // The options are read once, so the pattern is checked and applied under the same matching
    // settings. A bad pattern is shown to the user, and then nothing is pruned and the busy flag
    // is never set.
    const MatchOptions options = host.matchOptions();
    const QString problem = TextMatcher(*answer, options).problem();
    if (!problem.isEmpty()) {
        host.prompts().message(problem);
        return;
    }
    command.step(3, [&] { host.setBusy(true); });
    command.step(4, [&] { filter(host.sources(), *answer, options); });
    command.step(5, [&] { host.setBusy(false); });
}

} // namespace

void connectFolderCommands(FileListHost &host) {
    QPushButton *addFolder = host.panel().addFolderButton();
    // The button is the connection's context, so the link ends with the button. host is captured
    // by reference and must outlive the panel's buttons.
    QObject::connect(addFolder, &QPushButton::clicked, addFolder,
                     [&host] { addAllFilesInFolder(host); });
    QPushButton *removeContaining = host.panel().removeContainingButton();
    QObject::connect(removeContaining, &QPushButton::clicked, removeContaining, [&host] {
        filterEntries(host, ObjectNames::RemoveContainingButton,
                      QStringLiteral("Remove entries containing: "), &removeEntriesContaining);
    });
    QPushButton *removeNotContaining = host.panel().removeNotContainingButton();
    QObject::connect(removeNotContaining, &QPushButton::clicked, removeNotContaining, [&host] {
        filterEntries(host, ObjectNames::RemoveNotContainingButton,
                      QStringLiteral("Remove entries not containing: "),
                      &removeEntriesNotContaining);
    });
}

void scanDroppedFolder(FileListHost &host, const QString &folder) {
    // A drop takes every file, asks nothing, stores no setting and leaves the busy flag alone.
    host.sources().appendNew(
        FolderScan::scanFolder(folder, FolderScan::EveryFile, scanHooks(host)));
}
