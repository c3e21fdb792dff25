/*
 * Replaces a group of files in one or several folders, working through open descriptors. The
 * constructor makes and opens a private folder, Copy and Unpack fill it, and Put or PutInto turn
 * the wanted places into moves for PutAll. PutAll keeps a second name of each old file before
 * renaming the new one over it, and TakeBack uses those names when a later move fails. The
 * destructor empties the folder, removes it and then drops its record.
 */
#include "mail/StagingFolder.h"

#include "base/Utils.h"
#include "data/FileIO.h"
#include "data/StagedFiles.h"
#include "data/ToolTar.h"
#include "platform/DirLister.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file put in place: its entry in its folder, and the second name in the
// private folder of the one it replaced ("" when its place was empty).
struct S_Put {
    int folder;
    QByteArray name;
    QByteArray kept;
};

// A second name in the private folder `staging` for the entry `name` of
// `folder`, examined as `st`, to take it back by: a hard link, or a copy of a
// regular file where the file system takes no links.
bool Keep(int folder, const QByteArray& name, const struct stat& st, int staging, const QByteArray& kept)
{
    // Without flags linkat does not follow a link, so a symbolic link is kept as the link itself.
    if (::linkat(folder, name.constData(), staging, kept.constData(), 0) == 0)
        return true;
    // These errors mean that no link can be made here, though a copy may still work. Other errors
    // fail at once, and so does an entry that is not a regular file, whose content cannot stand
    // for it.
    const bool refused = errno == EPERM || errno == EMLINK || errno == EOPNOTSUPP;
    if (!refused || !S_ISREG(st.st_mode))
        return false;
    // O_NOFOLLOW refuses a link that took the entry's place after it was examined.
    const plat::UniqueFd input(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    plat::UniqueFd copy(
        ::openat(staging, kept.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    // The copy stays at 0600 until its content is whole, then gets the old permission bits.
    // Release hands the descriptor over so that close runs once and its result counts: some write
    // errors show only there.
    return input && copy && CopyInto(input.Get(), copy.Get()) && ::fchmod(copy.Get(), st.st_mode & 0777) == 0
           && ::close(copy.Release()) == 0;
}

void TakeBack(const std::vector<S_Put>& done, int staging)
{
    // Undoing may change errno, which must still tell why the put failed.
    const int error = errno;
    // In reverse order, so that a place named twice gets back its first file, not the one put
    // there in between.
    for (auto put = done.rbegin(); put != done.rend(); ++put) {
        if (put->kept.isEmpty())
            ::unlinkat(put->folder, put->name.constData(), 0);
        else
            ::renameat(staging, put->kept.constData(), put->folder, put->name.constData());
    }
    errno = error;
}

} // namespace

// The descriptor opened here closes once the other constructor returns, which works because that
// one keeps a duplicate of its own.
C_RJStagingFolder::C_RJStagingFolder(const QString& beside)
    : C_RJStagingFolder(plat::OpenPath(QFile::encodeName(beside), O_PATH | O_DIRECTORY).Get(), beside)
{
}

C_RJStagingFolder::C_RJStagingFolder(int beside, const QString& besidePath)
    : m_beside(::fcntl(beside, F_DUPFD_CLOEXEC, 0))
{
    if (!m_beside)
        return;
    const QByteArray folder = QFile::encodeName(besidePath);
    // mkdirat fails on a name already taken, so the folder is one made here and not one found
    // there. Mode 0700 keeps other users out.
    m_name = C_RJStagedFiles::Make(m_beside.Get(), folder, [&](const QByteArray& candidate) {
        return ::mkdirat(m_beside.Get(), candidate.constData(), 0700) == 0;
    });
    if (m_name.isEmpty())
        return;
    m_path = folder + m_name;
    // If this open fails, m_folder stays "" but m_name is set, so the destructor still removes the
    // folder just made.
    m_staging = plat::UniqueFd(
        ::openat(m_beside.Get(), m_name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (m_staging)
        m_folder = QFile::decodeName(m_path) + QLatin1Char('/');
}

C_RJStagingFolder::~C_RJStagingFolder()
{
    if (m_name.isEmpty())
        return;
    // AT_REMOVEDIR takes only an empty folder, so the contents must go first. A folder already
    // gone (ENOENT) loses its record too.
    if (m_staging)
        RemoveContents(m_staging.Get(), m_folder);
    // Left recorded while something of it stays, for the next start.
    if (::unlinkat(m_beside.Get(), m_name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT)
        C_RJStagedFiles::Remove(m_path);
}

bool C_RJStagingFolder::Copy(const QString& source, const QString& name)
{
    const plat::UniqueFd input(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (!input || ::fstat(input.Get(), &st) != 0)
        return false;
    // O_EXCL makes a second file staged under the same name fail instead of overwriting the first.
    plat::UniqueFd output(::openat(m_staging.Get(), QFile::encodeName(name).constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    // The mask keeps the nine permission bits: a source of mode 04755 is staged as 0755.
    return output && CopyInto(input.Get(), output.Get()) && ::fchmod(output.Get(), st.st_mode & 0777) == 0
           && ::close(output.Release()) == 0;
}

bool C_RJStagingFolder::Unpack(const QString& archive)
{
    return m_staging && C_RJToolUnTar().UnTarAt(archive, m_staging.Get());
}

QStringList C_RJStagingFolder::Names() const
{
    QStringList names;
    plat::DirLister list(m_staging.Get(), ".", QFile::encodeName(m_folder));
    plat::DirLister::Entry entry;
    struct stat st;
    while (list.Next(entry)) {
        // Some file systems do not tell an entry's type while listing; those entries are examined
        // one by one.
        if (entry.type == plat::DirLister::kRegular
            || (entry.type == plat::DirLister::kUnknown && list.StatEntry(entry.name, st) && S_ISREG(st.st_mode)))
            names << QFile::decodeName(QByteArray(entry.name, qsizetype(entry.length)));
    }
    names.sort();
    return names;
}

bool C_RJStagingFolder::Put(const QList<QPair<QString, QString>>& moves)
{
    // The moves carry bare descriptor numbers, so this vector must keep the folders open until
    // PutAll has returned.
    std::vector<plat::UniqueFd> folders;
    std::vector<S_Move> all;
    for (const auto& [staged, path] : moves) {
        const QByteArray target = QFile::encodeName(path);
        // "/a/b/c.txt" is split into the folder "/a/b/" and the name "c.txt".
        const qsizetype slash = target.lastIndexOf('/');
        folders.push_back(plat::OpenPath(target.left(slash + 1), O_PATH | O_DIRECTORY));
        // All the folders are opened before the first rename, so one that cannot be reached fails
        // the call with nothing changed.
        if (!folders.back())
            return false;
        all.push_back({folders.back().Get(), QFile::encodeName(staged), target.mid(slash + 1)});
    }
    return PutAll(all);
}

// `folder` stays the caller's: it is used but not closed here, and must be open for the whole
// call.
bool C_RJStagingFolder::PutInto(int folder, const QList<QPair<QString, QString>>& names)
{
    std::vector<S_Move> all;
    for (const auto& [staged, name] : names)
        all.push_back({folder, QFile::encodeName(staged), QFile::encodeName(name)});
    return PutAll(all);
}

bool C_RJStagingFolder::PutAll(const std::vector<S_Move>& moves)
{
    std::vector<S_Put> done;
    for (size_t i = 0; i < moves.size(); ++i) {
        const S_Move& move = moves[i];
        struct stat st;
        // A link at the place counts as the entry to replace; its target is not looked at.
        const bool taken = ::fstatat(move.folder, move.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (taken && S_ISDIR(st.st_mode)) {
            // A folder is not a file to replace.
            errno = EISDIR;
            TakeBack(done, m_staging.Get());
            return false;
        }
        // The index makes the name unique within the call: the third move keeps its old file as
        // ".kept-2". An empty name records that the place was free, and tells TakeBack to delete
        // instead of restore.
        const QByteArray kept = taken ? ".kept-" + QByteArray::number(qulonglong(i)) : QByteArray();
        // The rename replaces the file at once: the place is never empty.
        if ((taken && !Keep(move.folder, move.name, st, m_staging.Get(), kept))
            || ::renameat(m_staging.Get(), move.staged.constData(), move.folder, move.name.constData()) != 0) {
            TakeBack(done, m_staging.Get());
            return false;
        }
        done.push_back({move.folder, move.name, kept});
    }
    return true;
}
