#include "engine/linenumbers.h"

#include <QStringList>

#include <cmath>

namespace {
const QString TypeMismatch = QStringLiteral("Type mismatch");
const QString Overflow = QStringLiteral("Overflow");

double roundHalfToEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction > 0.5)
        return floor + 1;
    if (fraction < 0.5)
        return floor;
    // Example: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3, which is odd, so the result
    // is -2.
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1;
}

std::optional<double> toNumber(const QString &text, const QLocale &locale) {
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}
} // namespace

LineNumberPiece lineNumberPiece(const QString &piece, const QLocale &locale) {
    LineNumberPiece result;
    result.text = piece;
    const QString trimmed = piece.trimmed();
    const std::optional<double> value =
        trimmed.isEmpty() ? std::nullopt : toNumber(trimmed, locale);
    // A piece that is blank, fails to parse or is not finite counts as a type mismatch.
    if (!value || !std::isfinite(*value)) {
        result.error = TypeMismatch;
        return result;
    }
    const double rounded = roundHalfToEven(*value);
    // The range is checked after rounding: 32767.4 gives 32767, but 32767.5 rounds to 32768 and
    // overflows.
    if (rounded < -32768.0 || rounded > 32767.0) {
        result.error = Overflow;
        return result;
    }
    result.number = int(rounded);
    return result;
}

std::vector<LineNumberPiece> parseLineNumbers(const QString &text, const QLocale &locale) {
    std::vector<LineNumberPiece> pieces;
    // Empty parts are kept, so "1,,2" gives three pieces with a mismatch in the middle.
    const QStringList parts = text.split(QLatin1Char(','));
    pieces.reserve(size_t(parts.size()));
    for (const QString &part : parts)
        pieces.push_back(lineNumberPiece(part, locale));
    return pieces;
}
