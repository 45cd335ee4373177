#pragma once

#include <QString>

// The caption of message and input boxes that name none: the long name cut before its last
// space, and again while it is longer than 40 characters. A name without a space stays whole.
QString applicationTitleFor(const QString &longName);

// The product's long name, also the main window's caption.
inline QString productName() { return QStringLiteral("Tessaline"); }
