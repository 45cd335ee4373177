#include "filelist/folderscan.h"

#include "base/errorreport.h"
#include "base/legacynames.h"
#include "filelist/normalizepath.h"

#include <QFile>
#include <algorithm>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <strings.h>
#include <sys/stat.h>

namespace FolderScan {

namespace {

const QLatin1Char Separator('/');

// Folders the system cannot address are not descended into.
constexpr qsizetype PathLimit = PATH_MAX;

// Closes a listing however its loop ends.
class Listing final {
    Q_DISABLE_COPY_MOVE(Listing)

public:
    explicit Listing(const QString &folder)
        : m_dir(opendir(QFile::encodeName(folder).constData())) {
        m_error = m_dir ? 0 : errno;
    }
    ~Listing() {
        if (m_dir)
            closedir(m_dir);
    }
    bool isOpen() const { return m_dir != nullptr; }
    int error() const { return m_error; }
    int fd() const { return dirfd(m_dir); }
    // The next entry other than "." and ".."; null at the end or on a failure (see error()).
    const dirent *next() {
        for (;;) {
            errno = 0;
            const dirent *entry = readdir(m_dir);
            if (!entry) {
                m_error = errno;
                return nullptr;
            }
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            return entry;
        }
    }

private:
    DIR *m_dir = nullptr;
    int m_error = 0;
};

// A folder gone or closed to this user: dropped without a word.
bool isQuietFailure(int error) {
    return error == EACCES || error == EPERM || error == ENOENT || error == ENOTDIR;
}

// The name as text, or a null string when the file system's encoding cannot carry it back.
QString decodedName(const char *name) {
    QByteArray bytes = QByteArray::fromRawData(name, qsizetype(std::strlen(name)));
    // A leading byte-order mark would be dropped by the decoder: it is kept as a character.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        const QString rest = decodedName(name + 3);
        return rest.isEmpty() && bytes.size() > 3 ? QString() : QChar(0xFEFF) + rest;
    }
    bool ascii = true;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes);
    QString text = QFile::decodeName(bytes);
    if (QFile::encodeName(text) != bytes)
        return QString();
    return text;
}

// The entry's type, asking the file system only when the listing does not tell.
unsigned char entryType(const Listing &listing, const dirent *entry) {
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type;
    struct stat info {};
    if (fstatat(listing.fd(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    if (S_ISDIR(info.st_mode))
        return DT_DIR;
    if (S_ISLNK(info.st_mode))
        return DT_LNK;
    if (S_ISREG(info.st_mode))
        return DT_REG;
    return DT_UNKNOWN;
}

// A regular file, or a link that leads to one.
bool isOpenableEntry(const Listing &listing, const dirent *entry) {
    const unsigned char type = entryType(listing, entry);
    if (type == DT_REG)
        return true;
    if (type != DT_LNK)
        return false;
    struct stat info {};
    return fstatat(listing.fd(), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

bool matchesFrom(QStringView name, QStringView pattern) {
    // Iterative glob with one backtrack point: linear for the usual "*.ext".
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern.at(p) == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern.at(p) == QLatin1Char('?') ||
                    pattern.at(p).toCaseFolded() == name.at(n).toCaseFolded())) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

// A pattern prepared for many names: "*" + a plain ASCII ending is tested on the raw bytes.
class Matcher final {
public:
    explicit Matcher(const QString &pattern) : m_pattern(pattern) {
        m_every = pattern == EveryFile;
        const QStringView rest = QStringView(pattern).mid(1);
        if (pattern.startsWith(QLatin1Char('*')) && !rest.isEmpty()) {
            bool plain = true;
            for (const QChar c : rest)
                plain =
                    plain && c.unicode() < 0x80 && c != QLatin1Char('*') && c != QLatin1Char('?');
            if (plain)
                m_ending = rest.toLatin1();
        }
    }

    enum class Answer { Yes, No, AskText };

    // Most names are answered from their bytes; the rest need matchesText.
    Answer matchesBytes(const char *name) const {
        if (m_every)
            return Answer::Yes;
        if (m_ending.isEmpty())
            return Answer::AskText;
        const size_t length = std::strlen(name);
        const size_t ending = size_t(m_ending.size());
        if (length >= ending &&
            strncasecmp(name + length - ending, m_ending.constData(), ending) == 0)
            return Answer::Yes;
        // Some letters beyond ASCII fold to ASCII ones.
        return isAscii(name) ? Answer::No : Answer::AskText;
    }
    bool matchesText(const QString &name) const { return matchesFrom(name, m_pattern); }

private:
    static bool isAscii(const char *name) {
        for (; *name; ++name)
            if (static_cast<unsigned char>(*name) >= 0x80)
                return false;
        return true;
    }

    QString m_pattern;
    QByteArray m_ending;
    bool m_every = false;
};

// A name the file system's encoding cannot carry, shown with its odd bytes as \xNN.
QString shownName(const char *name) {
    QString shown;
    for (const char *at = name; *at; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte < 0x80 && byte >= 0x20)
            shown += QLatin1Char(char(byte));
        else
            shown += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return shown;
}

// The decoded name when it matches and can be addressed, else an empty string.
QString matchingName(const Matcher &matcher, const char *bytes) {
    const Matcher::Answer answer = matcher.matchesBytes(bytes);
    if (answer == Matcher::Answer::No)
        return QString();
    const QString name = decodedName(bytes);
    if (answer == Matcher::Answer::AskText && !name.isEmpty() && !matcher.matchesText(name))
        return QString();
    return name;
}

// Lists one folder of the walk once: its sub-folders go to `found`, and with a matcher its
// matching, openable files go to `files`. False when the folder is to be dropped from its list.
bool listFolder(const QString &folder, QStringList &found, const ScanHooks &hooks, Procedure *walk,
                const Matcher *matcher, QStringList *files) {
    Listing listing(folder);
    const auto failed = [&](int error) {
        if (isQuietFailure(error))
            return false;
        if (walk)
            walk->step(2, [&] {
                throw StepError(QStringLiteral("Cannot list the folder ") + folder +
                                QStringLiteral(": ") +
                                QString::fromLocal8Bit(std::strerror(error)));
            });
        return true;
    };
    if (!listing.isOpen())
        return failed(listing.error());
    while (const dirent *entry = listing.next()) {
        const unsigned char type = entryType(listing, entry);
        // Links to folders are never followed: that keeps loops out of the walk.
        if (type == DT_DIR) {
            if (hooks.onFolder)
                hooks.onFolder();
            const QString name = decodedName(entry->d_name);
            if (name.isEmpty()) {
                if (hooks.onLeftOut)
                    hooks.onLeftOut(folder + shownName(entry->d_name) + Separator,
                                    QStringLiteral("the folder's name is not valid in the file "
                                                   "system's encoding; nothing in it was listed"));
                continue;
            }
            found.append(folder + name + Separator);
        } else if (matcher && (type == DT_REG || type == DT_LNK || type == DT_UNKNOWN)) {
            if (const QString name = matchingName(*matcher, entry->d_name);
                !name.isEmpty() && isOpenableEntry(listing, entry))
                files->append(name);
            else if (hooks.onLeftOut && decodedName(entry->d_name).isEmpty() &&
                     matcher->matchesBytes(entry->d_name) != Matcher::Answer::No &&
                     isOpenableEntry(listing, entry))
                hooks.onLeftOut(folder + shownName(entry->d_name),
                                QStringLiteral("its name is not valid in the file system's "
                                               "encoding"));
        }
    }
    if (listing.error() != 0)
        return failed(listing.error());
    return true;
}

// The walk of addSubFolders; with a matcher it also gathers each kept folder's files,
// in step with `folders`.
void walkFolders(QStringList &folders, bool recurse, const ScanHooks &hooks, const Matcher *matcher,
                 QList<QStringList> *files) {
    std::optional<Procedure> walk;
    if (hooks.prompts)
        walk.emplace(*hooks.prompts,
                     ErrorReport::location(ErrorLocations::FolderModule, ErrorLocations::SubFolders,
                                           ErrorLocations::FolderProjectWord));
    // One level at a time: the folders of `level` are listed, the sub-folders they hold make
    // the next level, and each level is appended once it has been listed itself.
    QStringList level = folders;
    bool first = true;
    while (!level.isEmpty()) {
        QStringList found;
        QStringList kept;
        kept.reserve(level.size());
        for (const QString &folder : std::as_const(level)) {
            if (hooks.onFolder)
                hooks.onFolder();
            QStringList names;
            if (folder.size() >= PathLimit && hooks.onLeftOut)
                hooks.onLeftOut(folder, QStringLiteral("the folder's path is too long to open"));
            if (folder.size() < PathLimit &&
                !listFolder(folder, found, hooks, walk ? &*walk : nullptr, matcher, &names))
                continue;
            kept.append(folder);
            // Within a folder, files come in the order people read names in, not the file
            // system's: "page 2" before "page 10". The system's collation is not asked: under
            // the C locale it knows no numbers.
            if (files) {
                std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
                    return naturalCompare(a, b) < 0;
                });
                files->append(names);
            }
        }
        if (first) {
            // Folders that could not be listed leave the caller's list.
            folders = kept;
            first = false;
        } else {
            folders.append(kept);
        }
        if (!recurse) {
            folders.append(found);
            break;
        }
        level = std::move(found);
    }
}

} // namespace

int naturalCompare(QStringView a, QStringView b) {
    const auto digitsEnd = [](QStringView text, qsizetype from) {
        while (from < text.size() && text[from].isDigit())
            ++from;
        return from;
    };
    const auto zerosEnd = [](QStringView text, qsizetype from, qsizetype end) {
        while (from < end - 1 && text[from].digitValue() == 0)
            ++from;
        return from;
    };
    // The first difference that does not order by itself: of case, or of leading zeros.
    int tie = 0;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype endA = digitsEnd(a, i);
            const qsizetype endB = digitsEnd(b, j);
            const qsizetype fromA = zerosEnd(a, i, endA);
            const qsizetype fromB = zerosEnd(b, j, endB);
            // Without leading zeros, the longer number is the larger; of two as long, the first
            // digit that differs decides.
            if (endA - fromA != endB - fromB)
                return endA - fromA < endB - fromB ? -1 : 1;
            for (qsizetype k = 0; k < endA - fromA; ++k) {
                const int da = a[fromA + k].digitValue();
                const int db = b[fromB + k].digitValue();
                if (da != db)
                    return da < db ? -1 : 1;
            }
            if (tie == 0 && fromA - i != fromB - j)
                tie = fromA - i < fromB - j ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        const char32_t ca = a[i].unicode();
        const char32_t cb = b[j].unicode();
        const char32_t foldedA = QChar::toCaseFolded(ca);
        const char32_t foldedB = QChar::toCaseFolded(cb);
        if (foldedA != foldedB)
            return foldedA < foldedB ? -1 : 1;
        if (tie == 0 && ca != cb)
            tie = ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    if (tie != 0)
        return tie;
    return a.compare(b);
}

QString patternForExtension(const QString &extension) {
    return QStringLiteral("*.") + extension;
}

bool isDirectory(const QString &path) {
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool matchesPattern(QStringView name, QStringView pattern) {
    if (pattern == QLatin1String("*.*"))
        return true;
    return matchesFrom(name, pattern);
}

void addSubFolders(QStringList &folders, bool recurse, const ScanHooks &hooks) {
    walkFolders(folders, recurse, hooks, nullptr, nullptr);
}

QStringList listMatchingFiles(const QString &folder, const QString &pattern) {
    QStringList names;
    names.reserve(100);
    Listing listing(folder.endsWith(Separator) ? folder : folder + Separator);
    if (!listing.isOpen())
        return names;
    const Matcher matcher(pattern);
    while (const dirent *entry = listing.next()) {
        if (const QString name = matchingName(matcher, entry->d_name);
            !name.isEmpty() && isOpenableEntry(listing, entry))
            names.append(name);
    }
    return names;
}

QStringList scanFolder(const QString &folder, const QString &pattern, const ScanHooks &hooks) {
    QStringList folders{folder.endsWith(Separator) ? folder : folder + Separator};
    // Each folder is read once: the walk gathers the matching files as it lists sub-folders.
    const Matcher matcher(pattern);
    QList<QStringList> files;
    walkFolders(folders, true, hooks, &matcher, &files);
    QStringList paths;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        QString current = folders.at(i);
        current.chop(1);
        for (const QString &name : std::as_const(files.at(i))) {
            // "~" marks an editor's lock or temporary copy; a leading "." a hidden file.
            if (name.startsWith(QLatin1Char('~')) || name.startsWith(QLatin1Char('.')))
                continue;
            paths.append(normalizePath(current + Separator + name));
        }
    }
    return paths;
}

} // namespace FolderScan
