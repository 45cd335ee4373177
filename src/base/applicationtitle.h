#pragma once

#include <QString>

// The caption of message and input boxes that name none: the long name cut before its last
// space, and again while it is longer than 40 characters. A name without a space stays whole.
QString applicationTitleFor(const QString &longName);

// The product's long name, also the main window's caption.
inline QString productName() {
    return QStringLiteral("Tessaline");
}

// The title derived once at start-up; before that, the title of the product's long name.
QString applicationTitle();
void setApplicationTitle(const QString &title);
