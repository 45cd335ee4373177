#include "app/ui/mainwindow.h"
#include "app/ui/qtprompts.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Merrowind"));
    QtPrompts prompts;
    MainWindow window(prompts);
    prompts.setParent(&window);
    window.show();
    return app.exec();
}
