#pragma once

#include "engine/textfiles.h"

#include <QString>
#include <QStringList>

class ConversionJob;
class Procedure;
class ProgressModel;

// What the preview list shows for one PDF: its first lines as the extraction modes will read
// them (form feeds kept), or one message row when the converter gave no usable text.
struct FilePreview {
    TextOutcome outcome = TextOutcome::TextMissing;
    QStringList rows;
};

inline constexpr int PreviewLineLimit = 100;

// The message rows, naming the PDF by its file name without folder and extension.
QString previewProtectedMessage(const QString &pdfPath);
QString previewUnreadableMessage(const QString &pdfPath);

// Converts pages 1 to 100 of the PDF, asking for its password first when askPassword is set,
// as statements 5 to 9 of the command that asked. A bar, when given, shows the "Please wait.. "
// feedback of a long conversion and ends with its resting caption. The text file is deleted.
FilePreview previewPdf(Procedure &command, ConversionJob &conversion, const QString &pdfPath,
                       bool askPassword, ProgressModel *bar);
