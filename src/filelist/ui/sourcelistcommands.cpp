#include "filelist/ui/sourcelistcommands.h"

#include "base/errorreport.h"
#include "base/filepaths.h"
#include "base/legacynames.h"
#include "base/prompts.h"
#include "filelist/normalizepath.h"
#include "filelist/sourcefilelist.h"
#include "filelist/ui/filelisthost.h"
#include "filelist/ui/foldercommands.h"
#include "filelist/ui/opensource.h"
#include "filelist/ui/sourcelistview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>

namespace {

QString location(const QString &procedure) {
    return ErrorReport::location(ObjectNames::MainForm, procedure);
}

// "Add PDF Files": one chosen file is listed exactly as the dialog returned it; several are
// listed in the dialog's order, each in canonical form.
void addFiles(FileListHost &host) {
    Procedure command(host.prompts(),
                      location(ErrorLocations::clickOf(ObjectNames::AddFilesButton)));
    QStringList chosen;
    command.step(1, [&] {
        chosen = host.prompts().openFileNames(
            QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"),
            QStringLiteral("PDF Files (*.pdf);;All Files (*)"), QString());
    });
    command.step(2, [&] {
        if (chosen.isEmpty())
            return;
        // A file already listed is not listed again.
        if (chosen.size() == 1) {
            host.sources().appendNew(chosen);
            return;
        }
        QStringList paths;
        for (const QString &path : std::as_const(chosen))
            paths.append(normalizePath(path));
        host.sources().appendNew(paths);
    });
}

// Files are listed as dropped; a folder is scanned for every file below it.
} // namespace

void addDroppedPaths(FileListHost &host, const QStringList &paths) {
    for (const QString &path : paths) {
        if (QFileInfo(path).isDir())
            scanDroppedFolder(host, path);
        else
            host.sources().appendNew({path});
    }
}

namespace {

void removeSelected(FileListHost &host) {
    if (host.isBusy() || host.sources().count() == 0)
        return;
    const int position = host.sourceListView()->selectedPosition();
    if (position > 0)
        host.sources().removeAt(position);
}

void clearList(FileListHost &host) {
    Procedure command(host.prompts(),
                      location(ErrorLocations::clickOf(ObjectNames::ClearSourcesButton)));
    command.step(1, [&] {
        if (!host.isBusy())
            host.sources().clear();
    });
}

// The pointer shown while an entry is dragged, from "drag.ico" beside the program. Without a
// readable file the list keeps its pointer.
std::optional<QCursor> dragCursor() {
    const QString path =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("drag.ico"));
    if (!fileExists(path))
        return std::nullopt;
    const QPixmap image(path);
    if (image.isNull())
        return std::nullopt;
    return QCursor(image);
}

} // namespace

void connectSourceListCommands(FileListHost &host) {
    SourceListView *view = host.sourceListView();
    view->setBusyTest([&host] { return host.isBusy(); });
    view->setDragCursor(dragCursor());

    QPushButton *add = host.panel().addFilesButton();
    QObject::connect(add, &QPushButton::clicked, add, [&host] { addFiles(host); });
    QPushButton *clear = host.panel().clearButton();
    QObject::connect(clear, &QPushButton::clicked, clear, [&host] { clearList(host); });
    QObject::connect(view, &SourceListView::filesDropped, view,
                     [&host](const QStringList &paths) { addDroppedPaths(host, paths); });
    QObject::connect(view, &SourceListView::removeRequested, view,
                     [&host] { removeSelected(host); });
    addSourceMenu(*view, host.prompts(), [&host](int row) {
        return row < host.sources().count() ? host.sources().entry(row + 1) : QString();
    });
}
