#include "engine/textfiltermode.h"

#include "base/errorreport.h"
#include "base/legacynames.h"

QString TextFilterMode::location() const {
    return ErrorReport::location(ObjectNames::MainForm,
                                 ErrorLocations::clickOf(m_kind == Kind::Containing
                                                             ? ObjectNames::ContainingButton
                                                             : ObjectNames::NotContainingButton));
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
