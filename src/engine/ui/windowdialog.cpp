#include "engine/ui/windowdialog.h"

#include "app/errorreport.h"
#include "app/ui/mainwindow.h"

#include <QCloseEvent>
#include <QPushButton>

WindowDialog::WindowDialog(MainWindow &window, QString form)
    : QDialog(&window), m_window(window), m_form(std::move(form)) {}

QString WindowDialog::location(const QString &procedure) const {
    return ErrorReport::location(m_form, procedure);
}

QPushButton *WindowDialog::makeButton(const QString &name, const QString &caption) {
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

void WindowDialog::closeEvent(QCloseEvent *event) {
    Procedure unload(m_window.prompts(), location(QStringLiteral("Form_QueryUnload")));
    bool closing = false;
    unload.step(1, [&] { closing = m_window.isClosing(); });
    if (closing) {
        event->accept();
        deleteLater();
        return;
    }
    event->ignore();
    hide();
}
