#include "engine/extractionmode.h"

#include "app/errorreport.h"
#include "engine/textfiles.h"

QString withoutFormFeeds(const QString &line) {
    if (!line.contains(QChar(12)))
        return line;
    QString stripped = line;
    stripped.remove(QChar(12));
    return stripped;
}

void LineFilterMode::extract(const QString &textPath, Prompts &prompts, const Emit &emit) {
    const QStringList lines = readFileToStringFsoLine(textPath, prompts);
    for (const QString &line : lines) {
        const QString stored = withoutFormFeeds(line);
        if (!stored.isEmpty() && accepts(stored))
            emit(stored);
    }
}

QString AllLinesMode::location() const {
    return ErrorReport::location(QStringLiteral("Form1"), QStringLiteral("PushButton13_Click"));
}
