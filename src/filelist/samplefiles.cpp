#include "filelist/samplefiles.h"

#include "base/filepaths.h"
#include "base/installpaths.h"
#include "base/settingsstore.h"
#include "filelist/folderscan.h"
#include "filelist/sourcefilelist.h"

namespace {

const QLatin1Char Separator('|');

} // namespace

namespace SampleFiles {

QString folder(const QString &programFolder) {
    return InstallPaths::samplesFolder(programFolder);
}

QString key(const SettingsStore &settings) {
    const QString stored = settings.get(KeySetting, DefaultKey);
    return stored.isEmpty() ? DefaultKey : stored;
}

} // namespace SampleFiles

void recordSampleList(SettingsStore &settings, const QString &programFolder) {
    const QString prefix = SampleFiles::folder(programFolder) + QLatin1Char('/');
    const QStringList names =
        FolderScan::listMatchingFiles(SampleFiles::folder(programFolder), FolderScan::EveryFile);
    QString text;
    for (const QString &name : names)
        text += prefix + name + Separator;
    if (!text.isEmpty())
        text.chop(1);
    settings.save(SettingKeys::Snapshot, scrambleText(text, SampleFiles::key(settings)));
}

int addRecordedSamples(const SettingsStore &settings, SourceFileList &list) {
    const QString recorded =
        unscrambleText(settings.get(SettingKeys::Snapshot), SampleFiles::key(settings));
    int added = 0;
    for (const QString &path : recorded.split(Separator)) {
        if (fileExists(path) && !list.paths().contains(path)) {
            list.append(path);
            ++added;
        }
    }
    return added;
}

QString scrambleText(const QString &text, const QString &key) {
    const QByteArray plain = text.toUtf8();
    const QByteArray k = key.toUtf8();
    QString result;
    result.reserve(plain.size());
    qsizetype j = 0;
    for (const char byte : plain) {
        const int c = static_cast<unsigned char>(byte);
        const int shift = k.isEmpty() ? 0 : static_cast<unsigned char>(k.at(j));
        if (++j >= k.size())
            j = 0;
        int r = c + shift;
        if (r >= 256)
            r -= 255;
        result.append(QChar(r));
    }
    return result;
}

QString unscrambleText(const QString &text, const QString &key) {
    const QByteArray k = key.toUtf8();
    QByteArray plain;
    plain.reserve(text.size());
    qsizetype j = 0;
    for (const QChar ch : text) {
        const int c = ch.unicode();
        const int shift = k.isEmpty() ? 0 : static_cast<unsigned char>(k.at(j));
        int r = c - shift;
        if (r <= 0)
            r += 255;
        plain.append(static_cast<char>(r & 0xFF));
        if (++j >= k.size())
            j = 0;
    }
    return QString::fromUtf8(plain);
}
