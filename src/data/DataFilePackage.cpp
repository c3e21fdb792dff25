// Packing a file item into its one-entry tar package, and unpacking it.
#include "data/DataFile.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/RecordNames.h"
#include "data/SettledRead.h"
#include "data/ToolTar.h"
#include "platform/FileIdentity.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString kSave = QStringLiteral("C_RJDataFile::Save() > ");

void LogError(const QString& text)
{
    LogText(1, QStringLiteral("-Error-") + kSave + text);
}

} // namespace

plat::UniqueFd C_RJDataFile::OpenSource() const
{
    // A file found by walking a folder is opened without following a link:
    // a link swapped in since the scan would store its target, perhaps from
    // outside the selection, under this file's name. Links on the way are
    // followed (a folder may have been chosen through one), so the folder
    // reached must be the one the scan saw: a folder on the way replaced
    // since would lead elsewhere. Within it, whatever regular file has the
    // name now is the file: one saved by rename since the scan is a whole
    // version as well. O_NONBLOCK keeps a FIFO from blocking the open.
    const QByteArray path = QFile::encodeName(m_info->path);
    const bool chosen = m_info->HasFlag(C_RJDataFileInfo::FlagSelectedPath);
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    plat::UniqueFd source;
    int error = 0;
    const qsizetype slash = path.lastIndexOf('/');
    if (m_info->folder.Known() && slash >= 0) {
        plat::UniqueFd folder = plat::OpenSeenFile(slash == 0 ? QByteArray("/") : path.left(slash),
                                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC, m_info->folder);
        error = errno;
        if (folder) {
            const QByteArray name = path.mid(slash + 1);
            source = plat::UniqueFd(::openat(folder.Get(), name.constData(), flags | O_NOFOLLOW));
            error = errno;
            // A file chosen by its own path may be a link, to the file the scan saw only.
            if (!source && error == ELOOP && chosen) {
                struct stat st {};
                source = plat::UniqueFd(::openat(folder.Get(), name.constData(), flags));
                error = errno;
                if (source
                    && (::fstat(source.Get(), &st) != 0 || plat::FileIdentity::Of(st) != m_info->identity)) {
                    source = plat::UniqueFd();
                    error = ESTALE;
                }
            }
        }
    } else {
        source = plat::OpenSeenFile(path, flags | (chosen ? 0 : O_NOFOLLOW), m_info->identity);
        error = errno;
    }
    // Something other than a regular file in its place is no version of it.
    struct stat opened {};
    if (source && ::fstat(source.Get(), &opened) != 0) {
        error = errno;
        source = plat::UniqueFd();
    } else if (source && !S_ISREG(opened.st_mode)) {
        error = ESTALE;
        source = plat::UniqueFd();
    }
    if (!source && error == ESTALE)
        LogError(QStringLiteral("Fichier remplace depuis l'analyse : ") + m_info->path);
    else if (!source)
        LogError(QStringLiteral("Impossible d'ouvrir ") + m_info->path + SystemReasonTail(error));
    return source;
}

void C_RJDataFile::Stored(const S_RJStoredRead& read)
{
    // Described as stored: the listing keeps the size of the bytes stored and
    // the date they had, whatever the scan found before.
    m_info->SetSize(read.size);
    m_info->date = C_RJDataFileInfo::ScanDate(read.mtime.tv_sec);
    if (!read.settled)
        LogError(QStringLiteral("Fichier modifie pendant la lecture : ") + m_info->path);
    m_stamp.reset();
    if (read.settled && read.mtime.tv_sec < read.endSecond)
        return;
    S_RJReadStamp stamp;
    stamp.path = m_info->path;
    stamp.followLink = m_info->HasFlag(C_RJDataFileInfo::FlagSelectedPath);
    stamp.size = read.size;
    stamp.mtimeSec = read.mtime.tv_sec;
    stamp.mtimeNsec = read.mtime.tv_nsec;
    stamp.readSecond = read.endSecond;
    stamp.device = read.device;
    stamp.inode = read.inode;
    m_stamp = stamp;
}

std::optional<S_RJReadStamp> C_RJDataFile::ReadStamp() const
{
    return m_stamp;
}

bool C_RJDataFile::Save(const QString& package)
{
    const plat::UniqueFd source = OpenSource();
    if (!source)
        return false;
    C_RJSettledRead reader(source.Get());
    S_RJStoredRead read;
    if (reader.ToFile(package, read) != C_RJSettledRead::E_Result::Stored) {
        // No package of a failed read or write is left.
        RemoveFile(package);
        if (reader.Error())
            LogError(QStringLiteral("Impossible de lire ") + m_info->path + SystemReasonTail(reader.Error()));
        return false;
    }
    Stored(read);
    return true;
}

std::optional<bool> C_RJDataFile::SaveToBytes(QByteArray& package, qint64 limit)
{
    // The package is a header, the data padded to whole blocks and an end
    // block; a file larger by the time it is read is left to Save.
    if (m_info->Size() + 3 * 512 >= limit)
        return std::nullopt;
    const plat::UniqueFd source = OpenSource();
    if (!source)
        return false;
    C_RJSettledRead reader(source.Get());
    S_RJStoredRead read;
    switch (reader.ToBytes(package, limit, read)) {
    case C_RJSettledRead::E_Result::TooLarge:
        return std::nullopt;
    case C_RJSettledRead::E_Result::Failed:
        if (reader.Error())
            LogError(QStringLiteral("Impossible de lire ") + m_info->path + SystemReasonTail(reader.Error()));
        return false;
    case C_RJSettledRead::E_Result::Stored:
        break;
    }
    Stored(read);
    return true;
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
