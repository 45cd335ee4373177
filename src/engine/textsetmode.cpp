#include "engine/textsetmode.h"

#include "base/errorreport.h"
#include "base/legacynames.h"
#include "engine/textfiles.h"

TextSetMode::TextSetMode(QStringList texts, std::function<void(const QString &path)> onFile)
    : m_texts(std::move(texts)), m_onFile(std::move(onFile)) {
    for (const QString &text : std::as_const(m_texts))
        m_lowered << lowerCase(text);
}

QString TextSetMode::location() const {
    return ErrorReport::location(ObjectNames::TextSetForm,
                                 ErrorLocations::clickOf(ObjectNames::TextSetStartButton));
}

RunShape TextSetMode::shape() const {
    RunShape shape;
    shape.checks = RunShape::Checks::FilesThenInput;
    shape.busyBeforeLayout = true;
    shape.windowProgress = false;
    shape.idleBeforeFinalMessage = false;
    return shape;
}

QString TextSetMode::missingInput() const {
    if (m_texts.isEmpty())
        return QStringLiteral("Fill out combobox text to use to extract lines.");
    return {};
}

void TextSetMode::beginFile(const QString &path) {
    if (m_onFile)
        m_onFile(path);
}

void TextSetMode::extract(const QString &textPath, Prompts &prompts, const Emit &emit) {
    forEachLine(textPath, prompts, [&](const QString &line) {
        select(QStringList{line}, emit);
        return true;
    });
}

void TextSetMode::select(const QStringList &lines, const Emit &emit) {
    for (const QString &line : lines) {
        const QString lowered = lowerCase(line);
        for (const QString &text : std::as_const(m_lowered)) {
            if (lowered.contains(text))
                emit(line);
        }
    }
}
