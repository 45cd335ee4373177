#pragma once

#include "engine/conversionrequest.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <list>
#include <optional>

// The converted text of files already read this session, so that another run, another mode or
// a preview of the same files converts nothing again. Entries are keyed by the file's path, size
// and modification time, the pages asked for and the password used; a changed file misses. The
// memory held is bounded, least recently used out first. A folder on disk, when set, keeps the
// texts of files that needed no password between sessions.
class TextCache final {
    Q_DISABLE_COPY_MOVE(TextCache)

public:
    static constexpr qint64 DefaultBudget = 256LL * 1024 * 1024;

    explicit TextCache(qint64 budgetBytes = DefaultBudget) : m_budget(budgetBytes) {}

    void setDiskFolder(const QString &folder) { m_diskFolder = folder; }
    std::optional<QByteArray> find(const ConversionRequest &request);
    void store(const ConversionRequest &request, const QByteArray &text);
    void clear();
    qint64 bytesHeld() const { return m_bytes; }

private:
    struct Entry {
        QByteArray key;
        QByteArray text;
    };
    // Empty when the file cannot be looked at (then nothing is cached).
    static QByteArray keyFor(const ConversionRequest &request);
    QString diskPathFor(const QByteArray &key) const;

    qint64 m_budget = DefaultBudget;
    qint64 m_bytes = 0;
    QString m_diskFolder;
    std::list<Entry> m_entries; // most recently used first
    QHash<QByteArray, std::list<Entry>::iterator> m_index;
};
