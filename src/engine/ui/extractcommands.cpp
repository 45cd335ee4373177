#include "engine/ui/extractcommands.h"

#include "app/errorreport.h"
#include "app/ui/mainwindow.h"
#include "engine/extractionmode.h"
#include "engine/extractionrun.h"
#include "engine/linenumbermode.h"
#include "engine/textfiltermode.h"
#include "engine/ui/betweendialog.h"
#include "engine/ui/textsetdialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

void runMode(MainWindow &window, ExtractionMode &mode) {
    ExtractionRun(window.runEnvironment(), window.runInProgress()).run(mode);
}

void connectRun(MainWindow &window, const QString &button,
                std::function<std::unique_ptr<ExtractionMode>()> makeMode) {
    QObject::connect(window.button(button), &QPushButton::clicked, &window,
                     [&window, makeMode = std::move(makeMode)] {
                         const std::unique_ptr<ExtractionMode> mode = makeMode();
                         runMode(window, *mode);
                     });
}

// Shows a dialog of the window, making it on first use; closing it only hides it.
template <typename Dialog> void connectDialog(MainWindow &window, const QString &button) {
    auto dialog = std::make_shared<QPointer<Dialog>>();
    QObject::connect(
        window.button(button), &QPushButton::clicked, &window, [&window, button, dialog] {
            Procedure command(
                window.prompts(),
                ErrorReport::location(QStringLiteral("Form1"), button + QStringLiteral("_Click")));
            command.step(1, [&] {
                if (!*dialog)
                    *dialog = new Dialog(window);
            });
            command.step(2, [&] {
                (*dialog)->show();
                (*dialog)->raise();
                (*dialog)->activateWindow();
            });
        });
    // The dialogs go for good with the window.
    QObject::connect(&window, &MainWindow::closing, &window, [dialog] {
        if (*dialog)
            (*dialog)->close();
    });
}

} // namespace

void connectExtractionCommands(MainWindow &window) {
    QObject::connect(window.button(QStringLiteral("PushButton13")), &QPushButton::clicked, &window,
                     [&window] {
                         AllLinesMode mode;
                         runMode(window, mode);
                     });
    connectRun(window, QStringLiteral("PushButton2"), [&window] {
        return std::make_unique<TextFilterMode>(TextFilterMode::Kind::Containing,
                                                [&window] { return window.text1()->text(); });
    });
    connectRun(window, QStringLiteral("PushButton8"), [&window] {
        return std::make_unique<TextFilterMode>(TextFilterMode::Kind::NotContaining,
                                                [&window] { return window.text2()->text(); });
    });
    connectRun(window, QStringLiteral("PushButton7"), [&window] {
        return std::make_unique<LineNumberMode>([&window] { return window.text5()->text(); });
    });
    connectDialog<BetweenDialog>(window, QStringLiteral("PushButton4"));
    connectDialog<TextSetDialog>(window, QStringLiteral("PushButton15"));
}
