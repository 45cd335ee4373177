// Prints the peak memory of tessaline-cli over one file whose text runs to 500 MB when no line
// matches: the text is read as a stream, so the run should cost little more than the program.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString converter = dir.filePath(QStringLiteral("big-text-converter"));
    {
        QFile script(converter);
        script.open(QIODevice::WriteOnly);
        // pdftotext's arguments end with the text file; 500 MB of ordinary lines go there.
        script.write("#!/bin/sh\nfor last; do :; done\n"
                     "yes 'Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod "
                     "tempor incididunt' | head -c 524288000 > \"$last\"\n");
    }
    QFile::setPermissions(converter, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString pdf = dir.filePath(QStringLiteral("huge.pdf"));
    QFile(pdf).open(QIODevice::WriteOnly);

    for (const QString &mode : {QStringLiteral("containing"), QStringLiteral("between")}) {
        QStringList arguments{QStringLiteral("--converter"), QStringLiteral("pdftotext"),
                              QStringLiteral("--converter-program"), converter,
                              QStringLiteral("--timeout"), QStringLiteral("0"),
                              QStringLiteral("--mode"), mode};
        if (mode == QStringLiteral("containing"))
            arguments << QStringLiteral("--text") << QStringLiteral("no such words");
        else
            arguments << QStringLiteral("--start") << QStringLiteral("<<") << QStringLiteral("--end")
                      << QStringLiteral(">>");
        QProcess cli;
        cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        cli.start(QStringLiteral(TESSALINE_CLI), arguments << pdf);
        cli.waitForFinished(-1);
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        std::printf("--mode %s over 500 MB of text: %.1f s, exit %d, %lld rows, peak memory of "
                    "the largest child so far %.1f MB\n",
                    qPrintable(mode), double(timer.elapsed()) / 1000, cli.exitCode(),
                    qlonglong(cli.readAllStandardOutput().count('\n')),
                    double(usage.ru_maxrss) / 1024);
    }
    return 0;
}
