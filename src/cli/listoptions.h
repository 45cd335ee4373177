#pragma once

#include "base/textmatching.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>

class SourceFileList;

// What builds the source list, applied in this order: PATH arguments (a folder takes every file
// in it and its sub-folders), those read by --files-from FILE (one a line, or NUL-ended with
// --null), --scan DIR with --extension EXT, --remove-containing TEXT, --remove-not-containing
// TEXT; and --list.
struct ListOptions {
    QStringList paths;
    QStringList filesFrom;  // - for standard input
    bool nullEnded = false; // --null
    QStringList scans;
    QString extension; // of the files --scan takes, never empty
    QStringList removeContaining;
    QStringList removeNotContaining;
    bool printList = false; // --list: the finished list is printed in place of a run

    // What ends each path --list prints: a line end, or NUL with --null.
    QChar entryEnd() const { return nullEnded ? QChar(u'\0') : QChar(u'\n'); }
};

// Fills the list as options say, filtered as matching says. False with a reason for a usage
// error: a --files-from list could not be read. Files a scan had to leave out are named on
// standard error, and make the list incomplete. Lists are read as they come; once stopped()
// answers true (a signal arrived) the list is left as it is.
bool buildSourceList(const ListOptions &options, const MatchOptions &matching,
                     SourceFileList &sources, QString &problem, bool &incomplete,
                     const std::function<bool()> &stopped);
