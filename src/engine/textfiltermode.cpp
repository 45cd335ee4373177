#include "engine/textfiltermode.h"

#include "base/errorreport.h"

QString TextFilterMode::location() const {
    return ErrorReport::location(QStringLiteral("Form1"),
                                 m_kind == Kind::Containing ? QStringLiteral("PushButton2_Click")
                                                            : QStringLiteral("PushButton8_Click"));
}

RunShape TextFilterMode::shape() const {
    RunShape shape;
    shape.busyBeforeLayout = true;
    return shape;
}

QString TextFilterMode::missingInput() const {
    if (m_text.isEmpty())
        return QStringLiteral("Fill out text to use to extract lines.");
    return {};
}

bool TextFilterMode::accepts(const QString &line) const {
    const bool contains = lowerCase(line).contains(m_lowered);
    return m_kind == Kind::Containing ? contains : !contains;
}
