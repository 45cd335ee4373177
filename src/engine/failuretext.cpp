#include "engine/failuretext.h"

namespace {

// One failure's words: in the run's list, and in the preview's message.
struct FailureWords {
    QString run;
    QString preview;
};

FailureWords wordsFor(ConversionFailure failure) {
    using namespace RunReasons;
    switch (failure) {
    case ConversionFailure::None:
    case ConversionFailure::Cancelled:
        return {};
    case ConversionFailure::Protected:
        return {Protected, {}};
    case ConversionFailure::Missing:
        return {Missing, QStringLiteral("the file is missing.")};
    case ConversionFailure::NoPermission:
        return {NoPermission, QStringLiteral("no permission to read it.")};
    case ConversionFailure::NotPdf:
        return {NotPdf, QStringLiteral("not a PDF file.")};
    case ConversionFailure::Damaged:
        break;
    case ConversionFailure::NoPages:
        return {NoPages, QStringLiteral("the PDF file has no pages.")};
    case ConversionFailure::NotStarted:
        return {NotStarted, QStringLiteral("the converter could not be started.")};
    case ConversionFailure::PasswordNotPassed:
        return {PasswordNotPassed,
                QStringLiteral("a password is not given to pdftotext processes.")};
    case ConversionFailure::OutOfMemory:
        return {OutOfMemory, QStringLiteral("conversion ran out of memory.")};
    case ConversionFailure::TextNotWritten:
        return {TextNotWritten, QStringLiteral("the converted text could not be written.")};
    case ConversionFailure::Crashed:
        return {Crashed, QStringLiteral("the converter failed on this file.")};
    case ConversionFailure::TimedOut:
        return {TimedOut, QStringLiteral("conversion took too long.")};
    case ConversionFailure::OcrUnavailable:
        return {OcrUnavailable, QStringLiteral("the OCR language could not be loaded.")};
    case ConversionFailure::ChangedWhileRead:
        return {ChangedWhileRead, QStringLiteral("the file changed while it was read.")};
    }
    return {Damaged, QStringLiteral("the PDF file is damaged.")};
}

} // namespace

QString RunReasons::forFailure(ConversionFailure failure, bool withPassword) {
    if (failure == ConversionFailure::Protected && withPassword)
        return WrongPassword;
    return wordsFor(failure).run;
}

QString previewCause(ConversionFailure failure) {
    return wordsFor(failure).preview;
}
