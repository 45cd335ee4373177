#pragma once

#include "engine/extractionmode.h"

// "Extract All Lines Containing This Text:" and "Extract All Lines Not Contain. This Text:":
// a line is kept by whether it holds the search text, case ignored.
class TextFilterMode final : public LineFilterMode {
public:
    enum class Kind { Containing, NotContaining };
    TextFilterMode(Kind kind, QString text)
        : m_kind(kind), m_text(std::move(text)), m_lowered(lowerCase(m_text)) {}

    QString location() const override;
    RunShape shape() const override;
    QString missingInput() const override;

protected:
    bool accepts(const QString &line) const override;

private:
    Kind m_kind;
    QString m_text;
    QString m_lowered;
};
