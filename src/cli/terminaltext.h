#pragma once

#include <QString>
#include <QTextStream>

// The text with its control characters (C0 but line feed and tab, DEL, C1) shown as \xNN: a file
// name or a PDF's text could otherwise move a terminal's cursor, clear its screen, retitle its
// window or hide what follows.
QString withControlsShown(const QString &text);
// True when stream writes to a terminal.
bool writesToTerminal(const QTextStream &stream);
// The text as it may go to stream: controls shown when a person reads it on a terminal, as it is
// for a program.
QString forReader(const QTextStream &stream, const QString &text);
