#include "results/replacingfile.h"

#include "base/errorreport.h"

ReplacingFile::~ReplacingFile() {
    if (m_open)
        m_file.cancelWriting();
}

void ReplacingFile::open() {
    if (!m_file.open(QIODevice::WriteOnly))
        throw StepError(QStringLiteral("Cannot create the file ") + m_file.fileName() +
                        QStringLiteral(": ") + m_file.errorString());
    m_open = true;
}

void ReplacingFile::write(const QString &text) {
    if (!m_open)
        return;
    m_pending += text.toUtf8();
    if (m_pending.size() >= ChunkBytes)
        writePending();
}

bool ReplacingFile::commit() {
    if (!m_open)
        return false;
    writePending();
    m_open = false;
    if (!m_file.commit())
        throw StepError(QStringLiteral("Cannot write the file ") + m_file.fileName() +
                        QStringLiteral(": ") + m_file.errorString());
    return true;
}

void ReplacingFile::writePending() {
    // A full disk may first show as a short write without an error; writing the rest then
    // fails with the reason.
    qsizetype done = 0;
    while (done < m_pending.size()) {
        const qint64 written = m_file.write(m_pending.constData() + done, m_pending.size() - done);
        if (written <= 0)
            fail(m_file.errorString());
        done += qsizetype(written);
    }
    m_pending.clear();
    if (!m_file.flush())
        fail(m_file.errorString());
}

void ReplacingFile::fail(const QString &reason) {
    m_pending.clear();
    m_file.cancelWriting();
    m_file.commit(); // discards the unfinished copy
    m_open = false;
    throw StepError(QStringLiteral("Cannot write the file ") + m_file.fileName() +
                    QStringLiteral(": ") + reason);
}
