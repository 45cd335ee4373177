// The line-number list: every piece converted or refused with a reason, numbers in range,
// plain decimals rounded half to even, and the walk over a file's lines taking the numbers in
// the order given.
#include "fuzzcheck.h"

#include "engine/linenumbermode.h"
#include "engine/linenumbers.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace {

// The expected number for a plain decimal in the C locale ("-12", " 7.5 "), worked out on the
// digits rather than on a double; nothing when the piece is not of that form or too long to
// judge exactly.
std::optional<long long> plainDecimal(const QString &piece) {
    const QString trimmed = piece.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < trimmed.size() &&
        (trimmed.at(i) == QLatin1Char('-') || trimmed.at(i) == QLatin1Char('+')))
        negative = trimmed.at(i++) == QLatin1Char('-');
    long long whole = 0;
    qsizetype digits = 0;
    while (i < trimmed.size() && trimmed.at(i) >= QLatin1Char('0') &&
           trimmed.at(i) <= QLatin1Char('9')) {
        whole = whole * 10 + (trimmed.at(i++).unicode() - '0');
        if (++digits > 6)
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    QString fraction;
    if (i < trimmed.size() && trimmed.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < trimmed.size() && trimmed.at(i) >= QLatin1Char('0') &&
               trimmed.at(i) <= QLatin1Char('9'))
            fraction += trimmed.at(i++);
        if (fraction.isEmpty() || fraction.size() > 6)
            return std::nullopt;
    }
    if (i != trimmed.size())
        return std::nullopt;
    // Compare the fraction with one half, digit by digit.
    const QString padded = fraction.leftJustified(6, QLatin1Char('0'));
    const int sixths = padded.toInt();
    long long magnitude = whole;
    if (sixths > 500000 || (sixths == 500000 && whole % 2 == 1))
        ++magnitude;
    return negative ? -magnitude : magnitude;
}

void checkPieces(const QString &text, const QLocale &locale,
                 const std::vector<LineNumberPiece> &pieces) {
    const QStringList parts = text.split(QLatin1Char(','));
    FUZZ_CHECK(pieces.size() == size_t(parts.size()));
    for (size_t i = 0; i < pieces.size(); ++i) {
        const LineNumberPiece &piece = pieces[i];
        FUZZ_CHECK(piece.text == parts.at(qsizetype(i)));
        if (piece.number) {
            FUZZ_CHECK(piece.error.isEmpty());
            FUZZ_CHECK(*piece.number >= -32768 && *piece.number <= 32767);
        } else {
            FUZZ_CHECK(piece.error == QStringLiteral("Type mismatch") ||
                       piece.error == QStringLiteral("Overflow"));
        }
        if (piece.text.trimmed().isEmpty())
            FUZZ_CHECK(piece.error == QStringLiteral("Type mismatch"));
        // One piece converts the same alone as in the list.
        const LineNumberPiece alone = lineNumberPiece(piece.text, locale);
        FUZZ_CHECK(alone.number == piece.number && alone.error == piece.error);
        if (locale == QLocale::c()) {
            if (const std::optional<long long> expected = plainDecimal(piece.text)) {
                if (*expected >= -32768 && *expected <= 32767)
                    FUZZ_CHECK(piece.number && *piece.number == *expected);
                else
                    FUZZ_CHECK(piece.error == QStringLiteral("Overflow"));
            }
        }
    }
}

// The walk: a number is looked for only after the previous one was found, so the lines come
// out for the leading numbers that rise strictly and lie within the file.
void checkWalk(const std::vector<LineNumberPiece> &pieces, int lineCount) {
    QStringList lines;
    lines.reserve(lineCount);
    for (int i = 1; i <= lineCount; ++i)
        lines << QString::number(i);
    QStringList emitted;
    LineNumberMode::select(lines, pieces,
                           [&emitted](const QString &line, int) { emitted << line; });

    QStringList expected;
    int last = 0;
    for (const LineNumberPiece &piece : pieces) {
        if (!piece.number || *piece.number <= last || *piece.number > lineCount)
            break;
        last = *piece.number;
        expected << QString::number(last);
    }
    FUZZ_CHECK(emitted == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = Fuzz::text(data, size);
    for (const QLocale &locale :
         {QLocale::c(), QLocale(QLocale::German), QLocale(QLocale::Arabic)}) {
        const std::vector<LineNumberPiece> pieces = parseLineNumbers(text, locale);
        checkPieces(text, locale, pieces);
        if (locale != QLocale::c())
            continue;
        // Files as long as the largest number, one line shorter, and empty.
        int largest = 0;
        for (const LineNumberPiece &piece : pieces)
            largest = std::max(largest, piece.number.value_or(0));
        largest = std::min(largest, 4000);
        checkWalk(pieces, largest);
        checkWalk(pieces, std::max(0, largest - 1));
        checkWalk(pieces, 0);
    }
    return 0;
}
