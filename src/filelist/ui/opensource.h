#pragma once

#include <QList>
#include <QString>

#include <functional>

class Prompts;
class QAbstractItemView;
class QPoint;

// Opens a listed PDF in the desktop's default viewer. A file that is gone is said so.
void openPdf(const QString &path, Prompts &prompts);
// Shows the folder that holds a listed PDF, with the file selected where the file manager can.
void showInFolder(const QString &path, Prompts &prompts);

// An entry a list adds to its rows' menu, before the others: its caption and what it does with
// the 0-based row the menu was asked on.
struct RowMenuEntry {
    QString caption;
    std::function<void(int row)> action;
};

// Gives a list of PDFs or of results the context menu "Open PDF" / "Show in Folder" for the PDF
// of the row under the pointer, after the entries of first; nothing over an empty place or a
// row whose PDF is not known. pathOfRow gives the PDF of a 0-based row, or an empty text.
void addSourceMenu(QAbstractItemView &view, Prompts &prompts,
                   std::function<QString(int row)> pathOfRow, QList<RowMenuEntry> first = {});
