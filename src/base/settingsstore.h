#pragma once

#include "base/legacynames.h"

#include <QString>

// The user's last inputs and options, per user, under organisation "Merrowind" and section
// "Tessaline". Every value is text; check-box states are "0" or "1".
class SettingsStore {
public:
    QString get(const QString &key, const QString &defaultValue = QString()) const;
    int getNumber(const QString &key, int defaultValue) const;
    void save(const QString &key, const QString &text);
    void saveNumber(const QString &key, int value) { save(key, QString::number(value)); }
    // Forgets the key's value, so get() gives the default again.
    void remove(const QString &key);
};
