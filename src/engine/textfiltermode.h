#pragma once

#include "base/textmatching.h"
#include "engine/extractionmode.h"
#include "engine/linescan.h"

// "Extract All Lines Containing This Text:" and "Extract All Lines Not Contain. This Text:":
// a line is kept by whether it holds the search text, as the matching options compare them
// (by default, letter case ignored).
class TextFilterMode final : public LineFilterMode {
public:
    enum class Kind { Containing, NotContaining };
    TextFilterMode(Kind kind, QString text, MatchOptions options = {})
        : m_kind(kind), m_matcher(text, options), m_sieve(m_matcher, true) {}

    QString location() const override;
    RunShape shape() const override;
    // Also refuses a regular expression that does not compile, saying why.
    QString missingInput() const override;
    // The text itself, for lines that hold it.
    std::vector<TextMatcher> highlights() const override {
        return m_kind == Kind::Containing ? std::vector<TextMatcher>{m_matcher}
                                          : std::vector<TextMatcher>{};
    }

protected:
    bool accepts(const QString &line) const override;
    ByteTest byteTest() const override;

private:
    Kind m_kind;
    TextMatcher m_matcher;
    LineSieve m_sieve; // the lines that may hold the text
};
