#pragma once

#include <QString>
#include <QTextStream>

struct CliOptions;

// --page-image: one page of a PDF written as a PNG picture, the occurrences of a text on it
// highlighted.
struct PageImageOptions {
    QString pdfPath;
    int page = 1;         // from 1
    int dpi = DefaultDpi; // pixels per inch
    QString highlight;    // the text to highlight; empty: none
    QString outputPath;   // the PNG file, replaced

    static constexpr int DefaultDpi = 150;
};

// Draws the page in a worker (with the conversion options' time and memory limits, the layout
// and OCR language), highlights the text as the options match it and writes the PNG. Says on
// err when the text is not on the page (the page is written without a highlight) and why a page
// could not be drawn. The exit status: 0 written with every occurrence asked for highlighted, 1
// the text is not on the page, or the page could not be drawn or written.
int writePageImage(const PageImageOptions &page, const CliOptions &options, QTextStream &out,
                   QTextStream &err);
