/*
 * Builds the error report's text from a description, a location and a statement number, and sends
 * a Procedure's failures through its Prompts to errorReport().
 */
#include "base/errorreport.h"

#include "base/prompts.h"

namespace ErrorReport {

QString supportAddress() {
    return QStringLiteral("support@tessaline.example.com");
}

QString location(const QString &module, const QString &procedure, const QString &projectWord) {
    return QStringLiteral("in ") + projectWord + QStringLiteral("2021/08/31.") + module +
           QLatin1Char('.') + procedure + QLatin1Char(' ');
}

// The location already ends in a space, so "at line" follows it directly; lines are split by CR LF
// and the closing request by two CRs.
QString text(const QString &description, const QString &location, int line) {
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") +
           QString::number(line) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") + supportAddress();
}

} // namespace ErrorReport

void Prompts::stepFailed(const QString &description, const QString &location, int line) {
    errorReport(ErrorReport::text(description, location, line));
}

// Uses m_line as step() last set it, so a report made inside a statement names that statement's
// number.
void Procedure::report(const QString &description) {
    m_prompts.stepFailed(description, m_location, m_line);
}
