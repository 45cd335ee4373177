#include "app/ui/qtprompts.h"

#include "base/applicationtitle.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {
QString title() {
    return applicationTitle();
}

// Message texts break lines with CR or CR LF; Qt's boxes want LF.
QString forDisplay(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
} // namespace

void QtPrompts::message(const QString &text) {
    QMessageBox box(QMessageBox::NoIcon, title(), forDisplay(text), QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtPrompts::question(const QString &text) {
    QMessageBox box(QMessageBox::NoIcon, title(), forDisplay(text),
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    return box.exec() == QMessageBox::Yes;
}

void QtPrompts::errorReport(const QString &text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Application Error"), forDisplay(text),
                    QMessageBox::Ok, m_parent);
    box.exec();
}

std::optional<QString> QtPrompts::inputBox(const QString &prompt, const QString &caption,
                                           const QString &preset) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(m_parent, caption.isEmpty() ? title() : caption, forDisplay(prompt),
                              QLineEdit::Normal, preset, &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

QString QtPrompts::password(const QString &prompt, const QString &caption) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(m_parent, caption.isEmpty() ? title() : caption, forDisplay(prompt),
                              QLineEdit::Password, QString(), &ok);
    return ok ? answer : QString();
}

QStringList QtPrompts::openFileNames(const QString &caption, const QString &filters,
                                     const QString &folder) {
    return QFileDialog::getOpenFileNames(m_parent, caption, folder, filters);
}

QString QtPrompts::saveFileName(const QString &caption, const QString &filters,
                                const QString &folder) {
    // The overwrite question is the command's own.
    return QFileDialog::getSaveFileName(m_parent, caption, folder, filters, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtPrompts::existingFolder(const QString &caption, const QString &initialFolder) {
    return QFileDialog::getExistingDirectory(m_parent, caption, initialFolder);
}
