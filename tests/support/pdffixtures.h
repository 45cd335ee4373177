#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// PDFs made by the tests themselves.
namespace PdfFixtures {

// One page per entry, each line of the page drawn as text.
void writeTextPdf(const QString &path, const std::vector<QStringList> &pages);
inline void writeTextPdf(const QString &path, const QStringList &lines) {
    writeTextPdf(path, std::vector<QStringList>{lines});
}
// Text drawn where it is placed, its baseline's start in points from the page's top left corner,
// in a proportional face (which joins "fi" into one glyph where it has the ligature).
struct PlacedText {
    QString text;
    double x = 0;
    double y = 0;
};
// A4 pages, one per entry, each drawn in the order of its texts: a table drawn column after
// column reads, in the converter's default order, as columns.
void writePlacedTextPdf(const QString &path, const std::vector<std::vector<PlacedText>> &pages);
// A copy of a PDF with the given page turned clockwise by degrees (qpdf --rotate).
void writeRotatedPdf(const QString &source, const QString &target, int page, int degrees);
// A table of label and value columns, drawn column after column: "Policy functions",
// "Financial", "22.5", "30.57" and two more rows.
void writeTablePdf(const QString &path);

// A page holding only a picture, as a scanner makes it.
void writeImagePdf(const QString &path);

// A page of writeScannedPdf: its lines drawn as text, or as a picture of that text.
struct FixturePage {
    QStringList lines;
    bool scanned = false;
};
// Pages whose lines are drawn at pointSize. A scanned page is the text page rendered by
// pdftoppm at dpi in grey and drawn back as a picture filling the page: it has no text layer.
void writeScannedPdf(const QString &path, const std::vector<FixturePage> &pages, int pointSize = 18,
                     int dpi = 150);
// An encrypted copy of a PDF with distinct user and owner passwords (qpdf).
void writeProtectedPdf(const QString &source, const QString &target, const QString &userPassword,
                       const QString &ownerPassword);
// A PDF of the given objects, numbered from 1, with a cross-reference table; catalog is the
// number of the catalog object.
QByteArray assemblePdf(const QList<QByteArray> &objects, int catalog = 1);
// Writes bytes to a file, making its folder.
void writeFile(const QString &path, const QByteArray &bytes);
// An executable script standing in for pdftotext that "converts" by copying its input to its
// output, so a test can hand a run exact text. Returns path.
QString writeCopyingConverter(const QString &path);

// A small PDF whose one font carries a /ToUnicode stream that inflates to inflatedBytes: the
// converter must read it whole to convert the page.
void writeMemoryBombPdf(const QString &path, qsizetype inflatedBytes);

// Pages of sidePoints by sidePoints with nothing on them: no text, and a large picture for OCR.
void writeBlankPagesPdf(const QString &path, int pages, int sidePoints);

} // namespace PdfFixtures
