#pragma once

#include <QString>

// Collapses doubled "/" separators in a joined path: each non-overlapping "//" becomes "/" in
// one pass; a path that starts with two or more separators (a share) keeps exactly two of them
// in front, and one that starts with a single "/" keeps it.
QString normalizePath(const QString &path);
