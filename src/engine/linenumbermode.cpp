#include "engine/linenumbermode.h"

#include "app/errorreport.h"
#include "engine/textfiles.h"

QString LineNumberMode::location() const {
    return ErrorReport::location(QStringLiteral("Form1"), QStringLiteral("PushButton7_Click"));
}

RunShape LineNumberMode::shape() const {
    RunShape shape;
    shape.checks = RunShape::Checks::InputOnly;
    shape.busyBeforeLayout = true;
    return shape;
}

QString LineNumberMode::missingInput() const {
    if (m_text().isEmpty())
        return QStringLiteral("Fill out text to use to extract lines.");
    return {};
}

void LineNumberMode::prepare(Prompts &prompts) {
    m_numbers = parseLineNumbers(m_text());
    Procedure procedure(prompts, location());
    for (const LineNumberPiece &piece : m_numbers) {
        procedure.step(4, [&] {
            if (!piece.number)
                throw StepError(piece.error);
        });
    }
}

void LineNumberMode::extract(const QString &textPath, Prompts &prompts, const Emit &emit) {
    select(readFileToStringFsoLine(textPath, prompts), m_numbers, emit);
}

void LineNumberMode::select(const QStringList &lines, const std::vector<LineNumberPiece> &numbers,
                            const Emit &emit) {
    size_t next = 0;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (next >= numbers.size())
            return;
        const std::optional<int> &wanted = numbers[next].number;
        if (wanted && qsizetype(*wanted) == index + 1) {
            emit(lines.at(index));
            ++next;
        }
    }
}
