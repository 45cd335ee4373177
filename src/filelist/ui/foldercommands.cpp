#include "filelist/ui/foldercommands.h"

#include "app/errorreport.h"
#include "app/prompts.h"
#include "app/settingsstore.h"
#include "app/ui/mainwindow.h"
#include "filelist/filenamefilters.h"
#include "filelist/folderscan.h"
#include "filelist/sourcefilelist.h"
#include "help/ui/samplecommands.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <memory>

namespace {

const QString ExtensionPrompt =
    QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all txt files, doc "
                   "for all doc files, etc.)");

// Hooks that keep the window painting during a walk. Events are handled at most every few
// milliseconds: a walk over thousands of folders would otherwise spend its time in the loop.
ScanHooks windowHooks(MainWindow &window) {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    ScanHooks hooks;
    hooks.pump = [timer] {
        if (timer->elapsed() >= 10) {
            QCoreApplication::processEvents();
            timer->restart();
        }
    };
    hooks.prompts = &window.prompts();
    return hooks;
}

void addAllFilesInFolder(MainWindow &window) {
    Prompts &prompts = window.prompts();
    SettingsStore &settings = window.settings();
    Procedure command(prompts, ErrorReport::location(QStringLiteral("Form1"),
                                                     QStringLiteral("PushButton5_Click")));
    std::optional<QString> answer;
    command.step(1, [&] {
        answer = prompts.inputBox(ExtensionPrompt, QString(),
                                  settings.get(SettingKeys::Extension, QStringLiteral("pdf")));
    });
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
    command.step(7, [&] { window.setBusy(true); });
    command.step(8, [&] {
        window.sources().append(FolderScan::scanFolder(
            folder, FolderScan::patternForExtension(*answer), windowHooks(window)));
    });
    command.step(10, [&] { window.setBusy(false); });
}

// Both filename filters: ask, then prune under the hourglass.
void filterEntries(MainWindow &window, const QString &handler, const QString &prompt,
                   void (*filter)(SourceFileList &, const QString &)) {
    Procedure command(window.prompts(), ErrorReport::location(QStringLiteral("Form1"), handler));
    std::optional<QString> answer;
    command.step(1, [&] { answer = window.prompts().inputBox(prompt, QString(), QString()); });
    if (!answer || answer->isEmpty())
        return;
    command.step(3, [&] { window.setBusy(true); });
    command.step(4, [&] { filter(window.sources(), *answer); });
    command.step(5, [&] { window.setBusy(false); });
}

} // namespace

void connectFolderCommands(MainWindow &window) {
    QObject::connect(window.button(QStringLiteral("PushButton5")), &QPushButton::clicked, &window,
                     [&window] { addAllFilesInFolder(window); });
    QObject::connect(
        window.button(QStringLiteral("PushButton18")), &QPushButton::clicked, &window, [&window] {
            filterEntries(window, QStringLiteral("PushButton18_Click"),
                          QStringLiteral("Remove entries containing: "), &removeEntriesContaining);
        });
    QObject::connect(window.button(QStringLiteral("PushButton19")), &QPushButton::clicked, &window,
                     [&window] {
                         filterEntries(window, QStringLiteral("PushButton19_Click"),
                                       QStringLiteral("Remove entries not containing: "),
                                       &removeEntriesNotContaining);
                     });
    connectSampleCommands(window);
}

void scanDroppedFolder(MainWindow &window, const QString &folder) {
    window.sources().append(
        FolderScan::scanFolder(folder, FolderScan::EveryFile, windowHooks(window)));
}
