/*
 * Derives the caption for boxes that name none, and keeps a title set at start-up in a
 * function-local static.
 */
#include "base/applicationtitle.h"

namespace {
QString &storedTitle() {
    static QString title;
    return title;
}
} // namespace

QString applicationTitleFor(const QString &longName) {
    qsizetype space = longName.lastIndexOf(QLatin1Char(' '));
    if (space < 0)
        return longName;
    QString title = longName.left(space);
    // Each pass drops the last word: a 50-character name keeps being cut at a space until 40
    // characters or fewer remain, or no space is left.
    while (title.size() > 40) {
        space = title.lastIndexOf(QLatin1Char(' '));
        if (space < 0)
            break;
        title = title.left(space);
    }
    return title;
}

QString applicationTitle() {
    const QString &title = storedTitle();
    return title.isEmpty() ? applicationTitleFor(productName()) : title;
}

void setApplicationTitle(const QString &title) {
    storedTitle() = title;
}
