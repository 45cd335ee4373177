#include "results/ui/exportcommands.h"

#include "base/errorreport.h"
#include "base/filepaths.h"
#include "base/legacynames.h"
#include "base/prompts.h"
#include "results/exportfiles.h"
#include "results/exports.h"
#include "results/resulttable.h"
#include "results/ui/resultshost.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

#include <functional>

namespace {

// The save dialog is titled after the command that asked.
const QString saveFilters = QStringLiteral("Text Files (*.txt);;All Files (*)");

// The save dialog and the overwrite question: No to the question opens the dialog again. The
// chosen path, or empty when the dialog is cancelled. The dialog opens at start when one is given.
QString askForTarget(Procedure &command, const QString &title, const QString &start) {
    QString shown = start;
    for (;;) {
        QString path;
        command.step(2, [&] { path = command.prompts().saveFileName(title, saveFilters, shown); });
        if (path.isEmpty())
            return path;
        bool confirmed = true;
        command.step(3, [&] {
            if (fileExists(path))
                confirmed = command.prompts().question(
                    QStringLiteral("Are you sure you wish to overwrite ") + path +
                    QStringLiteral(" ?"));
        });
        if (confirmed)
            return path;
        shown = path;
    }
}

QString savedMessage(int rows, const QString &path) {
    return QStringLiteral("Saved %1 row(s) to %2").arg(rows).arg(path);
}

// A file that could not be written is no fault of the program: the user is told what happened
// to it and chooses another name.
void tellFileError(Prompts &prompts, const QString &error) {
    prompts.message(error + QStringLiteral("\r\rThe results were not saved. Choose another name "
                                           "or folder for them."));
}

// Asks for a file and writes it with save until it is saved, or the dialog is cancelled; a
// failure of the file itself brings the dialog back. save answers whether the file was saved,
// and puts the file's own failure in its second argument.
void saveUntilDone(ResultsHost &host, Procedure &command, const QString &title,
                   const std::function<bool(const QString &, QString &)> &save) {
    QString start;
    for (;;) {
        const QString path = askForTarget(command, title, start);
        if (path.isEmpty())
            return;
        QString fileError;
        if (save(path, fileError)) {
            host.showSaved(savedMessage(host.results().count(), path));
            return;
        }
        if (fileError.isEmpty())
            return;
        tellFileError(host.prompts(), fileError);
        start = path;
    }
}

void saveSpaced(ResultsHost &host) {
    Procedure command(host.prompts(), ErrorReport::location(
                                          ObjectNames::MainForm,
                                          ErrorLocations::clickOf(ObjectNames::SaveSpacedButton)));
    saveUntilDone(host, command, QStringLiteral("Save Results As Text File"),
                  [&](const QString &path, QString &fileError) {
                      command.step(4, [&] { host.setBusy(true); });
                      bool saved = false;
                      command.step(5, [&] {
                          saved = saveSpacedTextFile(host.results(), path, &host.progress(),
                                                     host.prompts(), &fileError);
                      });
                      command.step(6, [&] { host.setBusy(false); });
                      return saved;
                  });
}

void saveCommaDelimited(ResultsHost &host) {
    Procedure command(host.prompts(),
                      ErrorReport::location(ObjectNames::MainForm,
                                            ErrorLocations::clickOf(ObjectNames::SaveCommaButton)));
    saveUntilDone(host, command, QStringLiteral("Save As Comma Delim. Text File"),
                  [&](const QString &path, QString &fileError) {
                      command.step(4, [&] { host.setBusy(true); });
                      const bool saved =
                          writeCommaDelimitedFile(host.results(), path, command, &fileError);
                      command.step(9, [&] { host.setBusy(false); });
                      return saved;
                  });
}

void copyToClipboard(ResultsHost &host) {
    Procedure command(host.prompts(), ErrorReport::location(
                                          ObjectNames::MainForm,
                                          ErrorLocations::clickOf(ObjectNames::CopyResultsButton)));
    command.step(1, [&] { copyResultsToClipboard(host.results(), host.prompts()); });
    command.step(2, [&] { host.prompts().message(copiedToClipboardMessage()); });
}

} // namespace

QString copiedToClipboardMessage() {
    return QStringLiteral("Results have been copied to the clipboard.\r\rClick a text area where "
                          "you normally type and press Ctrl+V to paste the clipboard.");
}

void clearClipboard() {
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->clear();
}

void setClipboardText(const QString &text) {
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void copyResultsToClipboard(const ResultTable &table, Prompts &prompts) {
    Procedure procedure(prompts, ErrorReport::location(ErrorLocations::SharedModule,
                                                       ErrorLocations::CopyToClipboard));
    if (table.count() == 0)
        return;
    QString text;
    procedure.step(2, [&] { text = Exports::clipboardText(table); });
    procedure.step(5, [] { clearClipboard(); });
    procedure.step(6, [&] { setClipboardText(text); });
}

void connectExportCommands(ResultsHost &host) {
    const auto connectButton = [&host](QPushButton *button, void (*command)(ResultsHost &)) {
        QObject::connect(button, &QPushButton::clicked, button,
                         [&host, command] { command(host); });
    };
    connectButton(host.panel().saveSpacedButton(), &saveSpaced);
    connectButton(host.panel().saveCommaButton(), &saveCommaDelimited);
    connectButton(host.panel().copyButton(), &copyToClipboard);
}
