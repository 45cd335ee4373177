#include "app/ui/mainwindow.h"
#include "app/ui/qtprompts.h"
#include "base/installpaths.h"
#include "base/terminationsignals.h"

#include <QApplication>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>

namespace {

void onFileTooLarge(int) {}

constexpr int UsageStatus = 2;

const char HelpText[] =
    "Usage: tessaline [OPTION...] [PATH...]\n"
    "Opens the Tessaline window, which extracts text lines from PDF files. Each PATH, a file or a\n"
    "folder, is listed as a drop on the window would list it: a folder adds every file in it and\n"
    "its sub-folders.\n"
    "\n"
    "Options:\n"
    "  -h, --help  Print this help and exit.\n"
    "  --version   Print the version and exit.\n"
    "  --          Take every argument after it as a PATH, also one that starts with \"-\".\n"
    "\n"
    "The options every Qt program takes, such as -platform NAME and -style NAME, are understood\n"
    "too. tessaline-cli runs the same extractions without a window: see tessaline-cli --help.\n";

// Writes text to standard output; the exit status: 0, or 1 when it could not all be written.
int printAndExit(const QByteArray &text) {
    std::fputs(text.constData(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

// Says a problem with the command line on one line, and where the help is, as tessaline-cli
// does; the exit status.
int usageError(const QString &reason) {
    const QByteArray text = QStringLiteral("tessaline: %1\nTry 'tessaline --help' for more "
                                           "information.\n")
                                .arg(reason)
                                .toLocal8Bit();
    std::fputs(text.constData(), stderr);
    return UsageStatus;
}

bool isSet(const char *variable) {
    const char *value = std::getenv(variable);
    return value && *value;
}

// Qt ends the program (abort, status 134) when no platform plugin can start, after several lines
// about plugins. While the application is made, Qt's messages are held back: they are passed on
// when the window system was reached, and replaced by one line of this program's when it was not.
QtMessageHandler previousHandler = nullptr;
QList<std::tuple<QtMsgType, QString, QString>> heldMessages; // type, category, text

void holdStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type != QtFatalMsg) {
        heldMessages.append({type, QString::fromUtf8(context.category), text});
        return;
    }
    QString why;
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("QT_QPA_PLATFORM")) {
        why = QStringLiteral("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    } else {
        why = QStringLiteral("the display could not be opened");
        // The window system's own word, such as "could not connect to display :1".
        for (const auto &[heldType, category, heldText] : std::as_const(heldMessages)) {
            if (category.startsWith(QStringLiteral("qt.qpa."))) {
                why += QStringLiteral(" (%1)").arg(heldText);
                break;
            }
        }
    }
    const QByteArray line = QStringLiteral("tessaline: cannot open the window: %1; tessaline-cli "
                                           "works without one\n")
                                .arg(why)
                                .toLocal8Bit();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    std::_Exit(UsageStatus);
}

void passHeldMessages() {
    qInstallMessageHandler(previousHandler);
    for (const auto &[type, category, text] : std::as_const(heldMessages)) {
        const QByteArray name = category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, name.constData());
        qt_message_output(type, context, text);
    }
    heldMessages.clear();
}

} // namespace

int main(int argc, char *argv[]) {
    // A write past the file size limit (ulimit -f) fails with EFBIG and is named as any failed
    // write (a save, a converted text) instead of ending the program. Caught, not ignored: the
    // converters this program starts get the default action back.
    struct sigaction caught {};
    caught.sa_handler = onFileTooLarge;
    sigemptyset(&caught.sa_mask);
    ::sigaction(SIGXFSZ, &caught, nullptr);
    // Answered before the window system is reached, so they work without a display too.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return printAndExit(HelpText);
        if (std::strcmp(argv[i], "--version") == 0)
            return printAndExit(
                InstallPaths::versionLine(QStringLiteral("tessaline")).toLocal8Bit() + '\n');
    }
    previousHandler = qInstallMessageHandler(holdStartMessage);
    QApplication app(argc, argv);
    passHeldMessages();
    QCoreApplication::setOrganizationName(QStringLiteral("Merrowind"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tessaline"));

    // Files and folders named on the command line ("Open With" of a file manager) are listed as
    // a drop would list them. Qt has taken its own options out; any other option is unknown
    // (a file whose name starts with "-" comes after "--", or as ./-name).
    QStringList paths;
    bool optionsEnded = false;
    for (const QString &argument : QCoreApplication::arguments().mid(1)) {
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.size() > 1 && argument.startsWith(QLatin1Char('-')))
            return usageError(QStringLiteral("unknown option '%1'").arg(argument));
        paths << QFileInfo(argument).absoluteFilePath();
    }

    QtPrompts prompts;
    MainWindow window(prompts);
    prompts.setParent(&window);

    // A termination request closes the window as its close box does: the work under way ends
    // without a word, no converter is left behind, and the private folder goes. The program
    // ends when the window has closed.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &window, &QWidget::close);

    if (!paths.isEmpty())
        window.addPaths(paths);

    window.show();
    return app.exec();
}
