#pragma once

#include "base/textmatching.h"

#include <QString>

class SourceFileList;

// Prune the source list by a text found anywhere in an entry's path, as the matching options
// compare them (by default, letter case ignored). A regular expression that does not compile
// removes nothing. Positions are collected first and removed from the highest down.
void removeEntriesContaining(SourceFileList &list, const QString &text, MatchOptions options = {});
void removeEntriesNotContaining(SourceFileList &list, const QString &text,
                                MatchOptions options = {});
