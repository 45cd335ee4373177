#pragma once

#include <QString>

#include <functional>

class Prompts;
class QAbstractItemView;
class QPoint;

// Opens a listed PDF in the desktop's default viewer. A file that is gone is said so.
void openPdf(const QString &path, Prompts &prompts);
// Shows the folder that holds a listed PDF, with the file selected where the file manager can.
void showInFolder(const QString &path, Prompts &prompts);

// Gives a list of PDFs or of results the context menu "Open PDF" / "Show in Folder" for the PDF
// of the row under the pointer; nothing over an empty place or a row whose PDF is not known.
// pathOfRow gives the PDF of a 0-based row, or an empty text.
void addSourceMenu(QAbstractItemView &view, Prompts &prompts,
                   std::function<QString(int row)> pathOfRow);
