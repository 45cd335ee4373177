#pragma once

#include <QString>

// The user's last inputs and options, per user, under organisation "Merrowind" and section
// "Tessaline". Every value is text; check-box states are "0" or "1".
class SettingsStore {
public:
    QString get(const QString &key, const QString &defaultValue = QString()) const;
    int getNumber(const QString &key, int defaultValue) const;
    void save(const QString &key, const QString &text);
    void saveNumber(const QString &key, int value) { save(key, QString::number(value)); }
};

namespace SettingKeys {
inline const QString Text1 = QStringLiteral("Text1");
inline const QString Text2 = QStringLiteral("Text2");
inline const QString Text5 = QStringLiteral("Text5");
inline const QString Check15 = QStringLiteral("Check15");
inline const QString Check1 = QStringLiteral("Check1");
inline const QString Extension = QStringLiteral("Extension");
inline const QString LastFolder = QStringLiteral("LastFolder");
inline const QString Snapshot = QStringLiteral("Snapshot");
inline const QString StartWith = QStringLiteral("StartWith");
inline const QString EndWith = QStringLiteral("EndWith");
inline const QString Check21 = QStringLiteral("Check21");
inline const QString Check22 = QStringLiteral("Check22");
// How conversions run: "workers" or "pdftotext", how many at once, and the time limit per file.
inline const QString Converter = QStringLiteral("Converter");
inline const QString Jobs = QStringLiteral("Jobs");
inline const QString TimeLimit = QStringLiteral("TimeLimit");
} // namespace SettingKeys
