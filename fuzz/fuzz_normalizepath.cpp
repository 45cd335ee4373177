// normalizePath: doubled separators collapse pair by pair in one pass, a share keeps exactly two
// leading separators, a rooted path keeps one, nothing but separators ever changes, and a path
// with no doubled separator left is returned as it is.
#include "fuzzcheck.h"

#include "filelist/normalizepath.h"

namespace {

qsizetype leadingSlashes(const QString &path) {
    qsizetype count = 0;
    while (count < path.size() && path.at(count) == QLatin1Char('/'))
        ++count;
    return count;
}

QString withoutSlashes(QString path) {
    return path.remove(QLatin1Char('/'));
}

// True when some run of three or more separators follows the leading ones.
bool hasLongRun(const QString &path) {
    return path.indexOf(QStringLiteral("///"), leadingSlashes(path)) >= 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString path = Fuzz::text(data, size);
    const QString result = normalizePath(path);

    // The same as replacing each "//" from the left, after the leading run is settled.
    const qsizetype leading = leadingSlashes(path);
    QString expected = path;
    if (leading >= 2)
        expected = QStringLiteral("//") +
                   path.mid(leading).replace(QStringLiteral("//"), QStringLiteral("/"));
    else
        expected.replace(QStringLiteral("//"), QStringLiteral("/"));
    FUZZ_CHECK(result == expected);

    FUZZ_CHECK(result.size() <= path.size());
    FUZZ_CHECK(withoutSlashes(result) == withoutSlashes(path));
    if (leading >= 2)
        FUZZ_CHECK(leadingSlashes(result) == 2);
    else
        FUZZ_CHECK(leadingSlashes(result) == leading);

    // Without runs of three, one pass leaves no "//" after the start, and a second pass changes
    // nothing.
    if (!hasLongRun(path)) {
        FUZZ_CHECK(result.indexOf(QStringLiteral("//"), 1) < 0);
        FUZZ_CHECK(normalizePath(result) == result);
    }
    if (result.indexOf(QStringLiteral("//"), 1) < 0)
        FUZZ_CHECK(normalizePath(result) == result);
    return 0;
}
