/*
 * Reads and writes text values through a new QSettings made for each call, under a fixed
 * organisation and application and a section prefix on every key.
 */
#include "base/settingsstore.h"

#include <QSettings>

namespace {
const QString Section = QStringLiteral("Tessaline/");

QSettings store() {
    return QSettings(QStringLiteral("Merrowind"), QStringLiteral("Tessaline"));
}
} // namespace

QString SettingsStore::get(const QString &key, const QString &defaultValue) const {
    const QVariant value = store().value(Section + key);
    // A stored empty string is valid and comes back empty; only a missing key gives the default.
    return value.isValid() ? value.toString() : defaultValue;
}

int SettingsStore::getNumber(const QString &key, int defaultValue) const {
    bool ok = false;
    // A missing key parses back to the default; " 12 " is trimmed to 12, while "abc" fails toInt
    // and also gives the default.
    const int number = get(key, QString::number(defaultValue)).trimmed().toInt(&ok);
    return ok ? number : defaultValue;
}

void SettingsStore::save(const QString &key, const QString &text) {
    QSettings settings = store();
    settings.setValue(Section + key, text);
}

void SettingsStore::remove(const QString &key) {
    QSettings settings = store();
    settings.remove(Section + key);
}
