#pragma once

#include "conversion/conversionservice.h"

#include <QQueue>

#include <memory>
#include <vector>

class QProcess;
class QTimer;

// Long-lived tessaline-convert workers, each converting one file after another. A worker that
// dies takes only its current file with it: that file reports Crashed, a new worker replaces it
// and the queue goes on. They speak the protocol of convert/workerprotocol.h.
class WorkerPool final : public ConversionService {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkerPool)

public:
    WorkerPool(QString workerPath, int workers, QObject *parent = nullptr);
    ~WorkerPool() override;

    // What running a worker program with --check found.
    struct Check {
        bool runs = false; // it ran and ended well
        int protocol = 0;  // the protocol it speaks; 0: what it said is no protocol's
        bool fits = false; // it runs, and speaks this program's protocol
    };

    // The worker program beside this one or where it is installed, or empty when there is none.
    static QString installedWorker();
    // The protocol this program speaks to its workers.
    static int protocol();
    // Runs the worker program with --check.
    static Check check(const QString &workerPath);
    // The workers of the program at workerPath as converterIdentity names them: the protocol and
    // the program file, found without running it; empty when there is no such program.
    static QByteArray identityOf(const QString &workerPath);
    // True when the worker program runs here and speaks this program's protocol (it is run once,
    // with --check, to see). The workers start when there is work for them, so a run whose texts
    // all come from a cache starts none.
    bool canStart() const { return check(m_workerPath).fits; }
    // Each worker's standard error, the messages of the libraries it uses, goes to a log of its
    // own in this folder, worker-<n>.log, which the worker keeps to about a megabyte. Without a
    // folder (or when it is gone) the messages go nowhere. Set it before the first conversion.
    void setLogFolder(const QString &folder) { m_logFolder = folder; }
    // How many workers run now.
    int liveWorkers() const;

    int parallelism() const override { return int(m_workers.size()); }
    quint64 start(const ConversionRequest &request, const QString &textPath) override;
    void cancel(quint64 ticket) override;
    void cancelAll() override;
    bool convertsRanges() override { return true; }
    QByteArray converterIdentity() const override { return identityOf(m_workerPath); }
    quint64 startFirst(const ConversionRequest &request, const QString &textPath) override;
    quint64 startCountingPages(const ConversionRequest &request, const QString &textPath) override;
    // Ahead of the conversions waiting: someone looks at the page.
    quint64 startPagePicture(const PagePictureRequest &request, const QString &imagePath,
                             const QString &wordsPath) override;

    // One request as the worker reads it.
    static QByteArray encodeRequest(const ConversionRequest &request, const QString &textPath,
                                    bool tellPages = false);
    // The resolutions a page's picture may be drawn at, in pixels per inch.
    static constexpr int MinPageDpi = 18;
    static constexpr int MaxPageDpi = 1200;
    // One request for a page's picture as the worker reads it.
    static QByteArray encodePageRequest(const PagePictureRequest &request, const QString &imagePath,
                                        const QString &wordsPath);
    // How a conversion of pdfPath ended that the worker answered with status; Crashed for a
    // status the protocol does not know.
    static ConversionFailure failureFor(int status, const QString &pdfPath);

private:
    struct Pending {
        quint64 ticket = 0;
        QByteArray request;
        QString pdfPath;
    };
    struct Worker {
        int number = 0; // from 1, for its log
        QProcess *process = nullptr;
        quint64 ticket = 0; // 0: idle
        QString pdfPath;    // of the conversion under way
        QByteArray answer;
        QTimer *limit = nullptr;
    };

    bool launch(Worker &worker);
    void retire(Worker &worker);
    void dispatch();
    void readAnswer(Worker &worker);
    void workerDied(Worker &worker);
    void timedOut(Worker &worker);

    QString m_workerPath;
    QString m_logFolder;
    std::vector<std::unique_ptr<Worker>> m_workers;
    QQueue<Pending> m_queue;
};
