#pragma once

#include <QString>

#include <exception>
#include <utility>

class Prompts;

// An unexpected failure of one statement. Carries the description shown in the error report.
class StepError : public std::exception {
public:
    explicit StepError(QString description)
        : m_description(std::move(description)), m_what(m_description.toUtf8()) {}
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};

namespace ErrorReport {

// The address placed at the end of every report.
QString supportAddress();

// "in Korvane2021/08/31.<module>.<procedure> " (the sub-folder walk uses its own project word).
QString location(const QString &module, const QString &procedure,
                 const QString &projectWord = QStringLiteral("Korvane"));

// The whole text of the "Application Error" box.
QString text(const QString &description, const QString &location, int line);

} // namespace ErrorReport

// A procedure made of numbered statements. A statement that fails is reported with the
// procedure's location and its number, and the procedure then goes on with the next one.
class Procedure {
public:
    Procedure(Prompts &prompts, QString location)
        : m_prompts(prompts), m_location(std::move(location)) {}

    template <typename Statement> void step(int line, Statement &&statement) {
        m_line = line;
        try {
            std::forward<Statement>(statement)();
        } catch (const StepError &error) {
            report(error.description());
        } catch (const std::exception &error) {
            report(QString::fromLocal8Bit(error.what()));
        }
    }

    const QString &location() const { return m_location; }
    int line() const { return m_line; }
    Prompts &prompts() const { return m_prompts; }

    // Reports a failure at the current line without leaving the statement.
    void report(const QString &description);

private:
    Prompts &m_prompts;
    QString m_location;
    int m_line = 0;
};
