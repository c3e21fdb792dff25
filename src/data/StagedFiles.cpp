#include "data/StagedFiles.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/FileIO.h"
#include "platform/FdIO.h"
#include "platform/FileAt.h"

#include <QFile>
#include <QMap>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kPrefix = QByteArrayLiteral(".solvanta-restore-");
constexpr int kRandomChars = 6;
const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const QString kSweep = QStringLiteral("C_RJStagedFiles::RemoveLeftovers() > ");

// Guards the record's path and the paths this process is staging.
QMutex g_mutex;
QString g_record;
QSet<QByteArray> g_staging;

QByteArray Line(const S_RJStagedEntry& entry)
{
    QByteArray line = '+' + entry.path.toPercentEncoding("/");
    if (entry.made.Known() && entry.folder.Known())
        line += ' ' + entry.made.ToText().toLatin1() + ' ' + entry.folder.ToText().toLatin1();
    return line + '\n';
}

void Append(const QString& record, const QByteArray& line)
{
    const int fd = ::open(QFile::encodeName(record).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    const bool ok = fd >= 0 && plat::WriteAll(fd, line.constData(), size_t(line.size()));
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        LogText(1, QStringLiteral("-Error-C_RJStagedFiles > Impossible d'ecrire ") + record
                       + SystemReasonTail(error));
}

QList<S_RJStagedEntry> Recorded(const QString& record)
{
    QByteArray text;
    ReadRunFile(record, text);
    return C_RJStagedFiles::ReadRecord(text);
}

// The record holding only these entries, or no record when there are none.
void Rewrite(const QString& record, const QList<S_RJStagedEntry>& entries)
{
    if (entries.isEmpty()) {
        if (::unlink(QFile::encodeName(record).constData()) != 0 && errno != ENOENT)
            LogText(1, QStringLiteral("-Error-C_RJStagedFiles > Impossible de supprimer ") + record
                           + SystemReasonTail(errno));
        return;
    }
    QByteArray text;
    for (const S_RJStagedEntry& entry : entries)
        text += Line(entry);
    if (!WriteRunFile(record, text))
        LogText(1, QStringLiteral("-Error-C_RJStagedFiles > Impossible d'ecrire ") + record);
}

void Add(const QByteArray& path)
{
    QMutexLocker lock(&g_mutex);
    if (g_record.isEmpty())
        return;
    g_staging.insert(path);
    Append(g_record, Line({path, {}, {}}));
}

// Records what was made at `path`, the entry `name` of `folder`.
void Identify(const QByteArray& path, int folder, const QByteArray& name)
{
    struct stat made, in;
    if (::fstatat(folder, name.constData(), &made, AT_SYMLINK_NOFOLLOW) != 0 || ::fstat(folder, &in) != 0)
        return; // the line without them: removed later only as an old line would be
    QMutexLocker lock(&g_mutex);
    if (!g_record.isEmpty() && g_staging.contains(path))
        Append(g_record, Line({path, plat::FileIdentity::Of(made), plat::FileIdentity::Of(in)}));
}

// The folder of a line that names what was made, as its path leads, only
// when it is the folder it was made in (errno ESTALE otherwise); for a line
// that does not, the folder reached without following any link (ELOOP).
plat::UniqueFd OpenFolderOf(const S_RJStagedEntry& entry, const QByteArray& folderPath)
{
    if (entry.folder.Known())
        return plat::OpenSeenFile(folderPath, O_PATH | O_DIRECTORY, entry.folder);
    const plat::UniqueFd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    return root ? plat::OpenFolderBelow(root.Get(), folderPath, false, false) : plat::UniqueFd();
}

// Whether the open folder holds nothing but this user's files.
bool HoldsOnlyOurFiles(int folder)
{
    const int listFd = ::dup(folder);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return false;
    }
    bool ours = true;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat st;
        if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != ::geteuid()) {
            ours = false;
            break;
        }
    }
    ::closedir(dir);
    return ours;
}

// The staging folder `name` of `parent`, the one examined as `seen`, with
// what it holds. False, the line kept, when something is left.
bool RemoveFolder(int parent, const QByteArray& name, const struct stat& seen, bool known, const QString& shown)
{
    const plat::UniqueFd folder(
        ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!folder || ::fstat(folder.Get(), &st) != 0 || plat::FileIdentity::Of(st) != plat::FileIdentity::Of(seen)) {
        LogText(1, QStringLiteral("-Error-") + kSweep + QStringLiteral("Impossible de supprimer le dossier ")
                       + shown);
        return false;
    }
    if (!known && !HoldsOnlyOurFiles(folder.Get())) {
        LogText(1, QStringLiteral("-Error-") + kSweep
                       + QStringLiteral("Dossier laisse, il ne tient pas que des fichiers de la restauration : ")
                       + shown);
        return true;
    }
    RemoveContents(folder.Get(), shown + QLatin1Char('/'));
    if (::unlinkat(parent, name.constData(), AT_REMOVEDIR) != 0) {
        LogText(1, QStringLiteral("-Error-") + kSweep + QStringLiteral("Impossible de supprimer le dossier ")
                       + shown + SystemReasonTail(errno));
        return false;
    }
    LogText(2, kSweep + QStringLiteral("Dossier d'une restauration interrompue supprime : ") + shown);
    return true;
}

// True when the line can go: what it names is removed, gone, or not what was
// made. Every call from the folder on is made in the folder's descriptor, so
// that paths of any length are reached and nothing swapped in on the way is
// touched. A NUL byte would cut the path short at the system's calls, to a
// place that is not ours.
bool RemoveLeftover(const S_RJStagedEntry& entry)
{
    const QByteArray& path = entry.path;
    const QString shown = QFile::decodeName(path);
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    if (!path.startsWith('/') || path.contains('\0') || !C_RJStagedFiles::IsStagedName(name)) {
        LogText(1, QStringLiteral("-Error-") + kSweep + QStringLiteral("Nom inattendu ignore : ") + shown);
        return true;
    }
    const bool known = entry.made.Known() && entry.folder.Known();
    const plat::UniqueFd folder = OpenFolderOf(entry, path.left(slash + 1));
    if (!folder) {
        // Absent or out of reach for now (a drive not mounted): for the next time.
        if (errno == ENOENT || errno == EACCES || errno == EIO)
            return false;
        LogText(1, QStringLiteral("-Error-") + kSweep
                       + QStringLiteral("Dossier change depuis la restauration, rien supprime : ") + shown);
        return true;
    }
    struct stat st;
    if (::fstatat(folder.Get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return false;
        LogText(2, kSweep + QStringLiteral("Deja parti : ") + shown);
        return true;
    }
    // A line without identities: a file, or a private folder, of this user.
    const bool ours = known ? plat::FileIdentity::Of(st) == entry.made
                            : st.st_uid == ::geteuid()
                                  && (S_ISREG(st.st_mode) || (S_ISDIR(st.st_mode) && (st.st_mode & 077) == 0));
    if (!ours) {
        LogText(1, QStringLiteral("-Error-") + kSweep
                       + QStringLiteral("Pas ce que la restauration a cree, laisse : ") + shown);
        return true;
    }
    if (S_ISDIR(st.st_mode))
        return RemoveFolder(folder.Get(), name, st, known, shown);
    if (::unlinkat(folder.Get(), name.constData(), 0) != 0) {
        const int error = errno;
        LogText(1, QStringLiteral("-Error-") + kSweep + QStringLiteral("Impossible de supprimer ") + shown
                       + SystemReasonTail(error));
        return error == ENOENT;
    }
    LogText(2, kSweep + QStringLiteral("Fichier d'une restauration interrompue supprime : ") + shown);
    return true;
}

} // namespace

QByteArray C_RJStagedFiles::NewName()
{
    QByteArray name = kPrefix;
    for (int i = 0; i < kRandomChars; ++i)
        name += kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))];
    return name;
}

bool C_RJStagedFiles::IsStagedName(const QByteArray& name)
{
    if (name.size() != kPrefix.size() + kRandomChars || !name.startsWith(kPrefix))
        return false;
    for (int i = kPrefix.size(); i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

QByteArray C_RJStagedFiles::Make(int folder, const QByteArray& folderPath,
                                 const std::function<bool(const QByteArray& name)>& make)
{
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        const QByteArray name = NewName();
        const QByteArray path = folderPath + name;
        // Recorded first: a run killed once the entry exists leaves it named.
        Add(path);
        if (make(name)) {
            Identify(path, folder, name);
            return name;
        }
        error = errno;
        Remove(path);
    }
    errno = error;
    return QByteArray();
}

void C_RJStagedFiles::Start(const QString& folder)
{
    {
        QMutexLocker lock(&g_mutex);
        g_record = folder + QStringLiteral("staged.lst");
    }
    RemoveLeftovers();
}

void C_RJStagedFiles::Remove(const QByteArray& path)
{
    QMutexLocker lock(&g_mutex);
    if (!g_staging.remove(path))
        return;
    // Once nothing is staging, the record keeps only what earlier runs left.
    if (g_staging.isEmpty()) {
        QList<S_RJStagedEntry> left = Recorded(g_record);
        left.removeIf([&](const S_RJStagedEntry& entry) { return entry.path == path; });
        Rewrite(g_record, left);
    } else {
        Append(g_record, '-' + path.toPercentEncoding("/") + '\n');
    }
}

void C_RJStagedFiles::RemoveLeftovers()
{
    QMutexLocker lock(&g_mutex);
    if (g_record.isEmpty())
        return;
    QList<S_RJStagedEntry> left;
    for (const S_RJStagedEntry& entry : Recorded(g_record)) {
        if (g_staging.contains(entry.path) || !RemoveLeftover(entry))
            left << entry;
    }
    Rewrite(g_record, left);
}

QList<S_RJStagedEntry> C_RJStagedFiles::ReadRecord(const QByteArray& text)
{
    QMap<QByteArray, S_RJStagedEntry> entries;
    for (const QByteArray& line : text.split('\n')) {
        const QByteArrayList fields = line.mid(1).split(' ');
        const QByteArray path = QByteArray::fromPercentEncoding(fields[0]);
        if (line.startsWith('+')) {
            S_RJStagedEntry entry{path, {}, {}};
            if (fields.size() == 3) {
                entry.made = plat::FileIdentity::FromText(QString::fromLatin1(fields[1]));
                entry.folder = plat::FileIdentity::FromText(QString::fromLatin1(fields[2]));
            }
            entries.insert(path, entry);
        } else if (line.startsWith('-')) {
            entries.remove(path);
        }
    }
    return entries.values();
}
