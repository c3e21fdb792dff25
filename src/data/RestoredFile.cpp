/*
 * Brings a restored file to its place in two stages: written under a temporary name in the
 * target's folder, then moved to its final name there. The order is Open, writing through
 * Descriptor, Seal, then Put or PutIfAbsent, which refuse a file that is not sealed. Open keeps
 * the folder's descriptor, and the later moves and removals go through it rather than walking the
 * path again. A non-empty m_temporary means that the destructor still has a file to remove.
 */
#include "data/RestoredFile.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/FileIO.h"
#include "data/StagedFiles.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes the reason from errno, so it must be called before another system call replaces the value.
void LogError(const QString& text)
{
    LogText(1, QStringLiteral("-Error-") + text + SystemReasonTail(errno));
}

// The target's folder, below its base; closed when a name on the way is
// missing (and not to be made) or, unless the target follows links, a link.
// `ended`: the path up to the name where the walk ended.
plat::UniqueFd OpenFolder(const S_RJRestoreTarget& target, bool create, QByteArray* ended = nullptr)
{
    // The chosen folder itself is made as a path is, through links.
    if (create && !DirExists(target.base))
        MkPath(target.base);
    const plat::UniqueFd base = plat::OpenPath(QFile::encodeName(target.base), O_PATH | O_DIRECTORY);
    if (!base)
        return plat::UniqueFd();
    const QByteArray relative = QFile::encodeName(target.relative);
    // For "a/b/c.txt" the folder part is "a/b"; for "c.txt" lastIndexOf gives -1, raised to 0, and
    // the part is empty.
    plat::UniqueFd folder = plat::OpenFolderBelow(base.Get(),
                                                  relative.left(qMax<qsizetype>(relative.lastIndexOf('/'), 0)),
                                                  create, target.followLinks, ended);
    if (ended && !folder) {
        // Building the path may change errno, which Open compares with ELOOP and then logs.
        const int error = errno;
        ended->prepend(QFile::encodeName(target.base));
        errno = error;
    }
    return folder;
}

QByteArray NameOf(const S_RJRestoreTarget& target)
{
    // Without a '/' the index is -1, and -1 + 1 = 0 takes the whole text.
    const QByteArray relative = QFile::encodeName(target.relative);
    return relative.mid(relative.lastIndexOf('/') + 1);
}

// The target's folder as a path, ending with '/'.
QByteArray FolderPathOf(const S_RJRestoreTarget& target)
{
    // C_RJStagedFiles finds a staged file by its exact path, so Make and Remove must both get the
    // prefix built here.
    const QByteArray relative = QFile::encodeName(target.relative);
    return QFile::encodeName(target.base) + relative.left(relative.lastIndexOf('/') + 1);
}

} // namespace

// m_name is computed from m_target, since the parameter has been moved from by then; this relies
// on m_target being declared before it.
C_RJRestoredFile::C_RJRestoredFile(S_RJRestoreTarget target)
    : m_target(std::move(target)), m_name(NameOf(m_target))
{
}

C_RJRestoredFile::~C_RJRestoredFile()
{
    if (m_temporary.isEmpty())
        return;
    ::unlinkat(m_folder.Get(), m_temporary.constData(), 0);
    // Unlinked first, taken off the record second: a run killed in between still leaves the name
    // recorded.
    C_RJStagedFiles::Remove(FolderPathOf(m_target) + m_temporary);
}

bool C_RJRestoredFile::Open()
{
    QByteArray ended;
    m_folder = OpenFolder(m_target, true, &ended);
    if (!m_folder && errno == ELOOP && !ended.isEmpty()) {
        // Nothing of the backup was a link there: someone put it in a folder's place.
        LogLinkRefused(QFile::decodeName(ended));
        return false;
    }
    if (!m_folder) {
        LogError(QStringLiteral("Impossible de créer de ") + GetDirPart(m_target.Path()));
        return false;
    }
    // O_EXCL makes a taken name fail with EEXIST, upon which Make tries another one; a different
    // error ends its attempts.
    m_temporary = C_RJStagedFiles::Make(m_folder.Get(), FolderPathOf(m_target), [&](const QByteArray& name) {
        m_file = plat::UniqueFd(
            ::openat(m_folder.Get(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        return bool(m_file);
    });
    if (!m_temporary.isEmpty())
        return true;
    LogError(QStringLiteral("Impossible de créer un fichier temporaire dans ") + GetDirPart(m_target.Path()));
    return false;
}

bool C_RJRestoredFile::Seal(std::optional<unsigned> mode, std::optional<qint64> mtime)
{
    if (!m_file)
        return false;
    // Only the nine permission bits pass: 04755 becomes 0755. Without a mode, a umask of 022 gives
    // 0666 & ~022 = 0644.
    const mode_t bits = mode ? mode_t(*mode & 0777) : mode_t(0666 & ~plat::CurrentUmask());
    bool ok = ::fchmod(m_file.Get(), bits) == 0;
    if (ok && mtime) {
        // Set after the writing, which would change the modification time again; UTIME_OMIT leaves
        // the access time alone.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(*mtime), 0}};
        ok = ::futimens(m_file.Get(), times) == 0;
    }
    // The close stands first in the condition so that it runs even after a failed step. Its own
    // failure can report a late write error, and then the file is not sealed.
    ok = ::close(m_file.Release()) == 0 && ok;
    if (!ok)
        LogError(QStringLiteral("Impossible de mettre en place ") + m_target.Path());
    m_sealed = ok;
    return ok;
}

bool C_RJRestoredFile::Put()
{
    if (!m_sealed)
        return false;
    if (::renameat(m_folder.Get(), m_temporary.constData(), m_folder.Get(), m_name.constData()) != 0) {
        LogError(QStringLiteral("Impossible de mettre en place ") + m_target.Path());
        return false;
    }
    Placed();
    return true;
}

C_RJRestoredFile::E_Put C_RJRestoredFile::PutIfAbsent()
{
    if (!m_sealed)
        return E_Put::Failed;
    const int folder = m_folder.Get();
    int moved = ::renameat2(folder, m_temporary.constData(), folder, m_name.constData(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL) {
        // A file system without that rename: a link fails as well where the name is taken.
        moved = ::linkat(folder, m_temporary.constData(), folder, m_name.constData(), 0);
        // A link leaves the file under both names, so the temporary one has to go.
        if (moved == 0)
            ::unlinkat(folder, m_temporary.constData(), 0);
    }
    if (moved == 0) {
        Placed();
        return E_Put::Placed;
    }
    const int error = errno;
    struct stat st;
    // A link at the name counts as something there, even one that leads nowhere. A folder there is
    // a failure, not a file to keep.
    if (error == EEXIST && ::fstatat(folder, m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
        && !S_ISDIR(st.st_mode))
        return E_Put::Kept;
    errno = error;
    LogError(QStringLiteral("Impossible de mettre en place ") + m_target.Path());
    return E_Put::Failed;
}

void C_RJRestoredFile::Placed()
{
    // Must come before the clear, as the recorded path is built from m_temporary.
    C_RJStagedFiles::Remove(FolderPathOf(m_target) + m_temporary);
    m_temporary.clear();
    m_sealed = false;
}

bool C_RJRestoredFile::Exists(const S_RJRestoreTarget& target)
{
    const plat::UniqueFd folder = OpenFolder(target, false);
    struct stat st;
    // With followLinks, a link whose target is missing counts as absent; without it, the link
    // itself counts as present.
    return folder &&
           ::fstatat(folder.Get(), NameOf(target).constData(), &st, target.followLinks ? 0 : AT_SYMLINK_NOFOLLOW) == 0 &&
           !S_ISDIR(st.st_mode);
}

std::unique_ptr<C_RJRestoredFile> C_RJRestoredFile::StageCopy(const QString& source, const QString& path)
{
    struct stat st;
    if (!path.startsWith(QLatin1Char('/')) || ::stat(QFile::encodeName(source).constData(), &st) != 0)
        return nullptr;
    // "/home/u/a.txt" is split into base "/" and relative "home/u/a.txt", which Path() joins
    // again.
    auto file = std::make_unique<C_RJRestoredFile>(S_RJRestoreTarget{QStringLiteral("/"), path.mid(1), true});
    // Open comes first, as it creates the file behind Descriptor. A failed step destroys the
    // object, and with it the temporary file; on success the caller still has to put the copy in
    // place.
    if (file->Open() && CopyInto(source, file->Descriptor()) && file->Seal(unsigned(st.st_mode), std::nullopt))
        return file;
    return nullptr;
}

void C_RJRestoredFile::LogLinkRefused(const QString& path)
{
    LogText(1, QStringLiteral("-Error-Lien refusé : ") + path);
}
