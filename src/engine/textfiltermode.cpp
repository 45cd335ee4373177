/*
 * Keeps or drops lines by whether they hold the search text, according to Kind; one matcher
 * decides accepts(), names the input problem and backs the sieve used on raw bytes.
 */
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
    // An empty text is reported first; otherwise the matcher's own problem is the answer.
    if (m_matcher.text().isEmpty())
        return QStringLiteral("Fill out text to use to extract lines.");
    return m_matcher.problem();
}

bool TextFilterMode::accepts(const QString &line) const {
    const bool contains = m_matcher.matches(line);
    // NotContaining keeps exactly the lines Containing would drop.
    return m_kind == Kind::Containing ? contains : !contains;
}

LineFilterMode::ByteTest TextFilterMode::byteTest() const {
    // A line that cannot hold the text is refused by "Containing" and taken by "Not Containing".
    return {&m_sieve, m_kind == Kind::NotContaining};
}
