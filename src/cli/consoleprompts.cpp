#include "cli/consoleprompts.h"

#include "cli/terminaltext.h"

namespace {
// Messages break their lines with CR or CR LF; a terminal wants LF.
QString forTerminal(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
} // namespace

void ConsolePrompts::message(const QString &text) {
    if (m_beforeWrite)
        m_beforeWrite();
    m_err << forReader(m_err, forTerminal(text)) << Qt::endl;
}

bool ConsolePrompts::question(const QString &) {
    return false;
}

void ConsolePrompts::errorReport(const QString &text) {
    if (m_beforeWrite)
        m_beforeWrite();
    m_err << QStringLiteral("Application Error: ") << forReader(m_err, forTerminal(text))
          << Qt::endl;
}

void ConsolePrompts::stepFailed(const QString &description, const QString &, int) {
    if (m_beforeWrite)
        m_beforeWrite();
    // The window's sentence continues the program's name: "Cannot write" becomes "cannot write",
    // while a name in capitals ("PDF") stays as it is.
    QString text = forTerminal(description);
    if (text.size() > 1 && text[0].isUpper() && text[1].isLower())
        text[0] = text[0].toLower();
    m_err << QStringLiteral("tessaline-cli: ") << forReader(m_err, text) << Qt::endl;
}

std::optional<QString> ConsolePrompts::inputBox(const QString &, const QString &, const QString &) {
    return std::nullopt;
}

QString ConsolePrompts::password(const QString &, const QString &) {
    return m_password;
}
