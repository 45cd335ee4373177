#pragma once

#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

// One piece of the line-number list: a whole number, or the piece as typed when it could not
// be converted (such a piece equals no line number).
struct LineNumberPiece {
    std::optional<int> number;
    QString text;
    QString error; // why the piece could not be converted; empty for a number
};

// Converts one piece as the whole-number conversion of the locale does: blanks around it are
// allowed, a fraction is rounded to the nearest whole number with halves to even, and the
// result must lie in -32,768 to 32,767.
LineNumberPiece lineNumberPiece(const QString &piece, const QLocale &locale = QLocale());

// The list typed in the line-number box, split at every ",", each piece converted in order.
std::vector<LineNumberPiece> parseLineNumbers(const QString &text,
                                              const QLocale &locale = QLocale());
