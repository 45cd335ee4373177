#include "engine/ui/dialogpointer.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QtEndian>

void setDialogPointer(QWidget &dialog, const std::optional<QCursor> &hand, bool busy) {
    if (busy)
        dialog.setCursor(Qt::WaitCursor);
    else
        dialog.unsetCursor();
    // A button's own pointer would show through the hourglass, so it goes while busy.
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (hand && !busy)
            button->setCursor(*hand);
        else
            button->unsetCursor();
    }
}

namespace {

constexpr QPoint NoHotspot(-1, -1);
// No pointer file comes near it; a larger file is not a pointer.
constexpr qint64 MaxPointerFileBytes = 4 << 20;

// A Windows cursor file: a directory of images after a six-byte header (0, 2, count), each
// entry sixteen bytes with the image's hotspot at 4 and 6, where an icon has its planes and
// bits per pixel.
QPoint cursorFileHotspot(const QByteArray &bytes) {
    if (bytes.size() < 6 + 16)
        return NoHotspot;
    const auto word = [&bytes](qsizetype at) {
        return int(qFromLittleEndian<quint16>(bytes.constData() + at));
    };
    if (word(0) != 0 || word(2) != 2 || word(4) < 1)
        return NoHotspot;
    return {word(6 + 4), word(6 + 6)};
}

// An X bitmap: C source with "#define NAME_x_hot X" and "#define NAME_y_hot Y".
QPoint bitmapHotspot(const QString &text) {
    static const QRegularExpression xHot(QStringLiteral("#define\\s+\\w*x_hot\\s+(\\d+)"));
    static const QRegularExpression yHot(QStringLiteral("#define\\s+\\w*y_hot\\s+(\\d+)"));
    const QRegularExpressionMatch x = xHot.match(text);
    const QRegularExpressionMatch y = yHot.match(text);
    if (!x.hasMatch() || !y.hasMatch())
        return NoHotspot;
    return {x.captured(1).toInt(), y.captured(1).toInt()};
}

// An X pixmap: its first string holds "WIDTH HEIGHT COLOURS CHARS [X_HOT Y_HOT]".
QPoint pixmapHotspot(const QString &text) {
    static const QRegularExpression values(
        QStringLiteral("\\{[^\"]*\"\\s*\\d+\\s+\\d+\\s+\\d+\\s+\\d+\\s+(\\d+)\\s+(\\d+)"));
    const QRegularExpressionMatch match = values.match(text);
    if (!match.hasMatch())
        return NoHotspot;
    return {match.captured(1).toInt(), match.captured(2).toInt()};
}

} // namespace

QPoint pointerHotspot(const QByteArray &bytes) {
    const QPoint cursor = cursorFileHotspot(bytes);
    if (cursor != NoHotspot)
        return cursor;
    const QString text = QString::fromLatin1(bytes.left(64 * 1024));
    if (text.contains(QStringLiteral("XPM")))
        return pixmapHotspot(text);
    return bitmapHotspot(text);
}

std::optional<QCursor> pointerFromFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxPointerFileBytes)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QImage image;
    // The name's suffix is a hint only: HAND-M.CUR may hold any image.
    if (!image.loadFromData(bytes, QFileInfo(path).suffix().toLatin1().constData()) &&
        !image.loadFromData(bytes))
        return std::nullopt;
    QPoint hotspot = pointerHotspot(bytes);
    if (!image.rect().contains(hotspot))
        hotspot = NoHotspot;
    return QCursor(QPixmap::fromImage(image), hotspot.x(), hotspot.y());
}
