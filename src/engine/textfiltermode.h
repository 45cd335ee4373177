#pragma once

#include "engine/extractionmode.h"

#include <functional>

// "Extract All Lines Containing This Text:" and "Extract All Lines Not Contain. This Text:":
// a line is kept by whether it holds the search text, case ignored. The text is read afresh for
// every line, so an edit during a run applies to the lines that follow.
class TextFilterMode final : public LineFilterMode {
public:
    enum class Kind { Containing, NotContaining };
    using TextSource = std::function<QString()>;

    TextFilterMode(Kind kind, TextSource text) : m_kind(kind), m_text(std::move(text)) {}

    QString location() const override;
    RunShape shape() const override;
    QString missingInput() const override;

protected:
    bool accepts(const QString &line) const override;

private:
    Kind m_kind;
    TextSource m_text;
    // The last search text and its lowered form, so an unchanged text is lowered once.
    mutable QString m_lastText;
    mutable QString m_lastLowered;
};
