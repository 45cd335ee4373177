#include "app/ui/mainwindow.h"
#include "app/ui/qtprompts.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// A termination request (the session ending, kill, Ctrl+C in a terminal) closes the window as
// its close box does, so the private converter folder goes with it. The handler only writes
// a byte; the event loop reads it.
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

bool catchTerminationSignals() {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Merrowind"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tessaline"));
    const bool catching = catchTerminationSignals();

    QtPrompts prompts;
    MainWindow window(prompts);
    prompts.setParent(&window);

    std::unique_ptr<QSocketNotifier> notifier;
    if (catching) {
        notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &window, [&window] {
            char bytes[16];
            while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
            }
            window.close();
            // A modal box may still be open; every event loop ends now.
            QCoreApplication::exit(0);
        });
    }

    window.show();
    return app.exec();
}
