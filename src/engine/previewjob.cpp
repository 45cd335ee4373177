/*
 * Builds the preview list's rows for one PDF: its first pages are converted through
 * JobConversions, the wait's feedback is mirrored onto an optional bar, and the text is then read
 * into rows, or into one message row when it gives no usable text. m_state moves from Ready
 * through AskingPassword, Converting and Reading to Finished, and each entry point checks it
 * before acting. A cancel that comes while the password is asked or the text is read is only
 * recorded, and convert() or finish() ends the job as cancelled when they reach it.
 * showPromptsOf() connects a job's password and error signals to a Prompts.
 */
#include "engine/previewjob.h"

#include "base/errorreport.h"
#include "base/filepaths.h"
#include "base/legacynames.h"
#include "base/prompts.h"
#include "engine/extractionmode.h"
#include "engine/failuretext.h"
#include "engine/reportrelay.h"

#include <QPointer>

namespace {

// The PDF is named by the file name of its text path with the extension cut off, so the message
// rows show neither folder nor extension.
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

// A failure for which previewCause() gives no text is worded as a password-protected file.
QString previewFailureMessage(const QString &pdfPath, ConversionFailure failure) {
    const QString cause = previewCause(failure);
    if (cause.isEmpty())
        return previewProtectedMessage(pdfPath);
    return QStringLiteral("The file ") + previewName(pdfPath) +
           QStringLiteral(" can not be read by this software - ") + cause;
}

QString previewUnreadableMessage(const QString &pdfPath) {
    return QStringLiteral("The file ") + previewName(pdfPath) +
           QStringLiteral(" can not be read by this software - text unreadable. Please view the "
                          "file yourself to see if it is really a scanned image of text and not "
                          "proper PDF text.");
}

// m_reports turns the error reports of the procedure's steps into errorReported(). m_wait is built
// on m_feedback, which is declared before it. Every change of m_feedback copies both value and
// caption to the bar.
PreviewJob::PreviewJob(QString pdfPath, bool askPassword, ConverterSetup converter,
                       ProgressModel *bar, QObject *parent)
    : QObject(parent), m_pdfPath(std::move(pdfPath)), m_askPassword(askPassword),
      m_reports(std::make_unique<ReportRelay>(
          [this](const QString &text) { Q_EMIT errorReported(text); })),
      m_bar(bar), m_conversions(std::move(converter)),
      m_procedure(std::make_unique<Procedure>(
          *m_reports,
          ErrorReport::location(ObjectNames::MainForm, ErrorLocations::SourceListClick))),
      m_wait(m_feedback) {
    m_feedback.setCaption(QString());
    if (m_bar) {
        connect(&m_feedback, &ProgressModel::changed, m_bar, [this] {
            m_bar->setValue(m_feedback.value());
            m_bar->setCaption(m_feedback.caption());
        });
    }
    // Conversion signals carry an id, and only those of this job's conversion count. OCR pages are
    // not shown once a cancel is asked or the conversion is over.
    connect(&m_conversions, &JobConversions::ended, this, [this](int id) {
        if (id == m_id)
            conversionEnded();
    });
    connect(&m_conversions, &JobConversions::ocrPageBegun, this,
            [this](int id, int page, int pages) {
                if (id == m_id && m_state == State::Converting && !m_cancelRequested)
                    m_wait.showOcrPage(page, pages);
            });
}

PreviewJob::~PreviewJob() = default;

// Only a job still Ready starts; a second call does nothing.
void PreviewJob::start() {
    if (m_state != State::Ready)
        return;
    if (m_askPassword) {
        m_state = State::AskingPassword;
        Q_EMIT passwordWanted(m_pdfPath);
        return;
    }
    convert(QString());
}

// An answer that comes in any other state, such as after the job finished, is dropped.
void PreviewJob::answerPassword(const QString &password) {
    if (m_state == State::AskingPassword)
        convert(password);
}

void PreviewJob::convert(const QString &password) {
    ConversionRequest request(m_pdfPath, password, PageRange::firstPages(PreviewPageLimit));
    // The user waits for it: a run's files queued before it wait instead.
    request.urgent = true;
    m_state = State::Converting;
    if (m_cancelRequested) {
        // Cancelled while the password was asked: it ends now that the prompt is answered.
        endCancelled();
        return;
    }
    // The start and the first poll run as a procedure step, whose error reports go to
    // errorReported(). The wait polls only a conversion not done yet.
    m_procedure->step(6, [&] {
        m_id = m_conversions.start(request);
        m_wait.begin(0);
        if (!m_conversions.isDone(m_id))
            m_wait.poll();
    });
    // A conversion already done, or one that never started, is read at once; otherwise finish()
    // comes through conversionEnded(). finish() returns at once if the job has Finished meanwhile.
    if (m_conversions.isDone(m_id) || !m_conversions.isStarted(m_id))
        finish();
}

// A job Ready or Converting ends as cancelled at once, and a later ended signal then finds it
// Finished and is dropped.
void PreviewJob::cancel() {
    if (m_state == State::Finished || m_cancelRequested)
        return;
    m_cancelRequested = true;
    // The bar leaves "Please wait.. " (or the OCR page) when the wait it showed ends.
    if (m_wait.hasShown())
        m_feedback.setCaption(ProgressModel::restingCaption());
    m_wait.stop();
    m_conversions.cancelAll();
    // A box of this job is open (its password prompt, or an error report while its text is
    // read): the job ends once it is answered, not under it.
    if (m_state != State::AskingPassword && m_state != State::Reading)
        endCancelled();
}

void PreviewJob::endCancelled() {
    if (m_state == State::Finished)
        return;
    m_state = State::Finished;
    FilePreview preview;
    preview.cancelled = true;
    Q_EMIT finished(preview);
}

void PreviewJob::conversionEnded() {
    if (m_state == State::Finished)
        return;
    m_wait.end();
    finish();
}

void PreviewJob::finish() {
    if (m_state == State::Finished)
        return;
    // State Reading makes a cancel that comes during an error report wait until the end of this
    // method.
    m_state = State::Reading;
    FilePreview preview;
    CheckedText result;
    // take() hands the conversion's result to checkText(). A read error is reported, and the later
    // steps still go on with the outcome that was given.
    m_procedure->step(6, [&] {
        result = checkText(m_conversions.take(m_id));
        preview.outcome = result.outcome;
        preview.failure = result.failure;
        if (result.readError)
            Q_EMIT errorReported(result.readError->reportText());
    });
    // Steps 7 to 9 each act on one outcome only.
    m_procedure->step(7, [&] {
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
        // pages.pageOf() gives each line's page, and a marker is added for every page up to it not
        // yet marked. With markers on, a first line on page 1 gets "--- Page 1 ---", and a next
        // line already on page 3 gets markers for pages 2 and 3, so an empty page still shows its
        // marker.
        const std::optional<ReadError> error = forEachLine(result.text(), [&](const QString &line) {
            const int page = pages.pageOf(line);
            // A line of form feeds alone closes its page: the next line opens the next one.
            const bool onlyFeeds = !line.isEmpty() && withoutFormFeeds(line).isEmpty();
            if (m_pageMarkers && !onlyFeeds) {
                while (marked < page)
                    preview.rows << previewPageMarker(++marked);
            }
            preview.rows << line;
            // The callback's result turns false at the 100th line. The limit counts text lines but
            // not markers.
            return ++lines < PreviewLineLimit;
        });
        finishConversion(result);
        if (error)
            Q_EMIT errorReported(error->reportText());
    });
    // A cancel recorded while reading wins: the built preview is dropped for a cancelled one.
    if (m_cancelRequested) {
        endCancelled();
        return;
    }
    m_state = State::Finished;
    Q_EMIT finished(preview);
}

void showPromptsOf(PreviewJob &job, Prompts &prompts) {
    // The password prompt is awaited inside the slot, and the job may be deleted meanwhile; the
    // QPointer then turns null and the answer is dropped. Both connections have the job as
    // context, so they go with it.
    const QPointer<PreviewJob> asking(&job);
    QObject::connect(&job, &PreviewJob::passwordWanted, &job,
                     [asking, &prompts](const QString &pdfPath) {
                         const QString password = promptForPassword(prompts, pdfPath);
                         // The prompt may have outlived the preview.
                         if (asking)
                             asking->answerPassword(password);
                     });
    QObject::connect(&job, &PreviewJob::errorReported, &job,
                     [&prompts](const QString &text) { prompts.errorReport(text); });
}
