#pragma once

#include "engine/conversionjob.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

// Converts several files at once, in the background; a run starts conversions ahead of the file
// it is reading and collects them in list order.
class ConversionService : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConversionService)

public:
    // Exit codes besides the converter's own.
    static constexpr int Crashed = -1;
    static constexpr int Cancelled = -3;
    static constexpr int TimedOut = -4;
    static constexpr int NotStarted = -2147221504;

    explicit ConversionService(QObject *parent = nullptr) : QObject(parent) {}

    // A conversion still running after this many seconds is ended (0: no limit).
    void setTimeLimit(int seconds) { m_timeLimitSeconds = seconds; }
    int timeLimit() const { return m_timeLimitSeconds; }

    // How many conversions run at the same time.
    virtual int parallelism() const = 0;
    // Queues a conversion of request.pdfPath into textPath; returns its ticket.
    virtual quint64 start(const ConversionRequest &request, const QString &textPath) = 0;
    // The exit code of a finished conversion (and forgets it), or std::nullopt while it runs.
    std::optional<int> take(quint64 ticket);
    // Ends every queued and running conversion; each reports Cancelled.
    virtual void cancelAll() = 0;

Q_SIGNALS:
    void finished(quint64 ticket);

protected:
    // Records a conversion's exit code and tells whoever waits for it.
    void complete(quint64 ticket, int exitCode);
    quint64 newTicket() { return ++m_lastTicket; }

private:
    int m_timeLimitSeconds = 0;
    quint64 m_lastTicket = 0;
    QHash<quint64, int> m_done;
};
