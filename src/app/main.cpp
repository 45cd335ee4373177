#include "app/ui/mainwindow.h"
#include "app/ui/qtprompts.h"
#include "base/installpaths.h"
#include "base/terminationsignals.h"

#include <QApplication>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {
void onFileTooLarge(int) {}
} // namespace

int main(int argc, char *argv[]) {
    // A write past the file size limit (ulimit -f) fails with EFBIG and is named as any failed
    // write (a save, a converted text) instead of ending the program. Caught, not ignored: the
    // converters this program starts get the default action back.
    struct sigaction caught {};
    caught.sa_handler = onFileTooLarge;
    sigemptyset(&caught.sa_mask);
    ::sigaction(SIGXFSZ, &caught, nullptr);
    // Answered before the window system is reached, so it works without a display too.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            const QByteArray line =
                InstallPaths::versionLine(QStringLiteral("tessaline")).toLocal8Bit() + '\n';
            std::fputs(line.constData(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Merrowind"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tessaline"));

    QtPrompts prompts;
    MainWindow window(prompts);
    prompts.setParent(&window);

    // A termination request closes the window as its close box does: the work under way ends
    // without a word, no converter is left behind, and the private folder goes. The program
    // ends when the window has closed.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &window, &QWidget::close);

    // Files and folders named on the command line ("Open With" of a file manager) are listed as
    // a drop would list them.
    QStringList paths;
    for (const QString &path : QCoreApplication::arguments().mid(1))
        paths << QFileInfo(path).absoluteFilePath();
    if (!paths.isEmpty())
        window.addPaths(paths);

    window.show();
    return app.exec();
}
