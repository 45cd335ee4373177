#pragma once

#include <QString>

#include <functional>

class Prompts;

// What one extraction mode adds to the run skeleton: its input check, how it turns one file's
// text into stored texts, and the location its error reports name.
class ExtractionMode {
public:
    using Emit = std::function<void(const QString &stored)>;

    virtual ~ExtractionMode() = default;

    // The error-report location of the command that runs this mode.
    virtual QString location() const = 0;
    // Checks the mode's inputs before the run; false ends the run after the mode's own message.
    virtual bool checkInput(Prompts &prompts) const {
        Q_UNUSED(prompts);
        return true;
    }
    // Reads one converted text file and emits the texts to store, in order.
    virtual void extract(const QString &textPath, Prompts &prompts, const Emit &emit) = 0;
};

// A mode that tests the text line by line, with form feeds removed and empty lines skipped.
class LineFilterMode : public ExtractionMode {
public:
    void extract(const QString &textPath, Prompts &prompts, const Emit &emit) override;

protected:
    // The LineFilter: whether a non-empty line, form feeds removed, becomes a row.
    virtual bool accepts(const QString &line) const = 0;
};

// "Extract All Lines": every non-empty line.
class AllLinesMode final : public LineFilterMode {
public:
    QString location() const override;

protected:
    bool accepts(const QString &) const override { return true; }
};

// The line with every form feed (code 12) removed.
QString withoutFormFeeds(const QString &line);
