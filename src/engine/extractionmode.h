#pragma once

#include "base/textmatching.h"
#include "engine/textfiles.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class LineSieve;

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
    // Where a piece of a text begins, for modes that read line by line: whether it is the text's
    // start, and the form feeds before it (pages end with one).
    struct LinePosition {
        bool atTextStart = true;
        qint64 feeds = 0;
    };

    virtual ~ExtractionMode() = default;
    // The texts a row of this mode was found by, for a view to mark; none for modes that take
    // lines whatever they hold.
    virtual std::vector<TextMatcher> highlights() const { return {}; }

    // The error-report location of the command that runs this mode.
    virtual QString location() const = 0;
    virtual RunShape shape() const { return {}; }
    // The message that ends the run before it starts because an input is missing; empty when
    // the inputs are fine.
    virtual QString missingInput() const { return {}; }
    // Once per run, after the columns are set up and before the first file.
    virtual void prepare() {}
    // Before each file is converted, on the thread that runs the job.
    virtual void beginFile(const QString &path) { Q_UNUSED(path); }
    // Reads one converted text and emits the texts to store, in order, until stop is set; a
    // text that cannot be read whole gives its error after the texts read before it. Called
    // from reading threads, several files at once: it changes nothing of the mode. Modes that
    // read lines alone are run through extractLines(); their extract() decodes every line and
    // is what extractLines() is held to.
    virtual std::optional<ReadError> extract(const TextSource &text, const Emit &emit,
                                             const StopFlag *stop = nullptr) const = 0;

    // True when the mode takes each line on its own (nothing but the page carries over from one
    // line to the next), so a text can be read in pieces cut at line ends, in parallel.
    virtual bool readsLinesAlone() const { return false; }
    // The rows of one piece of UTF-8 text made of whole lines (LF ends a line; only the text's
    // last line may lack it), as extract() gives them for those lines. position says where the
    // piece begins and is advanced past it. Safe to call from several threads at once on the same
    // mode. Does nothing unless readsLinesAlone().
    virtual void extractLines(QByteArrayView piece, LinePosition &position, const Emit &emit) const;
};

// A mode that tests the text line by line, with form feeds removed and empty lines skipped.
class LineFilterMode : public ExtractionMode {
public:
    std::optional<ReadError> extract(const TextSource &text, const Emit &emit,
                                     const StopFlag *stop = nullptr) const override;
    bool readsLinesAlone() const override { return true; }
    void extractLines(QByteArrayView piece, LinePosition &position,
                      const Emit &emit) const override;

protected:
    // The LineFilter: whether a non-empty line, form feeds removed, becomes a row. Called from
    // several threads at once by extractLines().
    virtual bool accepts(const QString &line) const = 0;

    // What a line's bytes tell of accepts() before the line is decoded: the lines sieve rules out
    // are refused untested, or, when ruledOutAccepted, taken untested; the others are decoded and
    // tested. With no sieve every line is tested.
    struct ByteTest {
        const LineSieve *sieve = nullptr;
        bool ruledOutAccepted = false;
    };
    virtual ByteTest byteTest() const { return {}; }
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
