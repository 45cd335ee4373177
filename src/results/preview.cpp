#include "results/preview.h"

#include "app/errorreport.h"
#include "engine/conversionjob.h"
#include "engine/progressmodel.h"

namespace {

QString previewName(const QString &pdfPath) {
    return pathWithoutExtension(fileNameOfPath(textPathFor(pdfPath)));
}

} // namespace

QString previewProtectedMessage(const QString &pdfPath) {
    return QStringLiteral("The file ") + previewName(pdfPath) +
           QStringLiteral(" can not be read by this software - password protected.");
}

QString previewUnreadableMessage(const QString &pdfPath) {
    return QStringLiteral("The file ") + previewName(pdfPath) +
           QStringLiteral(" can not be read by this software - text unreadable. Please view the "
                          "file yourself to see if it is really a scanned image of text and not "
                          "proper PDF text.");
}

FilePreview previewPdf(Procedure &command, ConversionJob &conversion, const QString &pdfPath,
                       bool askPassword, ProgressModel *bar) {
    FilePreview preview;
    ConversionRequest request{pdfPath, QString(), true};
    ConversionResult result;

    command.step(5, [&] {
        if (askPassword)
            request.password = promptForPassword(command.prompts(), pdfPath);
    });
    command.step(6, [&] {
        // The conversion starts from an empty caption and value 0, whatever the bar shows now;
        // what it sets on this stand-in reaches the bar.
        ProgressModel feedback;
        feedback.setCaption(QString());
        if (bar)
            QObject::connect(&feedback, &ProgressModel::changed, bar, [&] {
                bar->setValue(feedback.value());
                bar->setCaption(feedback.caption());
            });
        result = conversion.convert(request, command.prompts(), bar ? &feedback : nullptr, 0);
        preview.outcome = result.outcome;
    });
    command.step(7, [&] {
        if (result.outcome == TextOutcome::TextMissing)
            preview.rows = QStringList{previewProtectedMessage(pdfPath)};
    });
    command.step(8, [&] {
        if (result.outcome != TextOutcome::TextUnreadable)
            return;
        preview.rows = QStringList{previewUnreadableMessage(pdfPath)};
        ConversionJob::finish(result);
    });
    command.step(9, [&] {
        if (result.outcome != TextOutcome::TextReadable)
            return;
        const QStringList lines = readFileToStringFsoLine(result.textPath, command.prompts());
        preview.rows = lines.mid(0, PreviewLineLimit);
        ConversionJob::finish(result);
    });
    return preview;
}
