#include "engine/textcache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QByteArray TextCache::keyFor(const ConversionRequest &request) {
    const QFileInfo info(request.pdfPath);
    if (!info.isFile())
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QFile::encodeName(info.absoluteFilePath()));
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QByteArray::number(info.size()));
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
    hash.addData(request.firstHundredPages ? QByteArrayView("p100") : QByteArrayView("all"));
    // The password only as a digest, and never for the disk (see store()).
    hash.addData(QCryptographicHash::hash(request.password.toUtf8(), QCryptographicHash::Sha256));
    return hash.result();
}

QString TextCache::diskPathFor(const QByteArray &key) const {
    return QDir(m_diskFolder).filePath(QString::fromLatin1(key.toHex()) + QStringLiteral(".txt"));
}

std::optional<QByteArray> TextCache::find(const ConversionRequest &request) {
    const QByteArray key = keyFor(request);
    if (key.isEmpty())
        return std::nullopt;
    const auto found = m_index.constFind(key);
    if (found != m_index.cend()) {
        m_entries.splice(m_entries.begin(), m_entries, found.value());
        return m_entries.front().text;
    }
    if (m_diskFolder.isEmpty() || !request.password.isEmpty())
        return std::nullopt;
    QFile file(diskPathFor(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return text;
}

void TextCache::store(const ConversionRequest &request, const QByteArray &text) {
    const QByteArray key = keyFor(request);
    if (key.isEmpty())
        return;
    if (!m_diskFolder.isEmpty() && request.password.isEmpty() && QDir().mkpath(m_diskFolder)) {
        QSaveFile file(diskPathFor(key));
        if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size())
            file.commit();
    }
    if (text.size() > m_budget)
        return;
    if (const auto found = m_index.constFind(key); found != m_index.cend()) {
        m_bytes -= found.value()->text.size();
        m_entries.erase(found.value());
        m_index.erase(found);
    }
    m_entries.push_front({key, text});
    m_index.insert(key, m_entries.begin());
    m_bytes += text.size();
    while (m_bytes > m_budget && !m_entries.empty()) {
        m_bytes -= m_entries.back().text.size();
        m_index.remove(m_entries.back().key);
        m_entries.pop_back();
    }
}

void TextCache::clear() {
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}
