#include "engine/textsetmode.h"

#include "app/errorreport.h"
#include "engine/textfiles.h"

QString TextSetMode::location() const {
    return ErrorReport::location(QStringLiteral("Form3"), QStringLiteral("PushButton4_Click"));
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
    if (m_inputs.texts().isEmpty())
        return QStringLiteral("Fill out combobox text to use to extract lines.");
    return {};
}

void TextSetMode::beginFile(const QString &path) {
    if (m_inputs.onFile)
        m_inputs.onFile(path);
}

void TextSetMode::extract(const QString &textPath, Prompts &prompts, const Emit &emit) {
    forEachLine(textPath, prompts, [&](const QString &line) {
        select(QStringList{line}, emit);
        return true;
    });
}

void TextSetMode::select(const QStringList &lines, const Emit &emit) {
    for (const QString &line : lines) {
        if (m_inputs.beforeLine)
            m_inputs.beforeLine();
        // The set is read afresh for every line; its lowered form only when it changed.
        const QStringList texts = m_inputs.texts();
        if (texts != m_lastTexts || m_lowered.size() != texts.size()) {
            m_lastTexts = texts;
            m_lowered.clear();
            for (const QString &text : texts)
                m_lowered << lowerCase(text);
        }
        const QString lowered = lowerCase(line);
        for (const QString &text : std::as_const(m_lowered)) {
            if (lowered.contains(text))
                emit(line);
        }
        if (m_inputs.afterLine)
            m_inputs.afterLine();
    }
}
