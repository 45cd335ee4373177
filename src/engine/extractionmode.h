#pragma once

#include "engine/textfiles.h"

#include <QString>

#include <functional>

class Prompts;

// How a mode's run departs from the main window's "Extract All Lines".
struct RunShape {
    enum class Checks {
        InputThenFiles, // the mode's input check, then "No files added."
        InputOnly,      // no "No files added." test: an empty list runs over nothing
        FilesThenInput, // "No files added.", the columns, then the mode's input check
    };
    Checks checks = Checks::InputThenFiles;
    // The busy pointer shows from before the column set-up, not only per file.
    bool busyBeforeLayout = false;
    // Per file: the bar's value and "Processing: " caption; the
    // bar is reset at the end. Dialog runs leave the bar to the conversion.
    bool windowProgress = true;
    // The busy pointer goes before the final message rather than after it.
    bool idleBeforeFinalMessage = true;
};

// What one extraction mode adds to the run skeleton: its input check, how it turns one file's
// text into stored texts, and the location its error reports name.
class ExtractionMode {
public:
    // A text to store and the page (from 1) on which it begins in the converted text.
    using Emit = std::function<void(const QString &stored, int page)>;

    virtual ~ExtractionMode() = default;

    // The error-report location of the command that runs this mode.
    virtual QString location() const = 0;
    virtual RunShape shape() const { return {}; }
    // The message that ends the run before it starts because an input is missing; empty when
    // the inputs are fine.
    virtual QString missingInput() const { return {}; }
    // Once per run, after the columns are set up and before the first file.
    virtual void prepare(Prompts &prompts) { Q_UNUSED(prompts); }
    // Before each file is converted.
    virtual void beginFile(const QString &path) { Q_UNUSED(path); }
    // Reads one converted text and emits the texts to store, in order.
    virtual void extract(const TextSource &text, Prompts &prompts, const Emit &emit) = 0;
};

// A mode that tests the text line by line, with form feeds removed and empty lines skipped.
class LineFilterMode : public ExtractionMode {
public:
    void extract(const TextSource &text, Prompts &prompts, const Emit &emit) override;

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

// Follows the pages of a converted text read line by line: the converter ends every page with a
// form feed, so a line begins on the page after the form feeds before its first other character.
class PageCounter {
public:
    // The page on which line begins; call once per line, in order.
    int pageOf(const QString &line);

private:
    int m_feedsBefore = 0;
};
