#pragma once

#include "base/errorreport.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <sys/types.h>

// A text file written as UTF-8 to the path the user chose.
//
// A file, or a new name, is replaced only once the new text is complete: it is written beside
// the old file and renamed over it, so a failed save leaves the old one as it was. The new file
// has the mode a new file gets under the umask, or the old file's when that was the user's own;
// never the mode of a file another user made.
//
// In a folder the user cannot write to, an existing file the user may write is rewritten in
// place: the whole text is first written to a private temporary file, then the space for it is
// reserved in the old file, and only then is the old file overwritten. A failure before that
// point leaves the old file as it was; the rare one after it says that the old content is lost.
//
// A pipe or a character device (/dev/null, /dev/stdout, a terminal) is written to as it is and
// never replaced. A pipe that nothing reads, a folder and other special files are refused.
//
// Every link on the path, not only the last, is followed as the kernel's protected_symlinks rule
// would: a link in a folder that anyone may write in and only owners may delete from (such as
// /tmp) is not followed when it was made by someone other than the user, the folder's owner or
// root.
//
// Failures throw FileError once: after the first one the file is given up and later calls do
// nothing, so a save that cannot go on is reported once, not once per line.
// A failure of the file itself (a folder that is not there or not writable, a folder in place of
// the file, a full disk): its description says what happened to which file.
class FileError final : public StepError {
public:
    using StepError::StepError;
};

class ReplacingFile final {
    Q_DISABLE_COPY_MOVE(ReplacingFile)

public:
    explicit ReplacingFile(const QString &path) : m_path(path) {}
    ~ReplacingFile();

    void open();
    void write(const QString &text);
    // Writes what is pending and puts the file in place; true when it was.
    bool commit();

private:
    enum class Way {
        Replace, // a temporary file beside the target, renamed over it
        InPlace, // a private temporary file, copied over the target
        Direct,  // straight to the pipe or device
    };

    void openDirect(bool throughProc, mode_t type);
    void openInPlace(bool throughProc);
    bool createBeside(const struct stat *old);
    void writePending();
    void copyInPlace();
    void close();
    [[noreturn]] void fail(const QString &reason);

    static constexpr qsizetype ChunkBytes = 1 << 20;
    QString m_path;
    Way m_way = Way::Replace;
    int m_folder = -1;     // the folder holding the target (an O_PATH descriptor)
    QByteArray m_name;     // the target's name in it
    int m_out = -1;        // where the text goes: a temporary file, or the pipe or device
    int m_target = -1;     // the file rewritten in place
    QByteArray m_tempName; // the temporary file beside the target, while it exists
    QString m_copyFolder;  // where the private temporary file of an in-place rewrite is
    QByteArray m_pending;
};
