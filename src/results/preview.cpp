/*
 * Builds the preview rows for one PDF, and the message rows shown when it cannot be read.
 * PreviewJob runs one conversion. start asks for the password and starts the conversion, and the
 * ended signal of its JobConversions leads to finish. finish takes the result and fills the rows
 * in numbered steps, then emits finished once, either with those rows or marked cancelled. Flags
 * for prompting, finishing, cancelled and finished let cancel arrive at any point without ending
 * the job under an open box or emitting twice.
 */
#include "results/preview.h"

#include "base/errorreport.h"
#include "base/filepaths.h"
#include "base/legacynames.h"
#include "engine/extractionmode.h"

namespace {

// The name comes from the text path derived for the PDF, with its folder and extension removed.
QString previewName(const QString &pdfPath) {
    return pathWithoutExtension(fileNameOfPath(textPathFor(pdfPath)));
}

} // namespace

// Page 3 gives "--- Page 3 ---".
QString previewPageMarker(int page) {
    return QStringLiteral("--- Page %1 ---").arg(page);
}

QString previewProtectedMessage(const QString &pdfPath) {
    return QStringLiteral("The file ") + previewName(pdfPath) +
           QStringLiteral(" can not be read by this software - password protected.");
}

QString previewFailureMessage(const QString &pdfPath, ConversionFailure failure) {
    QString cause;
    // None, Protected and Cancelled all give the password-protected wording. Every other failure
    // appends its own cause after the same opening.
    switch (failure) {
    case ConversionFailure::None:
    case ConversionFailure::Protected:
    case ConversionFailure::Cancelled:
        return previewProtectedMessage(pdfPath);
    case ConversionFailure::Missing:
        cause = QStringLiteral("the file is missing.");
        break;
    case ConversionFailure::NoPermission:
        cause = QStringLiteral("no permission to read it.");
        break;
    case ConversionFailure::NotPdf:
        cause = QStringLiteral("not a PDF file.");
        break;
    case ConversionFailure::Damaged:
        cause = QStringLiteral("the PDF file is damaged.");
        break;
    case ConversionFailure::NoPages:
        cause = QStringLiteral("the PDF file has no pages.");
        break;
    case ConversionFailure::NotStarted:
        cause = QStringLiteral("the converter could not be started.");
        break;
    case ConversionFailure::PasswordNotPassed:
        cause = QStringLiteral("a password is not given to pdftotext processes.");
        break;
    case ConversionFailure::OutOfMemory:
        cause = QStringLiteral("conversion ran out of memory.");
        break;
    case ConversionFailure::TextNotWritten:
        cause = QStringLiteral("the converted text could not be written.");
        break;
    case ConversionFailure::Crashed:
        cause = QStringLiteral("the converter failed on this file.");
        break;
    case ConversionFailure::TimedOut:
        cause = QStringLiteral("conversion took too long.");
        break;
    case ConversionFailure::OcrUnavailable:
        cause = QStringLiteral("the OCR language could not be loaded.");
        break;
    case ConversionFailure::ChangedWhileRead:
        cause = QStringLiteral("the file changed while it was read.");
        break;
    }
    return QStringLiteral("The file ") + previewName(pdfPath) +
           QStringLiteral(" can not be read by this software - ") + cause;
}

QString previewUnreadableMessage(const QString &pdfPath) {
    return QStringLiteral("The file ") + previewName(pdfPath) +
           QStringLiteral(" can not be read by this software - text unreadable. Please view the "
                          "file yourself to see if it is really a scanned image of text and not "
                          "proper PDF text.");
}

PreviewJob::PreviewJob(QString pdfPath, bool askPassword, ConverterSetup converter,
                       Prompts &prompts, ProgressModel *bar, QObject *parent)
    : QObject(parent), m_pdfPath(std::move(pdfPath)), m_askPassword(askPassword),
      m_prompts(prompts), m_bar(bar), m_conversions(std::move(converter)),
      m_procedure(std::make_unique<Procedure>(
          prompts, ErrorReport::location(ObjectNames::MainForm, ErrorLocations::SourceListClick))) {
    // The caption starts empty. When a bar is given, every change of the job's own feedback is
    // copied to it, both value and caption.
    m_feedback.setCaption(QString());
    if (m_bar) {
        connect(&m_feedback, &ProgressModel::changed, m_bar, [this] {
            m_bar->setValue(m_feedback.value());
            m_bar->setCaption(m_feedback.caption());
        });
    }
    m_ticker.setInterval(ProgressModel::PollMilliseconds);
    // Each tick counts one more poll and shows it with the latest OCR page caption.
    connect(&m_ticker, &QTimer::timeout, this,
            [this] { m_feedback.showPoll(++m_polls, m_ocrPage, 0, 0); });
    // Only the conversion this job started (m_id) counts; ended for any other id is ignored.
    connect(&m_conversions, &JobConversions::ended, this, [this](int id) {
        if (id == m_id)
            conversionEnded();
    });
    connect(&m_conversions, &JobConversions::ocrPageBegun, this,
            [this](int id, int page, int pages) {
                if (id != m_id || m_finished || m_cancelled)
                    return;
                m_ocrPage = ProgressModel::ocrPageCaption(page, pages);
                // Until QuietPolls ticks have passed, the OCR page is shown at once. After that,
                // the ticker's showPoll carries it.
                if (m_polls < ProgressModel::QuietPolls)
                    m_feedback.setCaption(m_ocrPage);
            });
}

PreviewJob::~PreviewJob() = default;

void PreviewJob::start() {
    // A second start does nothing, so one job runs one conversion.
    if (m_started)
        return;
    m_started = true;
    ConversionRequest request{m_pdfPath, QString(), true};
    m_procedure->step(5, [&] {
        if (!m_askPassword)
            return;
        // m_prompting keeps cancel from ending the job while the password box is open. The cancel
        // is honoured just below, once the prompt returns.
        m_prompting = true;
        request.password = promptForPassword(m_prompts, m_pdfPath);
        m_prompting = false;
    });
    if (m_cancelled) {
        // Cancelled while the password was asked: it ends now that the prompt is answered.
        endCancelled();
        return;
    }
    m_procedure->step(6, [&] {
        m_id = m_conversions.start(request);
        // The ticker runs only while the conversion is still going.
        if (!m_conversions.isDone(m_id))
            m_ticker.start();
    });
    // A conversion that is already done, or one that never started, is finished here instead of
    // waiting for ended.
    if (m_conversions.isDone(m_id) || !m_conversions.isStarted(m_id))
        finish();
}

void PreviewJob::cancel() {
    if (m_finished || m_cancelled)
        return;
    m_cancelled = true;
    // The bar leaves "Please wait.. " (or the OCR page) when the wait it showed ends.
    if (m_ticker.isActive() && (m_polls >= ProgressModel::QuietPolls || !m_ocrPage.isEmpty()))
        m_feedback.setCaption(ProgressModel::restingCaption());
    m_ticker.stop();
    // Any ended that follows cancelAll reaches conversionEnded, which returns once m_finished is
    // set.
    m_conversions.cancelAll();
    // A box of this job is open (its password prompt, or an error report while its text is
    // read): the job ends once it is answered, not under it.
    if (!m_prompting && !m_finishing)
        endCancelled();
}

void PreviewJob::endCancelled() {
    if (m_finished)
        return;
    // m_finished is set before emitting, so a later cancel, ended or finish does nothing.
    m_finished = true;
    FilePreview preview;
    preview.cancelled = true;
    Q_EMIT finished(preview);
}

void PreviewJob::conversionEnded() {
    if (m_finished)
        return;
    m_ticker.stop();
    m_feedback.setCaption(ProgressModel::restingCaption());
    finish();
}

void PreviewJob::finish() {
    if (m_finished)
        return;
    // m_finishing stays set across steps 6 to 9, where boxes may open. A cancel during them only
    // marks the job, which is ended at the bottom of this method.
    m_finishing = true;
    FilePreview preview;
    ConversionResult result;
    m_procedure->step(6, [&] {
        result = m_conversions.take(m_id, m_prompts);
        preview.outcome = result.outcome;
        preview.failure = result.failure;
    });
    m_procedure->step(7, [&] {
        // The outcome picks exactly one of steps 7, 8 and 9. Only unreadable and readable results
        // reach finishConversion.
        if (result.outcome == TextOutcome::TextMissing)
            preview.rows = QStringList{previewFailureMessage(m_pdfPath, result.failure)};
    });
    m_procedure->step(8, [&] {
        if (result.outcome != TextOutcome::TextUnreadable)
            return;
        preview.rows = QStringList{previewUnreadableMessage(m_pdfPath)};
        finishConversion(result);
    });
    m_procedure->step(9, [&] {
        if (result.outcome != TextOutcome::TextReadable)
            return;
        PageCounter pages;
        int marked = 0;
        int lines = 0;
        forEachLine(result.text(), m_prompts, [&](const QString &line) {
            const int page = pages.pageOf(line);
            // A line of form feeds alone closes its page: the next line opens the next one.
            const bool onlyFeeds = !line.isEmpty() && withoutFormFeeds(line).isEmpty();
            // Before each line, a marker is added for every page not yet marked up to its own, so
            // a jump from page 1 to page 3 adds markers 2 and 3. A line of form feeds alone gets
            // none, and the line after it carries them.
            if (m_pageMarkers && !onlyFeeds) {
                while (marked < page)
                    preview.rows << previewPageMarker(++marked);
            }
            preview.rows << line;
            // Only text lines are counted, not markers. The callback returns false once the 100th
            // line has been added.
            return ++lines < PreviewLineLimit;
        });
        finishConversion(result);
    });
    m_finishing = false;
    // A cancel that came while the steps ran wins: the built rows are dropped and the cancelled
    // preview is emitted instead.
    if (m_cancelled) {
        endCancelled();
        return;
    }
    m_finished = true;
    Q_EMIT finished(preview);
}
