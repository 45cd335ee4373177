#pragma once

#include "engine/extractionmode.h"

#include <QStringList>

#include <functional>

// "Extract Lines Containing These Text Sets": every line that holds any text of the set, case
// ignored. A line is offered once per text it holds, so with duplicates kept a line holding two
// texts gives two rows. Lines are stored as read, form feeds and all.
class TextSetMode final : public ExtractionMode {
public:
    struct Inputs {
        std::function<QStringList()> texts = [] { return QStringList(); };
        // Before each file: the run's only progress display.
        std::function<void(const QString &path)> onFile;
        // Around the test of each line.
        std::function<void()> beforeLine;
        std::function<void()> afterLine;
    };

    explicit TextSetMode(Inputs inputs) : m_inputs(std::move(inputs)) {}

    QString location() const override;
    RunShape shape() const override;
    QString missingInput() const override;
    void beginFile(const QString &path) override;
    void extract(const QString &textPath, Prompts &prompts, const Emit &emit) override;

    // The offers for one file's lines.
    void select(const QStringList &lines, const Emit &emit);

private:
    Inputs m_inputs;
    QStringList m_lastTexts;
    QStringList m_lowered;
};
