// Packing a file item into its one-entry tar package, and unpacking it.
#include "data/DataFile.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/RecordNames.h"
#include "data/ToolTar.h"
#include "platform/FileIdentity.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

void LogChanged(const QString& path)
{
    LogText(1, QStringLiteral("-Error-C_RJDataFile::Save() > Fichier modifie depuis l'analyse : ") + path);
}

} // namespace

plat::UniqueFd C_RJDataFile::OpenSource(struct stat& opened) const
{
    // A file found by walking a folder is opened without following a link:
    // a link swapped in since the scan would store its target, perhaps from
    // outside the selection, under this file's name. Links on the way are
    // followed (a folder may have been chosen through one), so the open must
    // reach the very file the scan saw: a folder on the way replaced since
    // would lead elsewhere. O_NONBLOCK keeps a FIFO from blocking the open;
    // the tar library takes regular files only.
    const int flags =
        O_RDONLY | O_NONBLOCK | (m_info->HasFlag(C_RJDataFileInfo::FlagSelectedPath) ? 0 : O_NOFOLLOW);
    plat::UniqueFd source = plat::OpenSeenFile(QFile::encodeName(m_info->path), flags, m_info->identity);
    int error = errno;
    if (source && ::fstat(source.Get(), &opened) != 0) {
        error = errno;
        source = plat::UniqueFd();
    }
    if (!source && error == ESTALE)
        LogText(1, QStringLiteral("-Error-C_RJDataFile::Save() > Fichier remplace depuis l'analyse : ")
                       + m_info->path);
    else if (!source)
        LogText(1, QStringLiteral("-Error-C_RJDataFile::Save() > Impossible d'ouvrir ") + m_info->path
                       + SystemReasonTail(error));
    if (!source)
        return source;
    // The item is described with the size and date the scan found: a file
    // written to since would be stored under a size its bytes do not have,
    // and never restore. The date holds whole seconds.
    if (opened.st_size != m_info->Size() || C_RJDataFileInfo::ScanDate(opened.st_mtim.tv_sec) != m_info->date) {
        LogChanged(m_info->path);
        return plat::UniqueFd();
    }
    return source;
}

bool C_RJDataFile::KeptSince(int source, const struct stat& opened) const
{
    // A write while the file was read gives it a new modification time,
    // compared here to the nanosecond; the tar library packs the size it
    // found at its start.
    struct stat now {};
    if (::fstat(source, &now) == 0 && now.st_size == opened.st_size && now.st_mtim.tv_sec == opened.st_mtim.tv_sec
        && now.st_mtim.tv_nsec == opened.st_mtim.tv_nsec)
        return true;
    LogChanged(m_info->path);
    return false;
}

bool C_RJDataFile::Save(const QString& package)
{
    struct stat opened {};
    const plat::UniqueFd source = OpenSource(opened);
    if (!source)
        return false;
    C_RJToolTar tar;
    // Checked after a failed tar as well: a file that shrank while it was
    // read fails the tar, and the change is what the log tells.
    const bool packed = tar.TarFile(source.Get(), package);
    if (KeptSince(source.Get(), opened))
        return packed;
    // No package of a file changed while it was read is left, as none is of
    // a failed write.
    RemoveFile(package);
    return false;
}

std::optional<bool> C_RJDataFile::SaveToBytes(QByteArray& package, qint64 limit)
{
    // The package is a header, the data padded to whole blocks and an end
    // block. The file opened has the size the scan found.
    if (m_info->Size() + 3 * 512 >= limit)
        return std::nullopt;
    struct stat opened {};
    const plat::UniqueFd source = OpenSource(opened);
    if (!source)
        return false;
    C_RJToolTar tar;
    const bool packed = tar.TarToBytes(source.Get(), package);
    return KeptSince(source.Get(), opened) && packed;
}

bool C_RJDataFile::SealNotingListedSize(C_RJRestoredFile& file, std::optional<unsigned> mode,
                                        std::optional<qint64> mtime) const
{
    struct stat st {};
    if (::fstat(file.Descriptor(), &st) != 0)
        return false;
    // The listed size is the service's copy of what was stored, not a check
    // of the bytes: those passed the download's CRC and the package's own
    // checks, so another size or one that does not read is only told.
    // Read as text: a listed size beyond any file's reads as no size at all.
    bool listed = false;
    const qint64 size = m_info->SizeText().toLongLong(&listed);
    if (!listed || size != st.st_size)
        LogText(1, QStringLiteral("-Error-C_RJDataFile::Restore() > Taille différente de la liste : ")
                       + PrintableName(file.Path())
                       + QStringLiteral(" (%1 octets au lieu de %2)")
                             .arg(st.st_size)
                             .arg(PrintableName(m_info->SizeText())));
    return file.Seal(mode, mtime);
}
