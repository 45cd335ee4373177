#pragma once

#include "conversion/conversionrequest.h"
#include "conversion/converterpaths.h"
#include "engine/extractionjob.h"
#include "engine/extractionmode.h"
#include "engine/previewjob.h"
#include "engine/progressmodel.h"
#include "filelist/sourcefilelist.h"
#include "results/resulttable.h"
#include "scriptedprompts.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class ConversionService;
class TextCache;

// A mode that lends another, so a test can run a mode it keeps and look at it afterwards.
class BorrowedMode final : public ExtractionMode {
public:
    explicit BorrowedMode(ExtractionMode &mode) : m_mode(mode) {}
    QString location() const override { return m_mode.location(); }
    RunShape shape() const override { return m_mode.shape(); }
    QString missingInput() const override { return m_mode.missingInput(); }
    void prepare() override { m_mode.prepare(); }
    void beginFile(const QString &path) override { m_mode.beginFile(path); }
    std::optional<ReadError> extract(const TextSource &text, const Emit &emit,
                                     const StopFlag *stop = nullptr) const override {
        return m_mode.extract(text, emit, stop);
    }
    bool readsLinesAlone() const override { return m_mode.readsLinesAlone(); }
    void extractLines(QByteArrayView piece, LinePosition &position,
                      const Emit &emit) const override {
        m_mode.extractLines(piece, position, emit);
    }

private:
    ExtractionMode &m_mode;
};

// Read as the owner of a reading does: what is read, and any error shown through prompts.
QStringList readTextLines(const TextSource &text, Prompts &prompts);
QStringList readTextChunks(const TextSource &text, Prompts &prompts);
bool isUnreadableTextFile(const TextSource &text, Prompts &prompts);

// Previews pdf through converter, its prompts shown through prompts, waiting for its end.
FilePreview previewWith(const QString &pdf, bool askPassword, const ConverterSetup &converter,
                        Prompts &prompts, ProgressModel *bar, bool pageMarkers = false);

// A service the test owns, lent to a job without being deleted by it.
std::shared_ptr<ConversionService> lent(ConversionService &service);

// Runs one job to its end in the test's event loop, its prompts shown through prompts: the
// report.
RunReport runToEnd(ExtractionJob &job, Prompts &prompts);

// Converts one request through setup, waiting for its end: the classified result. The caller
// deletes its text file with finishConversion.
CheckedText convertAndWait(const ConverterSetup &setup, const ConversionRequest &request);

// Everything a run works on, owned in one place, with scripted answers and the options as plain
// flags. The converter is one worker (poppler, as pdftotext), or the given program when there is
// one, run one process at a time; a test may lend another service.
struct RunHarness {
    explicit RunHarness(const QString &fakeConverter = QString());
    Q_DISABLE_COPY_MOVE(RunHarness)

    RunReport run(ExtractionMode &mode);
    // "Extract All Lines".
    RunReport run();
    // The first cell of every result row.
    QStringList firstCells() const;
    // Converts through the harness's converter, outside a run.
    CheckedText convert(const ConversionRequest &request);

    void useService(ConversionService &service) { this->service = lent(service); }
    ConverterSetup converter();

    ScriptedPrompts prompts;
    SourceFileList sources;
    ResultTable results;
    ProgressModel progress;
    ConverterPaths installation;
    std::shared_ptr<ConversionService> service;
    TextCache *cache = nullptr;
    QString ocrLanguage;                      // scanned pages read with OCR in it; empty: none
    int pagesPerRange = DefaultPagesPerRange; // a long document's share per converter
    bool askPassword = false;
    bool sourceColumn = false;
    bool keepDuplicates = false;
    bool pageColumn = false;
    // Called with the job before it starts, e.g. to watch it or to stop it.
    std::function<void(ExtractionJob &)> onStart;
    QList<bool> busyCalls;

private:
    QString m_fake;
};
