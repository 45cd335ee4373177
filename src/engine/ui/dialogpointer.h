#pragma once

#include <QCursor>

#include <optional>

class QByteArray;
class QString;
class QWidget;

// The pointer over a dialog of the main window: the window's hand over its buttons when there
// is one, the arrow elsewhere, and the hourglass everywhere while the dialog is busy.
void setDialogPointer(QWidget &dialog, const std::optional<QCursor> &hand, bool busy);

// The pointer drawn in a pointer file: a Windows cursor (.cur) or icon (.ico), an X bitmap or
// pixmap (.xbm, .xpm), or any other image Qt reads, whatever the file's name says. Its hotspot is
// where the file puts it: a cursor's in its first image's directory entry, an X bitmap's or
// pixmap's in x_hot and y_hot; the middle of the image for a file that names none or one outside
// the image. std::nullopt when the file is not there or is no image Qt reads.
std::optional<QCursor> pointerFromFile(const QString &path);
// The hotspot a pointer file's bytes name, as pointerFromFile reads it; (-1, -1) for none.
QPoint pointerHotspot(const QByteArray &bytes);
