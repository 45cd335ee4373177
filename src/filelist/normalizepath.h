#pragma once

#include <QString>

// Collapses doubled "/" separators in a joined path: each non-overlapping "//" becomes "/" in
// one pass; a path that starts with separators keeps exactly two of them in front.
QString normalizePath(const QString &path);
