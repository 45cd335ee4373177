#include "filelist/normalizepath.h"

namespace {
// Replaces every non-overlapping "//" by "/", scanning from the left in one pass.
QString collapsePairs(const QString &path) {
    QString result;
    result.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        result.append(path.at(i));
        if (path.at(i) == QLatin1Char('/') && i + 1 < path.size() &&
            path.at(i + 1) == QLatin1Char('/'))
            ++i;
    }
    return result;
}
} // namespace

QString normalizePath(const QString &path) {
    // One leading "/" is the root of every absolute path here, not the start of a share name.
    if (!path.startsWith(QStringLiteral("//")))
        return collapsePairs(path);
    qsizetype rest = 0;
    while (rest < path.size() && path.at(rest) == QLatin1Char('/'))
        ++rest;
    return QStringLiteral("//") + collapsePairs(path.mid(rest));
}
