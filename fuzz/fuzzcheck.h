#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken promise stops the fuzzer like a crash, so libFuzzer keeps the input that shows it.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__,          \
                         __LINE__);                                                                \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace Fuzz {

// The input as the user's text: UTF-8, with malformed bytes replaced as Qt decodes them.
inline QString text(const uint8_t *data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Takes the text up to the first line feed off the front of rest (all of it when none).
inline QString takeLine(QString &rest) {
    const qsizetype end = rest.indexOf(QLatin1Char('\n'));
    if (end < 0) {
        const QString line = rest;
        rest.clear();
        return line;
    }
    const QString line = rest.left(end);
    rest.remove(0, end + 1);
    return line;
}

// A small deterministic generator, so a saved input replays the same way.
class Sequence {
public:
    explicit Sequence(uint32_t seed) : m_state(seed | 1u) {}
    uint32_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

private:
    uint32_t m_state = 1;
};

inline uint32_t seedOf(const uint8_t *data, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

} // namespace Fuzz
