#pragma once

#include <QString>
#include <QStringList>

// What earlier versions of the window kept in the settings, for tests that start from them.
namespace EarlierSettings {

// The sample list an earlier first start recorded under "Snapshot": the paths joined by "|",
// each UTF-8 byte shifted by the matching byte of the default key "tamblerk", within 1 to 255.
inline QString sampleSnapshot(const QStringList &paths) {
    const QByteArray plain = paths.join(QLatin1Char('|')).toUtf8();
    const QByteArray key("tamblerk");
    QString scrambled;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        int shifted =
            static_cast<unsigned char>(plain[i]) + static_cast<unsigned char>(key[i % key.size()]);
        if (shifted >= 256)
            shifted -= 255;
        scrambled += QChar(shifted);
    }
    return scrambled;
}

} // namespace EarlierSettings
