/*
 * Converts the worker's page pictures and word lists into things the interface can show. fromPpm()
 * parses a binary PPM into raw RGB rows, highlight() blends yellow into those rows in place, and
 * toPng() writes them out as a minimal PNG, with the chunk framing and CRC done here.
 * readPageWords() parses the worker's word lines, and locateText() searches those words as one
 * line of text, mapping each match back to per-line word boxes for highlighting.
 */
#include "conversion/pagepicture.h"

#include "convert/workerprotocol.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>
#include <vector>

namespace {

// Skips white space and comments of a PPM header; false at the end.
bool skipSpace(const QByteArray &bytes, qsizetype &at) {
    while (at < bytes.size()) {
        const char c = bytes.at(at);
        // A comment runs to the end of its line; the newline itself is then consumed as white
        // space on the next pass.
        if (c == '#') {
            while (at < bytes.size() && bytes.at(at) != '\n')
                ++at;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++at;
        } else {
            return true;
        }
    }
    return false;
}

std::optional<int> headerNumber(const QByteArray &bytes, qsizetype &at) {
    if (!skipSpace(bytes, at))
        return std::nullopt;
    qint64 value = 0;
    const qsizetype start = at;
    // At most nine digits are read, so the value stays below 1,000,000,000 and fits an int; any
    // tenth digit is left for the next field to reject.
    while (at < bytes.size() && bytes.at(at) >= '0' && bytes.at(at) <= '9' && at - start < 9)
        value = value * 10 + (bytes.at(at++) - '0');
    if (at == start)
        return std::nullopt;
    return int(value);
}

// The CRC of PNG's chunks (ISO 3309).
quint32 crc32(const QByteArray &bytes, quint32 crc = 0xFFFFFFFFu) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> made{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc;
}

QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

void appendChunk(QByteArray &png, const char *type, const QByteArray &data) {
    const QByteArray typed = QByteArray(type, 4) + data;
    png += bigEndian(quint32(data.size()));
    png += typed;
    png += bigEndian(crc32(typed) ^ 0xFFFFFFFFu);
}

} // namespace

std::optional<PagePicture> PagePicture::fromPpm(const QByteArray &bytes) {
    if (!bytes.startsWith("P6"))
        return std::nullopt;
    // Parsing starts right after the two-byte magic.
    qsizetype at = 2;
    const std::optional<int> width = headerNumber(bytes, at);
    const std::optional<int> height = headerNumber(bytes, at);
    const std::optional<int> levels = headerNumber(bytes, at);
    // One white space character ends the header.
    if (!width || !height || levels != 255 || *width <= 0 || *height <= 0 || at >= bytes.size())
        return std::nullopt;
    // Skips the single white-space character after the level count; anything more would be read as
    // pixel data.
    ++at;
    // Computed in 64 bits: 2 by 3 pixels need 18 bytes, and large sizes cannot overflow before the
    // comparison below.
    const qint64 size = qint64(*width) * *height * 3;
    // Bytes after the pixels are ignored; too few bytes rejects the picture.
    if (bytes.size() - at < size)
        return std::nullopt;
    PagePicture picture;
    picture.width = *width;
    picture.height = *height;
    picture.rgb = bytes.mid(at, qsizetype(size));
    return picture;
}

QByteArray PagePicture::toPng() const {
    if (isNull())
        return {};
    QByteArray header;
    header += bigEndian(quint32(width));
    header += bigEndian(quint32(height));
    header += char(8); // bits per sample
    header += char(2); // truecolour
    header += QByteArray(3, '\0');
    // Each row begins with its filter, "none" here: the pixels follow as they are.
    const qsizetype row = qsizetype(width) * 3;
    QByteArray filtered;
    filtered.reserve((row + 1) * height);
    for (int y = 0; y < height; ++y) {
        filtered += '\0';
        filtered += QByteArrayView(rgb.constData() + y * row, row);
    }
    // qCompress writes zlib's stream after four bytes of length, and PNG wants the stream.
    const QByteArray data = qCompress(filtered, 6).mid(4);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", data);
    // The empty end chunk still carries a length and a CRC, both computed by appendChunk.
    appendChunk(png, "IEND", {});
    return png;
}

void PagePicture::highlight(const QRectF &rectangle) {
    if (isNull())
        return;
    // Yellow over the page at about 40 %, as a marker pen: white turns yellow, black stays.
    constexpr int Alpha = 100;
    constexpr std::array<int, 3> Yellow{255, 220, 0};
    // Floor on the left edge and ceiling on the right cover every partly touched pixel: 10.4 to
    // 20.2 gives columns 10 to 20; clamping keeps a rectangle off the page from writing outside
    // the buffer.
    const int left = std::clamp(int(std::floor(rectangle.left())), 0, width);
    const int right = std::clamp(int(std::ceil(rectangle.right())), 0, width);
    const int top = std::clamp(int(std::floor(rectangle.top())), 0, height);
    const int bottom = std::clamp(int(std::ceil(rectangle.bottom())), 0, height);
    // data() gives writable bytes of this picture's own array, which the loop edits in place.
    char *pixels = rgb.data();
    for (int y = top; y < bottom; ++y) {
        char *pixel = pixels + (qsizetype(y) * width + left) * 3;
        for (int x = left; x < right; ++x) {
            for (int c = 0; c < 3; ++c, ++pixel) {
                // White is 255 in every channel: red stays 255, green becomes (255*155 +
                // 220*100)/255 = 241, and blue becomes 155.
                const int under = quint8(*pixel);
                *pixel = char((under * (255 - Alpha) + Yellow[size_t(c)] * Alpha) / 255);
            }
        }
    }
}

QList<PageWord> readPageWords(const QByteArray &listed) {
    QList<PageWord> words;
    for (const QByteArray &line : listed.split('\n')) {
        WorkerProtocol::PageWord read;
        // Empty lines, including the one after a final newline, and lines the protocol rejects are
        // skipped without ending the list.
        if (line.isEmpty() || !WorkerProtocol::readPageWordLine(
                                  std::string_view(line.constData(), size_t(line.size())), read))
            continue;
        PageWord word;
        word.text = QString::fromStdString(read.text);
        word.box = QRectF(QPointF(read.xMin, read.yMin), QPointF(read.xMax, read.yMax));
        word.line = read.line;
        words.append(word);
    }
    return words;
}

PageHighlight locateText(const QList<PageWord> &words, const QString &text,
                         const MatchOptions &options) {
    PageHighlight found;
    // The page as one line: its words one space apart, each unit knowing its word (-1 for the
    // spaces between).
    QString page;
    std::vector<int> wordOf;
    // Words "a" and "bc" build the page "a bc", with wordOf set to [0, -1, 1, 1], one entry for
    // each UTF-16 unit.
    for (int i = 0; i < words.size(); ++i) {
        if (i > 0) {
            page += QLatin1Char(' ');
            wordOf.push_back(-1);
        }
        page += words[i].text;
        wordOf.insert(wordOf.end(), size_t(words[i].text.size()), i);
    }
    // A typed text or a row spaces its words as it likes; a regular expression says itself.
    const QString sought = options.regularExpression ? text : text.simplified();
    const TextMatcher matcher(sought, options);
    if (sought.isEmpty() || !matcher.problem().isEmpty())
        return found;
    std::vector<qsizetype> origins;
    QString prepared;
    // Folding accents can change the length, so origins records, for every prepared unit, its
    // position in page.
    if (options.ignoreAccents)
        prepared = accentFolded(page, !options.matchCase, &origins);
    else
        prepared = matcher.prepared(page); // unit for unit
    const auto origin = [&](qsizetype at) {
        return options.ignoreAccents ? origins[size_t(at)] : at;
    };
    for (const auto &[start, end] : matcher.matchSpans(prepared)) {
        // The words the match touches, line by line.
        std::map<int, QRectF> lines;
        // Spans are half-open: end - 1 is the match's last unit, mapped back into page before
        // indexing wordOf.
        for (qsizetype at = origin(start); at <= origin(end - 1); ++at) {
            const int word = wordOf[size_t(at)];
            if (word < 0)
                continue;
            QRectF &box = lines[words[word].line];
            // A match over words on two lines gives two boxes, each the union of that line's
            // touched words, and the map keeps them in line order.
            box = box.isNull() ? words[word].box : box.united(words[word].box);
        }
        // A match lying only in separating spaces touches no word and is not counted.
        if (lines.empty())
            continue;
        ++found.occurrences;
        for (const auto &[line, box] : lines)
            found.rectangles.append(box);
    }
    return found;
}
