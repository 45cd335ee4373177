#pragma once

#include <QString>

class SourceFileList;

// Prune the source list by a text found anywhere in an entry's path, letter case ignored.
// Positions are collected first and removed from the highest down.
void removeEntriesContaining(SourceFileList &list, const QString &text);
void removeEntriesNotContaining(SourceFileList &list, const QString &text);
