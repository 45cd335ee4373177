#pragma once

#include "base/textmatching.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// A page as the worker draws it (see WorkerPool::startPagePicture): its pixels, 8-bit RGB, three
// bytes a pixel, rows one after the other without padding.
struct PagePicture {
    int width = 0;
    int height = 0;
    QByteArray rgb;

    bool isNull() const { return width <= 0 || height <= 0; }
    // The picture in a binary PPM (P6, 255 levels) as the worker writes it; std::nullopt for
    // anything else or a picture cut short.
    static std::optional<PagePicture> fromPpm(const QByteArray &bytes);
    // The picture as a PNG file's bytes (8-bit RGB, no interlace).
    QByteArray toPng() const;
    // Lays a see-through colour over the rectangle (in pixels), as a marker pen would: the
    // page's print stays readable under it.
    void highlight(const QRectF &rectangle);
};

// One word of a page with its box in pixels of the page's picture; words on one text line share
// their line number.
struct PageWord {
    QString text;
    QRectF box;
    int line = 0;
};

// The words as the worker lists them (see WorkerProtocol::pageWordLine); lines that are no word
// are left out.
QList<PageWord> readPageWords(const QByteArray &listed);

// Where a text is on a page: one rectangle per text line each occurrence covers (a text that
// runs over several lines, a piece between two texts, has one on each), found among the page's
// words as the modes match lines, and how many occurrences there are.
struct PageHighlight {
    QList<QRectF> rectangles;
    int occurrences = 0;
};

// Looks for text on the page of words. Words stand apart by one space and lines by one space
// too, whatever spacing the text has, so that a line of any mode's results, a piece that runs
// over several lines and a typed text are found alike; a match covers whole words. Options are
// those of the modes (case, whole words, regular expression, accents and ligatures).
PageHighlight locateText(const QList<PageWord> &words, const QString &text,
                         const MatchOptions &options);
