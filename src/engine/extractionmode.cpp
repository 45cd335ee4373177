#include "engine/extractionmode.h"

#include "base/errorreport.h"
#include "base/legacynames.h"
#include "engine/textfiles.h"

QString withoutFormFeeds(const QString &line) {
    if (!line.contains(QChar(12)))
        return line;
    QString stripped = line;
    stripped.remove(QChar(12));
    return stripped;
}

QString lowerCase(const QString &text) {
    // Full lower-casing only ever lengthens a text (U+0130 becomes two characters); when it
    // did not, it agrees with the simple mapping.
    QString lowered = text.toLower();
    if (lowered.size() == text.size())
        return lowered;
    lowered = text;
    QChar *out = lowered.data();
    for (qsizetype i = 0; i < lowered.size(); ++i) {
        const QChar c = out[i];
        if (c.isHighSurrogate() && i + 1 < lowered.size() && out[i + 1].isLowSurrogate()) {
            const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, out[i + 1]));
            if (QChar::requiresSurrogates(lower)) {
                out[i] = QChar(QChar::highSurrogate(lower));
                out[i + 1] = QChar(QChar::lowSurrogate(lower));
            }
            ++i;
            continue;
        }
        const char32_t lower = QChar::toLower(char32_t(c.unicode()));
        if (!QChar::requiresSurrogates(lower))
            out[i] = QChar(char16_t(lower));
    }
    return lowered;
}

void LineFilterMode::extract(const QString &textPath, Prompts &prompts, const Emit &emit) {
    forEachLine(textPath, prompts, [&](const QString &line) {
        const QString stored = withoutFormFeeds(line);
        if (!stored.isEmpty() && accepts(stored))
            emit(stored);
        return true;
    });
}

QString AllLinesMode::location() const {
    return ErrorReport::location(ObjectNames::MainForm,
                                 ErrorLocations::clickOf(ObjectNames::AllLinesButton));
}
