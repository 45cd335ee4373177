/*
 * Shows control characters as escapes for a person reading a terminal and tells whether a stream
 * writes to one. forReader joins the two.
 */
#include "cli/terminaltext.h"

#include "cli/outputwatch.h"

#include <algorithm>

#include <unistd.h>

namespace {
bool isControl(QChar c) {
    const char16_t code = c.unicode();
    return (code < 0x20 && code != u'\n' && code != u'\t') || (code >= 0x7F && code <= 0x9F);
}
} // namespace

QString withControlsShown(const QString &text) {
    // Text without a control goes back as it is, with no new string built.
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    QString shown;
    shown.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (isControl(c))
            shown += QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

bool writesToTerminal(const QTextStream &stream) {
    const int fd = descriptorOf(stream);
    return fd >= 0 && ::isatty(fd) == 1;
}

QString forReader(const QTextStream &stream, const QString &text) {
    return writesToTerminal(stream) ? withControlsShown(text) : text;
}
