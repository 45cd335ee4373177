#pragma once

#include "conversion/conversionservice.h"

#include <QQueue>

#include <map>

class QFile;
class QProcess;

// The converter as one child process per file (pdftotext's command line), a few at a time.
class ProcessPool final : public ConversionService {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProcessPool)

public:
    ProcessPool(QString converterPath, int parallelism, QObject *parent = nullptr);
    ~ProcessPool() override;

    int parallelism() const override { return m_parallelism; }
    quint64 start(const ConversionRequest &request, const QString &textPath) override;
    void cancel(quint64 ticket) override;
    void cancelAll() override;
    QByteArray converterIdentity() const override { return identityOf(m_converterPath); }

    // The converter program at converterPath as converterIdentity names it, found without
    // running it; empty when there is no such program.
    static QByteArray identityOf(const QString &converterPath);

private:
    struct Pending {
        quint64 ticket = 0;
        QStringList arguments;
        QString textPath;
        QString pdfPath;
        bool passwordWithheld = false; // a password was given, and not passed on
    };
    // A conversion under way: the converter writes its text to a pipe, and this writes it to the
    // text file, checking every write.
    struct Running {
        QProcess *process = nullptr;
        QFile *text = nullptr;
        bool writeFailed = false;
        QString pdfPath;
        bool passwordWithheld = false;
    };
    void launchQueued();
    // How a conversion of pdfPath ended that pdftotext left with exitCode; pdftotext does not
    // tell a damaged file from a protected one, so the file is looked at.
    static ConversionFailure failureFor(int exitCode, const QString &pdfPath);
    // Kills a running conversion's process and reports failure for it.
    void end(quint64 ticket, ConversionFailure failure);

    QString m_converterPath;
    int m_parallelism = 1;
    QQueue<Pending> m_queue;
    std::map<quint64, Running> m_running;
    void drain(Running &running);
};
