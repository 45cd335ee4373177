/*
 * Locates the converter program and owns the private folder that conversion texts are written to.
 * locate() or useProgram() must run first: each makes the folder through makeFolder(), and
 * newTextPath() and folder() answer empty strings until it exists. Any failure leaves its reason
 * in m_problem. remove(), also called by the destructor, deletes the folder with its contents,
 * after which hasFolder() is false again.
 */
#include "conversion/converterpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// Prefers the build-time path, but only while it is still executable there; otherwise the PATH
// search decides, and that search yields an empty string when nothing is found.
QString ConverterPaths::systemConverter() {
#ifdef TESSALINE_PDFTOTEXT
    const QString built = QStringLiteral(TESSALINE_PDFTOTEXT);
    if (QFileInfo(built).isExecutable())
        return built;
#endif
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
}

namespace {
// What keeps a private folder from being made in the temporary folder, in the user's words.
QString whyNoFolder(const QTemporaryDir &attempt) {
    // Checks the temporary folder step by step so the message names the first thing that fails;
    // QTemporaryDir's own error text is used only when all of these pass.
    const QFileInfo temporary(QDir::tempPath());
    if (!temporary.exists())
        return QStringLiteral("it does not exist");
    if (!temporary.isDir())
        return QStringLiteral("it is not a folder");
    // A folder must be both writable and executable (enterable) before anything can be created
    // inside it.
    if (!temporary.isWritable() || !temporary.isExecutable())
        return QStringLiteral("you may not write in it");
    return attempt.errorString();
}
} // namespace

bool ConverterPaths::makeFolder() {
    // Idempotent: a second call keeps the first folder, so every text path of this instance shares
    // one folder.
    if (m_folder)
        return true;
    auto folder =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessaline-XXXXXX"));
    // QTemporaryDir replaces the XXXXXX with unique characters; isValid() is false when it could
    // not create the folder.
    if (!folder->isValid()) {
        m_problem = QStringLiteral("No private folder for converted text could be made in %1: %2. "
                                   "Set TMPDIR to a folder you may write in.")
                        .arg(QDir::tempPath(), whyNoFolder(*folder));
        return false;
    }
    // QTemporaryDir already creates it for its owner alone; say so explicitly all the same.
    QFile::setPermissions(folder->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Ownership passes to m_folder only on success, so hasFolder() never reports a folder that
    // failed.
    m_folder = std::move(folder);
    return true;
}

bool ConverterPaths::locate() {
    if (!makeFolder())
        return false;
    // A missing converter still leaves the folder in place, since the workers can use it without
    // pdftotext.
    m_converter = systemConverter();
    if (m_converter.isEmpty()) {
        m_problem = QStringLiteral("The converter pdftotext could not be found. Install it "
                                   "(Debian: poppler-utils) and start again.");
        return false;
    }
    return true;
}

bool ConverterPaths::useProgram(const QString &program) {
    // The program is taken as given, with no check that it exists or runs; only the folder can
    // make this fail.
    m_converter = program;
    return makeFolder();
}

QString ConverterPaths::folder() const {
    return m_folder ? m_folder->path() : QString();
}

QString ConverterPaths::newTextPath() {
    // The counter is bumped before use, so the first path is job-1.txt, then job-2.txt, and no
    // name repeats within one instance.
    return m_folder ? m_folder->filePath(QStringLiteral("job-%1.txt").arg(++m_nextJob)) : QString();
}

void ConverterPaths::remove() {
    if (!m_folder)
        return;
    m_folder->remove();
    // Resetting after removing makes hasFolder() false and newTextPath() empty, so a second
    // remove() does nothing.
    m_folder.reset();
}
