/*
 * Manages a per-instance temporary folder that only its owner can enter. It holds the converter
 * copied from the resource matching the build's word size, unless an external program is used,
 * plus numbered text paths for each conversion. makeFolder runs once and must succeed before any
 * path is handed out; remove deletes everything.
 */
#include "engine/converterinstallation.h"

#include "engine/textfiles.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

QString ConverterInstallation::processorAddressWidth() {
    return QString::number(QSysInfo::WordSize);
}

QString ConverterInstallation::resourceFor(const QString &addressWidth) {
    return addressWidth == QStringLiteral("64") ? QStringLiteral(":/converter/102")
                                                : QStringLiteral(":/converter/101");
}

bool ConverterInstallation::makeFolder() {
    // The folder is made once; later calls reuse it.
    if (m_folder)
        return true;
    auto folder =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessaline-XXXXXX"));
    if (!folder->isValid())
        return false;
    // QTemporaryDir already creates it for its owner alone; say so explicitly all the same.
    QFile::setPermissions(folder->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_folder = std::move(folder);
    return true;
}

bool ConverterInstallation::install() {
    if (!makeFolder())
        return false;
    const QString target = converterPath();
    // An existing converter is left untouched.
    if (fileExists(target))
        return true;
    QFile source(resourceFor(processorAddressWidth()));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QFile out(target);
    // NewOnly makes this fail rather than overwrite a file that appeared in the meantime.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // A short or unflushed copy is removed so that it is never run.
    if (out.write(source.readAll()) != source.size() || !out.flush()) {
        out.remove();
        return false;
    }
    out.close();
    // The owner gets read and execute permission but loses write.
    return out.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

bool ConverterInstallation::useExternal(const QString &program) {
    m_external = program;
    return makeFolder();
}

QString ConverterInstallation::folder() const {
    return m_folder ? m_folder->path() : QString();
}

QString ConverterInstallation::converterPath() const {
    if (!m_external.isEmpty())
        return m_external;
    // Without a folder the path is empty, unless an external program was set.
    return m_folder ? m_folder->filePath(QStringLiteral("pdftotext")) : QString();
}

QString ConverterInstallation::newTextPath() {
    // Gives job-1.txt, then job-2.txt, and so on; remove does not reset the count.
    return m_folder ? m_folder->filePath(QStringLiteral("job-%1.txt").arg(++m_nextJob)) : QString();
}

void ConverterInstallation::remove() {
    if (!m_folder)
        return;
    m_folder->remove();
    m_folder.reset();
}
