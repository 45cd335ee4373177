#pragma once

#include "base/textmatching.h"
#include "engine/extractionmode.h"
#include "engine/linescan.h"

#include <QStringList>

#include <functional>
#include <vector>

// "Extract Lines Containing These Text Sets": every line that holds any text of the set, as the
// matching options compare them (by default, letter case ignored). A line is offered once per text
// it holds, so with duplicates kept a line holding two texts gives two rows. Lines are stored as
// read, form feeds and all.
class TextSetMode final : public ExtractionMode {
public:
    // onFile is told of each file before it is read: the run's only progress display.
    explicit TextSetMode(QStringList texts, MatchOptions options = {},
                         std::function<void(const QString &path)> onFile = nullptr);

    QString location() const override;
    RunShape shape() const override;
    // Also refuses a regular expression of the set that does not compile, saying why.
    QString missingInput() const override;
    void beginFile(const QString &path) override;
    std::vector<TextMatcher> highlights() const override { return m_matchers; }
    std::optional<ReadError> extract(const TextSource &text, const Emit &emit,
                                     const StopFlag *stop = nullptr) const override;
    bool readsLinesAlone() const override { return true; }
    void extractLines(QByteArrayView piece, LinePosition &position,
                      const Emit &emit) const override;

    // The offers for one file's lines.
    void select(const QStringList &lines, const Emit &emit) const;

private:
    void selectLine(const QString &line, int page, const Emit &emit) const;

    QStringList m_texts;
    std::vector<TextMatcher> m_matchers;
    LineSieve m_sieve; // the lines that may hold a text of the set
    std::function<void(const QString &path)> m_onFile;
};
