// The scramble pair: one character in 1 to 255 per byte of the text's UTF-8 form, and the text
// back unchanged from the same key for every text whose bytes lie in that range (any text
// without U+0000). Unscrambling text that was never scrambled must not fail either.
//
// Input: the first line is the key, the rest the text.
#include "fuzzcheck.h"

#include "filelist/samplefiles.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QString text = Fuzz::text(data, size);
    const QString key = Fuzz::takeLine(text);

    const QString scrambled = scrambleText(text, key);
    FUZZ_CHECK(scrambled.size() == text.toUtf8().size());
    if (!text.contains(QChar(0))) {
        for (const QChar c : scrambled)
            FUZZ_CHECK(c.unicode() >= 1 && c.unicode() <= 255);
        FUZZ_CHECK(unscrambleText(scrambled, key) == text);
        // An empty key scrambles nothing.
        if (key.isEmpty())
            FUZZ_CHECK(scrambled == QString::fromLatin1(text.toUtf8()));
    } else {
        unscrambleText(scrambled, key);
    }

    // Stored settings can hold anything: the raw input read as scrambled text.
    unscrambleText(Fuzz::text(data, size), key);
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    unscrambleText(QString::fromStdU16String(units), text);
    return 0;
}
