/*
 * Writes PDF files for tests. Some pages are drawn with QPdfWriter and QPainter, some are rotated
 * or encrypted by running qpdf, some are rasterized with pdftoppm to stand as scans, and some are
 * assembled by hand object by object with their own cross-reference table. Most writers create the
 * target's folder first and throw std::runtime_error when a write or tool fails, so a test stops
 * at the fixture. writeScannedPdf draws the text once, renders the scanned pages to images, then
 * redraws the whole file with those images in their place.
 */
#include "pdffixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>

namespace PdfFixtures {

// Each QStringList is a page; at 72 dpi units are points, and lines start at x 40, y 40, every 16
// points down, so the third line sits at y 72.
void writeTextPdf(const QString &path, const std::vector<QStringList> &pages) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    // A monospaced face has no ligatures, so "fi" comes back as two letters.
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(10);
    painter.setFont(font);
    for (size_t page = 0; page < pages.size(); ++page) {
        // A new page only comes between pages, so no blank page trails.
        if (page > 0)
            writer.newPage();
        int y = 40;
        for (const QString &line : pages[page]) {
            painter.drawText(40, y, line);
            y += 16;
        }
    }
    // end() returning false is how a failed write shows up.
    if (!painter.end())
        throw std::runtime_error("cannot write the test PDF");
}

// Each PlacedText is drawn with its own baseline point, in points, in an 11-point font.
void writePlacedTextPdf(const QString &path, const std::vector<std::vector<PlacedText>> &pages) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(11);
    painter.setFont(font);
    for (size_t page = 0; page < pages.size(); ++page) {
        if (page > 0)
            writer.newPage();
        for (const PlacedText &text : pages[page])
            painter.drawText(QPointF(text.x, text.y), text.text);
    }
    if (!painter.end())
        throw std::runtime_error("cannot write the test PDF");
}

// qpdf takes the angle and then the page, e.g. 90 and 2 give --rotate=90:2; a timeout after 60 s
// or a non-zero exit throws.
void writeRotatedPdf(const QString &source, const QString &target, int page, int degrees) {
    QDir().mkpath(QFileInfo(target).absolutePath());
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"),
               {QStringLiteral("--rotate=%1:%2").arg(degrees).arg(page), source, target});
    if (!qpdf.waitForFinished(60000) || qpdf.exitCode() != 0)
        throw std::runtime_error("qpdf could not turn the page");
}

// Three rows per column at y 100, 140 and 180, with columns at x 40, 260, 400 and 500, so "14.25"
// is drawn at (400, 140).
void writeTablePdf(const QString &path) {
    const QStringList columns[] = {
        {QStringLiteral("Policy functions"), QStringLiteral("Operating costs"),
         QStringLiteral("Staff")},
        {QStringLiteral("Financial"), QStringLiteral("General"), QStringLiteral("Internal")},
        {QStringLiteral("22.5"), QStringLiteral("14.25"), QStringLiteral("8.75")},
        {QStringLiteral("30.57"), QStringLiteral("11.03"), QStringLiteral("9.40")}};
    const double xs[] = {40, 260, 400, 500};
    std::vector<PlacedText> page;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 3; ++row)
            page.push_back({columns[column][row], xs[column], 100.0 + 40 * row});
    }
    writePlacedTextPdf(path, {page});
}

// A page without text: black bars one pixel wide at x 10, 17, …, 185, rows 30 to 69, scaled
// twofold into 400 by 200 points at (40, 40).
void writeImagePdf(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 10; x < 190; x += 7)
        for (int y = 30; y < 70; ++y)
            image.setPixel(x, y, qRgb(0, 0, 0));
    painter.drawImage(QRect(40, 40, 400, 200), image);
    painter.end();
}

namespace {

// Draws the text pages of writeScannedPdf, or only their layout when a picture stands for a page.
void drawPages(const QString &path, const std::vector<FixturePage> &pages, int pointSize,
               const std::function<bool(QPainter &, const QRect &, size_t)> &picture) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // No margins, so the whole rectangle covers the page and a scan fills it.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(pointSize);
    painter.setFont(font);
    const QRect whole(0, 0, writer.width(), writer.height());
    for (size_t page = 0; page < pages.size(); ++page) {
        if (page > 0)
            writer.newPage();
        // When the callback has drawn a picture for the page, the text is skipped.
        if (picture(painter, whole, page))
            continue;
        int y = 72;
        for (const QString &line : pages[page].lines) {
            painter.drawText(56, y, line);
            // Line spacing is 1.6 times the point size in integers: 10 gives 16, 11 gives 17.
            y += pointSize * 8 / 5;
        }
    }
    if (!painter.end())
        throw std::runtime_error("cannot write the test PDF");
}

} // namespace

void writeScannedPdf(const QString &path, const std::vector<FixturePage> &pages, int pointSize,
                     int dpi) {
    // The folder and its files are removed when the function returns.
    QTemporaryDir work;
    if (!work.isValid())
        throw std::runtime_error("cannot make a folder for the test PDF");
    const QString textPdf = work.filePath(QStringLiteral("text.pdf"));
    // First pass: every page as text, for pdftoppm to render.
    drawPages(textPdf, pages, pointSize, [](QPainter &, const QRect &, size_t) { return false; });
    std::vector<QImage> scans(pages.size());
    for (size_t page = 0; page < pages.size(); ++page) {
        if (!pages[page].scanned)
            continue;
        const QString number = QString::number(page + 1);
        const QString prefix = work.filePath(QStringLiteral("page") + number);
        // pdftoppm counts pages from 1, hence page + 1; with -singlefile the image is written as
        // prefix.png.
        const int status = QProcess::execute(
            QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
             QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"), number,
             QStringLiteral("-l"), number, textPdf, prefix});
        scans[page].load(prefix + QStringLiteral(".png"));
        if (status != 0 || scans[page].isNull())
            throw std::runtime_error("pdftoppm could not render the test page");
    }
    // Second pass: scanned pages become their grey image stretched over the page, and the others
    // are drawn again as text in the same layout.
    drawPages(path, pages, pointSize, [&scans](QPainter &painter, const QRect &whole, size_t page) {
        if (scans[page].isNull())
            return false;
        painter.drawImage(whole, scans[page]);
        return true;
    });
}

void writeProtectedPdf(const QString &source, const QString &target, const QString &userPassword,
                       const QString &ownerPassword) {
    // A 256-bit key with both passwords; "--" ends qpdf's encryption options.
    const int status = QProcess::execute(
        QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), userPassword, ownerPassword,
                                 QStringLiteral("256"), QStringLiteral("--"), source, target});
    if (status != 0)
        throw std::runtime_error("qpdf could not encrypt the test PDF");
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a test file");
}

QString writeCopyingConverter(const QString &path) {
    // pdftotext's arguments end with the PDF and the text file ("-": standard output).
    writeFile(path, "#!/bin/sh\n"
                    "for last; do :; done\n"
                    "eval \"input=\\${$(($# - 1))}\"\n"
                    "if [ \"$last\" = - ]; then exec cat \"$input\"; fi\n"
                    "exec cp \"$input\" \"$last\"\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return path;
}

// Objects are numbered from 1 in list order. Each offset is the byte position of its "N 0 obj"
// line, written in 10 digits after the free entry 0. For three objects the trailer says /Size 4.
QByteArray assemblePdf(const QList<QByteArray> &objects, int catalog) {
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root " +
           QByteArray::number(catalog) + " 0 R >>\nstartxref\n" + QByteArray::number(xref) +
           "\n%%EOF\n";
    return pdf;
}

static QByteArray memoryBombPdf(qsizetype inflatedBytes) {
    // The font's /ToUnicode stream: spaces, deflated; the converter reads it whole.
    const QByteArray deflated = qCompress(QByteArray(inflatedBytes, ' '), 1).mid(4);
    // Objects 1 to 6: catalog, page tree, page, contents, font, and the font's /ToUnicode stream.
    return assemblePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                        "/Resources << /Font << /F1 5 0 R >> >> >>",
                        "<< /Length 35 >>\nstream\nBT /F1 12 Tf 72 720 Td (A) Tj ET\nendstream",
                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>",
                        "<< /Length " + QByteArray::number(deflated.size()) +
                            " /Filter /FlateDecode >>\nstream\n" + deflated + "\nendstream"});
}

void writeMemoryBombPdf(const QString &path, qsizetype inflatedBytes) {
    writeFile(path, memoryBombPdf(inflatedBytes));
}

void writeBlankPagesPdf(const QString &path, int pages, int sidePoints) {
    // Slot 2 stays empty until the kids are known.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", QByteArray()};
    QByteArray kids;
    for (int page = 0; page < pages; ++page) {
        // The count before appending is this page's object number, so two pages give kids "3 0 R 4
        // 0 R ".
        kids += QByteArray::number(objects.size() + 1) + " 0 R ";
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(sidePoints) +
                       ' ' + QByteArray::number(sidePoints) + "] >>";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    writeFile(path, assemblePdf(objects));
}

} // namespace PdfFixtures
