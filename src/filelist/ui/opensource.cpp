/*
 * Opens a listed PDF or reveals it in the file manager, and builds the list's row menu for both
 * actions. Each action first checks that the file still exists. It tells the user through Prompts
 * when the file is gone or when no program could be started.
 */
#include "filelist/ui/opensource.h"

#include "base/prompts.h"

#include <QAbstractItemView>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

namespace {

const QString FileManagerService = QStringLiteral("org.freedesktop.FileManager1");

bool isThere(const QString &path, Prompts &prompts) {
    if (QFileInfo::exists(path))
        return true;
    prompts.message(QStringLiteral("The file ") + path + QStringLiteral(" is not there any more."));
    return false;
}

// The file manager's own "show this item", where one answers on the session bus.
bool askFileManagerToShow(const QString &path) {
    // No session bus, no bus interface or no registered file manager each return false, so the
    // caller falls back to opening the folder.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(FileManagerService).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        FileManagerService, QStringLiteral("/org/freedesktop/FileManager1"), FileManagerService,
        QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, which is sent empty.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // send only queues the call and waits for no reply, so true means the request went out, not
    // that the item was shown.
    return bus.send(call);
}

} // namespace

void openPdf(const QString &path, Prompts &prompts) {
    if (!isThere(path, prompts))
        return;
    // The path is made absolute first, so a relative entry resolves against the current directory.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())))
        prompts.message(QStringLiteral("No program could be started to open ") + path +
                        QStringLiteral("."));
}

void showInFolder(const QString &path, Prompts &prompts) {
    if (!isThere(path, prompts))
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (askFileManagerToShow(absolute))
        return;
    // The fallback opens the holding folder without selecting the file.
    const QString folder = QFileInfo(absolute).absolutePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        prompts.message(QStringLiteral("No program could be started to show ") + folder +
                        QStringLiteral("."));
}

void addSourceMenu(QAbstractItemView &view, Prompts &prompts,
                   std::function<QString(int row)> pathOfRow, QList<RowMenuEntry> first) {
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    QAbstractItemView *list = &view;
    // The lambda outlives this call, so it holds the view and the prompts by pointer. The prompts
    // must outlive the view.
    Prompts *answers = &prompts;
    QObject::connect(list, &QWidget::customContextMenuRequested, list,
                     [list, answers, pathOfRow = std::move(pathOfRow),
                      first = std::move(first)](const QPoint &pos) {
                         const QModelIndex index = list->indexAt(pos);
                         // pos is in viewport coordinates, which both indexAt and the later
                         // mapToGlobal on the viewport expect.
                         const QString path = index.isValid() ? pathOfRow(index.row()) : QString();
                         if (path.isEmpty())
                             return;
                         auto *menu = new QMenu(list);
                         menu->setObjectName(QStringLiteral("SourceMenu"));
                         // The menu is a child of the list and deletes itself once closed, so each
                         // request builds a fresh one without piling them up.
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         const int row = index.row();
                         for (const RowMenuEntry &entry : first)
                             menu->addAction(entry.caption, list,
                                             [action = entry.action, row] { action(row); });
                         menu->addAction(QStringLiteral("Open PDF"), list,
                                         [path, answers] { openPdf(path, *answers); });
                         menu->addAction(QStringLiteral("Show in Folder"), list,
                                         [path, answers] { showInFolder(path, *answers); });
                         menu->popup(list->viewport()->mapToGlobal(pos));
                     });
}
