#pragma once

#include "conversion/textsource.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>

class Prompts;
struct PasswordAnswer;

// Which pages a conversion reads: the whole document, its first pages, or pages first to last.
// The cache, the converters' arguments and the workers' requests all read it from here.
class PageRange {
public:
    static PageRange whole() { return {}; }
    static PageRange firstPages(int count) { return {1, count}; }
    // Pages first to last; last 0: to the document's end.
    static PageRange span(int first, int last) { return {first, last}; }

    // The first page (from 1), 0 for the whole document.
    int first() const { return m_first; }
    // The last page, 0 for the document's end.
    int last() const { return m_last; }
    bool isWhole() const { return m_first <= 1 && m_last == 0; }
    // Names the range in a cache key: each range its own text.
    QByteArray key() const;
    bool operator==(const PageRange &other) const {
        return m_first == other.m_first && m_last == other.m_last;
    }

private:
    PageRange() = default;
    PageRange(int first, int last) : m_first(std::max(0, first)), m_last(std::max(0, last)) {}

    int m_first = 0;
    int m_last = 0;
};

// One file to convert. Built with the path, the rest set by name.
struct ConversionRequest {
    ConversionRequest() = default;
    explicit ConversionRequest(QString path, QString pdfPassword = QString(),
                               PageRange range = PageRange::whole())
        : pdfPath(std::move(path)), password(std::move(pdfPassword)), pages(range) {}

    QString pdfPath;
    QString password; // empty: none is passed
    PageRange pages = PageRange::whole();
    // Tesseract's name of the language scanned pages are read in by OCR ("eng"); empty: no OCR.
    QString ocrLanguage;
    // Someone waits for it now (a preview): it goes ahead of the conversions queued before it,
    // also of a run's files read ahead.
    bool urgent = false;
    // The text keeps the page's physical layout (pdftotext -layout): the columns of a printed
    // row side by side on one line, spaced as on the page.
    bool layout = false;
};

// One page to draw, with its words, for the page view and the command line's --page-image.
struct PagePictureRequest {
    QString pdfPath;
    QString password; // empty: none
    int page = 1;     // from 1
    double dpi = 96;  // pixels per inch of the picture
    // The words listed in the order of a text in the page's layout (see ConversionRequest), so
    // that a row of such a text is found as it reads.
    bool layout = false;
    // A page with too little text of its own gives the words OCR reads in this language, and
    // its picture; empty: no OCR.
    QString ocrLanguage;
};

// The command line as the converter's users know it, for display: quoted paths, the password
// as typed. Conversions never go through a shell; see converterArguments.
QString commandLineFor(const QString &converterPath, const ConversionRequest &request);
// The argument list a conversion is started with, writing its text to textPath.
QStringList converterArguments(const ConversionRequest &request, const QString &textPath);

// Asks for the password of one PDF; empty when left blank or cancelled.
QString promptForPassword(Prompts &prompts, const QString &pdfPath);
// The same prompt for a run, which may keep the answer for the remaining files or stop.
PasswordAnswer promptForRunPassword(Prompts &prompts, const QString &pdfPath);

// Why a conversion gave no text.
enum class ConversionFailure {
    None,
    Protected,         // encrypted, and no password (or not the right one) opened it
    Missing,           // no file at the path
    NoPermission,      // the file cannot be read by this user
    NotPdf,            // not a PDF file (or not a regular file at all)
    Damaged,           // a PDF the converter could not make sense of
    NoPages,           // a PDF without pages
    NotStarted,        // the converter could not be started
    PasswordNotPassed, // the converter could only get the password on its command line
    OutOfMemory,       // the conversion ran past the memory limit
    TextNotWritten,    // the text could not be written whole (a full disk, for one)
    Crashed,           // the converter died on this file
    TimedOut,          // the converter ran past its time limit and was ended
    Cancelled,         // the conversion was stopped before it ended
    OcrUnavailable,    // OCR was asked for, and its language could not be loaded
    ChangedWhileRead,  // the file was replaced or rewritten while its pages were converted
};

struct ConversionResult {
    QString textPath; // where the text is; empty when the converter wrote none
    ConversionFailure failure = ConversionFailure::None;
    // A text found in the cache is read where it is rather than written to a file: in memory
    // (cachedText), or in the cache's folder on disk, held open (cachedFile).
    QByteArray cachedText;
    std::shared_ptr<const OpenTextFile> cachedFile;
    bool fromCache = false;

    TextSource text() const {
        if (!fromCache)
            return TextSource(textPath);
        return cachedFile ? TextSource::inOpenFile(cachedFile) : TextSource::inMemory(cachedText);
    }
};

// The password as the PDF format reads it: its first 127 bytes in UTF-8, no character cut.
QString formatPassword(const QString &password);
// True when the file begins as a PDF file does ("%PDF-" within its first kilobyte).
bool looksLikePdf(const QString &path);
// Why a file cannot be converted, found before a converter is asked: None when it may try.
ConversionFailure failureBeforeConverting(const QString &pdfPath);
// Why a document poppler could not open was refused, from poppler's error code: 1 open file,
// 2 bad catalog, 3 damaged, 4 encrypted, 8 permission.
ConversionFailure failureToOpen(int popplerError, const QString &pdfPath);

// Deletes the conversion's text file, once its reader is done with it.
void finishConversion(const ConversionResult &result);
