// Packing a file item into its one-entry tar package, and unpacking it.
#include "data/DataFile.h"

#include "base/Log.h"
#include "data/ToolTar.h"
#include "platform/FileIdentity.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

plat::UniqueFd C_RJDataFile::OpenSource() const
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
    const int error = errno;
    if (!source && error == ESTALE)
        LogText(1, QStringLiteral("-Error-C_RJDataFile::Save() > Fichier remplace depuis l'analyse : ")
                       + m_info->path);
    else if (!source)
        LogText(1, QStringLiteral("-Error-C_RJDataFile::Save() > Impossible d'ouvrir ") + m_info->path
                       + SystemReasonTail(error));
    return source;
}

bool C_RJDataFile::Save(const QString& package)
{
    const plat::UniqueFd source = OpenSource();
    C_RJToolTar tar;
    return source && tar.TarFile(source.Get(), package);
}

std::optional<bool> C_RJDataFile::SaveToBytes(QByteArray& package, qint64 limit)
{
    // The package is a header, the data padded to whole blocks and an end
    // block. The size is checked as scanned, then on the open file, which is
    // what gets packed.
    if (m_info->Size() + 3 * 512 >= limit)
        return std::nullopt;
    const plat::UniqueFd source = OpenSource();
    if (!source)
        return false;
    struct stat st {};
    if (::fstat(source.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size + 3 * 512 >= limit)
        return std::nullopt;
    C_RJToolTar tar;
    return tar.TarToBytes(source.Get(), package);
}

bool C_RJDataFile::SealAsListed(C_RJRestoredFile& file, std::optional<unsigned> mode,
                                std::optional<qint64> mtime) const
{
    struct stat st {};
    if (::fstat(file.Descriptor(), &st) != 0)
        return false;
    // Read as text: a listed size beyond any file's reads as no size at all.
    bool listed = false;
    const qint64 size = m_info->SizeText().toLongLong(&listed);
    if (!listed || size != st.st_size) {
        LogText(1, QStringLiteral("-Error-C_RJDataFile::Restore() > Taille différente de la liste : ")
                       + file.Path()
                       + QStringLiteral(" (%1 octets au lieu de %2)").arg(st.st_size).arg(m_info->SizeText()));
        return false;
    }
    return file.Seal(mode, mtime);
}
