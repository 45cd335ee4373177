// The line modes read from bytes: whatever the bytes (BOMs, broken UTF-8, CRs, form feeds, NULs)
// and whatever the search text and options, extractLines() gives the rows and pages of extract(),
// over the whole text, cut in two at a line end and cut at every line end.
//
// Input: the first byte holds the options (its low four bits), then the search text up to the
// first line feed; the rest is the text, as bytes.
#include "fuzzcheck.h"

#include "base/textmatching.h"
#include "engine/textfiltermode.h"
#include "engine/textsetmode.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <utility>
#include <vector>

namespace {

using Rows = QList<std::pair<QString, int>>;

Rows extracted(ExtractionMode &mode, const QByteArray &text) {
    Rows rows;
    mode.extract(TextSource::inMemory(text), [&rows](const QString &stored, int page) {
        rows.append({stored, page});
    });
    return rows;
}

// The rows of the text read in pieces that end at the given offsets.
Rows extractedLines(const ExtractionMode &mode, const QByteArray &text,
                    const QList<qsizetype> &ends) {
    Rows rows;
    ExtractionMode::LinePosition position;
    qsizetype from = 0;
    for (const qsizetype end : ends) {
        mode.extractLines(QByteArrayView(text).sliced(from, end - from), position,
                          [&rows](const QString &stored, int page) {
                              rows.append({stored, page});
                          });
        from = end;
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const int flags = data[0];
    MatchOptions options;
    options.matchCase = flags & 1;
    options.wholeWords = flags & 2;
    options.regularExpression = flags & 4;
    options.ignoreAccents = flags & 8;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype needleEnd = rest.indexOf('\n');
    const QString needle =
        QString::fromUtf8(needleEnd < 0 ? rest : QByteArrayView(rest).first(needleEnd));
    const QByteArray text = needleEnd < 0 ? QByteArray() : rest.sliced(needleEnd + 1);

    QList<qsizetype> lineEnds;
    for (qsizetype at = text.indexOf('\n'); at >= 0 && at + 1 < text.size();
         at = text.indexOf('\n', at + 1))
        lineEnds << at + 1;
    QList<QList<qsizetype>> ways{{text.size()}, lineEnds + QList<qsizetype>{text.size()}};
    if (!lineEnds.isEmpty()) {
        Fuzz::Sequence sequence(Fuzz::seedOf(data, size));
        ways.append(
            {lineEnds.at(qsizetype(sequence.next() % uint32_t(lineEnds.size()))), text.size()});
    }

    std::vector<std::unique_ptr<ExtractionMode>> modes;
    modes.push_back(std::make_unique<AllLinesMode>());
    modes.push_back(
        std::make_unique<TextFilterMode>(TextFilterMode::Kind::Containing, needle, options));
    modes.push_back(
        std::make_unique<TextFilterMode>(TextFilterMode::Kind::NotContaining, needle, options));
    modes.push_back(std::make_unique<TextSetMode>(QStringList{needle}, options));
    modes.push_back(
        std::make_unique<TextSetMode>(QStringList{needle, QStringLiteral("e")}, options));
    for (const std::unique_ptr<ExtractionMode> &mode : modes) {
        FUZZ_CHECK(mode->readsLinesAlone());
        const Rows expected = extracted(*mode, text);
        for (const QList<qsizetype> &ends : ways)
            FUZZ_CHECK(extractedLines(*mode, text, ends) == expected);
    }
    return 0;
}
