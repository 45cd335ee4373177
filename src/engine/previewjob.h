#pragma once

#include "conversion/jobconversions.h"
#include "engine/conversionwait.h"
#include "engine/progressmodel.h"
#include "engine/textfiles.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class Procedure;
class ReportRelay;
class Prompts;

// What the preview list shows for one PDF: its first lines as the extraction modes will read
// them (form feeds kept), or one message row when the converter gave no usable text.
struct FilePreview {
    TextOutcome outcome = TextOutcome::TextMissing;
    ConversionFailure failure = ConversionFailure::None;
    QStringList rows;
    bool cancelled = false; // a later preview or the program's end came first; nothing to show
};

inline constexpr int PreviewLineLimit = 100;
// The pages converted for a preview: enough for its lines.
inline constexpr int PreviewPageLimit = 100;

// The row that marks where a page begins in the preview, when pages are shown.
QString previewPageMarker(int page);

// The message rows, naming the PDF by its file name without folder and extension.
QString previewProtectedMessage(const QString &pdfPath);
// The message row of a conversion that gave no text, saying why.
QString previewFailureMessage(const QString &pdfPath, ConversionFailure failure);
QString previewUnreadableMessage(const QString &pdfPath);

// Converts pages 1 to 100 of one PDF for the preview list, asking for its password first when
// askPassword is set (passwordWanted, answered through answerPassword). A bar, when given,
// shows the "Please wait.. " feedback of a long conversion and ends with its resting caption.
// The text file is deleted once read. The job opens no box of its own: errors come as
// errorReported.
class PreviewJob final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewJob)

public:
    PreviewJob(QString pdfPath, bool askPassword, ConverterSetup converter, ProgressModel *bar,
               QObject *parent = nullptr);
    ~PreviewJob() override;

    // Puts a marker row before each page's first line (see previewPageMarker).
    void setPageMarkers(bool on) { m_pageMarkers = on; }
    // Asks for the password, when it should, or starts the conversion.
    void start();
    // The answer to passwordWanted(): empty for none. The conversion starts.
    void answerPassword(const QString &password);
    // Ends the conversion; finished() comes with a cancelled preview.
    void cancel();
    bool isFinished() const { return m_state == State::Finished; }

Q_SIGNALS:
    // The PDF's password is wanted; the job waits for answerPassword().
    void passwordWanted(const QString &pdfPath);
    // An error report to show; the job goes on.
    void errorReported(const QString &text);
    void finished(const FilePreview &preview);

private:
    void convert(const QString &password);
    void conversionEnded();
    void finish();
    void endCancelled();

    QString m_pdfPath;
    bool m_askPassword = false;
    bool m_pageMarkers = false;
    std::unique_ptr<ReportRelay> m_reports;
    ProgressModel *m_bar = nullptr;
    JobConversions m_conversions;
    std::unique_ptr<Procedure> m_procedure;
    int m_id = 0;
    // Where the job is. A cancel that comes while its password is asked, or while an error of
    // its reading is shown, is kept until that is answered.
    enum class State { Ready, AskingPassword, Converting, Reading, Finished };
    State m_state = State::Ready;
    bool m_cancelRequested = false;
    // The conversion's feedback starts from an empty caption and value 0, whatever the bar
    // shows; what it sets here reaches the bar.
    ProgressModel m_feedback;
    ConversionWait m_wait;
};

// Shows what a preview asks to be shown through prompts: its password prompt and error reports.
void showPromptsOf(PreviewJob &job, Prompts &prompts);
