#include "engine/textfiltermode.h"

#include "app/errorreport.h"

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
    if (m_text().isEmpty())
        return QStringLiteral("Fill out text to use to extract lines.");
    return {};
}

bool TextFilterMode::accepts(const QString &line) const {
    const QString text = m_text();
    if (text != m_lastText || m_lastLowered.isNull()) {
        m_lastText = text;
        m_lastLowered = lowerCase(text);
    }
    const bool contains = lowerCase(line).contains(m_lastLowered);
    return m_kind == Kind::Containing ? contains : !contains;
}
