#include "filelist/ui/sourcelistcommands.h"

#include "app/errorreport.h"
#include "app/prompts.h"
#include "app/ui/mainwindow.h"
#include "engine/textfiles.h"
#include "filelist/normalizepath.h"
#include "filelist/sourcefilelist.h"
#include "filelist/ui/foldercommands.h"
#include "filelist/ui/sourcelistview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>

namespace {

QString location(const QString &procedure) {
    return ErrorReport::location(QStringLiteral("Form1"), procedure);
}

// "Add PDF Files": one chosen file is listed exactly as the dialog returned it; several are
// listed in the dialog's order, each in canonical form.
void addFiles(MainWindow &window) {
    Procedure command(window.prompts(), location(QStringLiteral("PushButton1_Click")));
    QStringList chosen;
    command.step(1, [&] {
        chosen = window.prompts().openFileNames(
            QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"),
            QStringLiteral("PDF Files (*.pdf);;All Files (*.*)"), QString());
    });
    command.step(2, [&] {
        if (chosen.isEmpty())
            return;
        if (chosen.size() == 1) {
            window.sources().append(chosen.first());
            return;
        }
        for (const QString &path : std::as_const(chosen))
            window.sources().append(normalizePath(path));
    });
}

// Files are listed as dropped; a folder is scanned for every file below it.
void addDropped(MainWindow &window, const QStringList &paths) {
    for (const QString &path : paths) {
        if (QFileInfo(path).isDir())
            scanDroppedFolder(window, path);
        else
            window.sources().append(path);
    }
}

void removeSelected(MainWindow &window) {
    if (window.isBusy() || window.sources().count() == 0)
        return;
    const int position = window.sourceListView()->selectedPosition();
    if (position > 0)
        window.sources().removeAt(position);
}

void clearList(MainWindow &window) {
    Procedure command(window.prompts(), location(QStringLiteral("PushButton14_Click")));
    command.step(1, [&] {
        if (!window.isBusy())
            window.sources().clear();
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

void connectSourceListCommands(MainWindow &window) {
    SourceListView *view = window.sourceListView();
    view->setBusyTest([&window] { return window.isBusy(); });
    view->setDragCursor(dragCursor());

    QObject::connect(window.button(QStringLiteral("PushButton1")), &QPushButton::clicked, &window,
                     [&window] { addFiles(window); });
    QObject::connect(window.button(QStringLiteral("PushButton14")), &QPushButton::clicked, &window,
                     [&window] { clearList(window); });
    QObject::connect(view, &SourceListView::filesDropped, &window,
                     [&window](const QStringList &paths) { addDropped(window, paths); });
    QObject::connect(view, &SourceListView::removeRequested, &window,
                     [&window] { removeSelected(window); });
}
