/*
 * Lets a test drive the program's asynchronous jobs as plain calls: each helper connects to the
 * job's finished or ended signal, starts it, and runs a local QEventLoop only if the job has not
 * already ended. The reading helpers pass any ReadError on to the prompts as an error report, as
 * the owner of a reading would, and still return what was read. RunHarness builds a ConverterSetup
 * on demand from its own fields. The first call makes the shared service, and later runs and
 * conversions reuse it. run wraps the caller's mode in BorrowedMode so the job never owns the
 * test's mode.
 */
#include "runharness.h"

#include "conversion/jobconversions.h"
#include "conversion/processpool.h"
#include "conversion/workerpool.h"

#include <QEventLoop>

QStringList readTextLines(const TextSource &text, Prompts &prompts) {
    std::optional<ReadError> error;
    // Lines read before an error are kept and returned alongside the reported error, so a test can
    // check both.
    QStringList lines = readTextLines(text, &error);
    if (error)
        prompts.errorReport(error->reportText());
    return lines;
}

QStringList readTextChunks(const TextSource &text, Prompts &prompts) {
    std::optional<ReadError> error;
    QStringList chunks = readTextChunks(text, &error);
    if (error)
        prompts.errorReport(error->reportText());
    return chunks;
}

bool isUnreadableTextFile(const TextSource &text, Prompts &prompts) {
    std::optional<ReadError> error;
    const bool unreadable = isUnreadableTextFile(text, &error);
    if (error)
        prompts.errorReport(error->reportText());
    return unreadable;
}

FilePreview previewWith(const QString &pdf, bool askPassword, const ConverterSetup &converter,
                        Prompts &prompts, ProgressModel *bar, bool pageMarkers) {
    PreviewJob job(pdf, askPassword, converter, bar);
    showPromptsOf(job, prompts);
    job.setPageMarkers(pageMarkers);
    FilePreview shown;
    QEventLoop loop;
    // Connected before start, so a preview that ends inside start still sets shown.
    QObject::connect(&job, &PreviewJob::finished, &loop, [&](const FilePreview &preview) {
        shown = preview;
        loop.quit();
    });
    job.start();
    // A job that finished during start has already emitted finished; entering exec then would wait
    // for a signal that never comes.
    if (!job.isFinished())
        loop.exec();
    return shown;
}

std::shared_ptr<ConversionService> lent(ConversionService &service) {
    // The deleter does nothing, so the job never deletes the service; the test must keep it alive
    // while any job still holds the pointer.
    return std::shared_ptr<ConversionService>(&service, [](ConversionService *) {});
}

RunReport runToEnd(ExtractionJob &job, Prompts &prompts) {
    showPromptsOf(job, prompts);
    QEventLoop loop;
    QObject::connect(&job, &ExtractionJob::finished, &loop, &QEventLoop::quit);
    job.start();
    if (!job.isFinished())
        loop.exec();
    return job.report();
}

CheckedText convertAndWait(const ConverterSetup &setup, const ConversionRequest &request) {
    JobConversions conversions(setup);
    QEventLoop loop;
    QObject::connect(&conversions, &JobConversions::ended, &loop, &QEventLoop::quit);
    const int id = conversions.start(request);
    // Same guard as in previewWith: a conversion already done needs no loop, and ended has already
    // been missed.
    if (!conversions.isDone(id))
        loop.exec();
    return checkText(conversions.take(id));
}

RunHarness::RunHarness(const QString &fakeConverter) : m_fake(fakeConverter) {
    if (fakeConverter.isEmpty())
        installation.locate();
    else
        installation.useProgram(fakeConverter);
}

ConverterSetup RunHarness::converter() {
    // pdftotext itself is the worker, which takes passwords; another program a process.
    if (!service && m_fake.isEmpty()) {
        // Tried only when no fake converter was given and no service was lent by useService; if
        // the worker cannot start, service stays null and the process pool below takes over.
        auto workers = std::make_shared<WorkerPool>(QStringLiteral(TESSALINE_CONVERT), 1);
        if (workers->canStart())
            service = std::move(workers);
    }
    if (!service)
        service = std::make_shared<ProcessPool>(installation.converterPath(), 1);
    ConverterSetup setup;
    setup.service = service;
    setup.paths = &installation;
    setup.cache = cache;
    setup.ocrLanguage = ocrLanguage;
    setup.pagesPerRange = pagesPerRange;
    return setup;
}

RunReport RunHarness::run(ExtractionMode &mode) {
    ExtractionJob job(
        std::make_unique<BorrowedMode>(mode),
        RunSettings{sources.paths(), askPassword, sourceColumn, keepDuplicates, pageColumn},
        converter(), results, progress);
    // Records each busyChanged value in order, so a test can check that busy went true and then
    // false.
    QObject::connect(&job, &ExtractionJob::busyChanged, [this](bool busy) { busyCalls << busy; });
    // Runs after the job is fully connected but before it starts, so a stop requested here applies
    // from the first file.
    if (onStart)
        onStart(job);
    return runToEnd(job, prompts);
}

RunReport RunHarness::run() {
    AllLinesMode mode;
    return run(mode);
}

QStringList RunHarness::firstCells() const {
    QStringList cells;
    for (const ResultRow &row : results.rows())
        cells << row.first;
    return cells;
}

CheckedText RunHarness::convert(const ConversionRequest &request) {
    return convertAndWait(converter(), request);
}
