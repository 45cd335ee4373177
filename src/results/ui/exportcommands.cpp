#include "results/ui/exportcommands.h"

#include "app/errorreport.h"
#include "app/prompts.h"
#include "app/ui/mainwindow.h"
#include "engine/textfiles.h"
#include "results/eventpump.h"
#include "results/exportfiles.h"
#include "results/exports.h"
#include "results/resulttable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

#include <functional>

namespace {

const QString saveTitle = QStringLiteral("Save");
const QString saveFilters = QStringLiteral("Text Files (*.txt);;All Files (*.*)");

// The save dialog and the overwrite question; the chosen path, or empty to stop.
QString askForTarget(Procedure &command) {
    QString path;
    command.step(2,
                 [&] { path = command.prompts().saveFileName(saveTitle, saveFilters, QString()); });
    if (path.isEmpty())
        return path;
    bool confirmed = true;
    command.step(3, [&] {
        if (fileExists(path))
            confirmed =
                command.prompts().question(QStringLiteral("Are you sure you wish to overwrite ") +
                                           path + QStringLiteral(" ?"));
    });
    return confirmed ? path : QString();
}

void saveSpaced(MainWindow &window) {
    Procedure command(window.prompts(), ErrorReport::location(QStringLiteral("Form1"),
                                                              QStringLiteral("PushButton6_Click")));
    const QString path = askForTarget(command);
    if (path.isEmpty())
        return;
    command.step(4, [&] { window.setBusy(true); });
    command.step(5, [&] {
        saveListviewProperlySpaced(window.results(), path, &window.progress(), window.prompts());
    });
    command.step(6, [&] { window.setBusy(false); });
}

void saveCommaDelimited(MainWindow &window) {
    Procedure command(
        window.prompts(),
        ErrorReport::location(QStringLiteral("Form1"), QStringLiteral("PushButton12_Click")));
    const QString path = askForTarget(command);
    if (path.isEmpty())
        return;
    command.step(4, [&] { window.setBusy(true); });
    writeCommaDelimitedFile(window.results(), path, command);
    command.step(9, [&] { window.setBusy(false); });
}

void copyToClipboard(MainWindow &window) {
    Procedure command(window.prompts(), ErrorReport::location(QStringLiteral("Form1"),
                                                              QStringLiteral("PushButton3_Click")));
    command.step(1, [&] { copyListViewToClipboardTab(window.results(), window.prompts()); });
    command.step(2, [&] { window.prompts().message(copiedToClipboardMessage()); });
}

} // namespace

QString copiedToClipboardMessage() {
    return QStringLiteral("Results have been copied to the clipboard.\r\rClick a text area where "
                          "you normally type and press Ctrl+V to paste the clipboard.");
}

void clearClipboardRetrying() {
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->clear();
}

void setClipboardTextRetrying(const QString &text) {
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void copyListViewToClipboardTab(const ResultTable &table, Prompts &prompts) {
    Procedure procedure(prompts,
                        ErrorReport::location(QStringLiteral("Main"),
                                              QStringLiteral("CopyListViewToClipboardTab")));
    if (table.count() == 0)
        return;
    QString text;
    EventPump pump;
    procedure.step(2, [&] { text = Exports::clipboardText(table, std::ref(pump)); });
    procedure.step(5, [] { clearClipboardRetrying(); });
    procedure.step(6, [&] { setClipboardTextRetrying(text); });
}

void connectExportCommands(MainWindow &window) {
    QObject::connect(window.button(QStringLiteral("PushButton6")), &QPushButton::clicked, &window,
                     [&window] { saveSpaced(window); });
    QObject::connect(window.button(QStringLiteral("PushButton12")), &QPushButton::clicked, &window,
                     [&window] { saveCommaDelimited(window); });
    QObject::connect(window.button(QStringLiteral("PushButton3")), &QPushButton::clicked, &window,
                     [&window] { copyToClipboard(window); });
}
