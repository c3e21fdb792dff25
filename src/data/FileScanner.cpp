#include "data/FileScanner.h"

#include "base/Drives.h"
#include "base/Log.h"
#include "base/PathAliases.h"
#include "base/Translator.h"
#include "base/Utils.h"
#include "data/DataFile.h"
#include "data/FilterLine.h"
#include "data/RJFile.h"
#include "data/RecordNames.h"
#include "data/StagedFiles.h"
#include "data/StringFile.h"
#include "platform/DirLister.h"
#include "platform/MountTable.h"

#include <QDir>
#include <QFile>

#include <cerrno>

I_RJConvertedSize::~I_RJConvertedSize() = default;

namespace {

const QChar kSlash = QLatin1Char('/');

// Cleaned, with exactly one '/' at its end: "/" stays "/".
QString NormaliseFolder(const QString& path)
{
    QString folder = QDir::cleanPath(path);
    if (!folder.endsWith(kSlash))
        folder += kSlash;
    return folder;
}

// Extensions match whatever their letter case: a rule for "jpg" takes the
// "IMG_0001.JPG" of a camera too. Both sides are compared case-folded.
QString FoldedExtension(QString extension)
{
    return std::move(extension).toCaseFolded();
}

// The text after the last '.' of a name, case-folded; null without a '.'.
QString FoldedExtensionOf(const char* name, size_t length)
{
    for (size_t i = length; i-- > 0;) {
        if (name[i] == '.')
            return FoldedExtension(QString::fromUtf8(name + i + 1, qsizetype(length - i - 1)));
    }
    return QString();
}

} // namespace

C_RJFileScanner::C_RJFileScanner() : m_skipped(new StringFile(true))
{
    m_container.reset(new C_RJDataFileContainer());
}

C_RJFileScanner::~C_RJFileScanner() = default;

void C_RJFileScanner::Init(const QString& selectionPath, const QString& filterPath, const QString& allowedDrive,
                           bool keepEmpty, I_RJConvertedSize* sizeSource)
{
    m_sizeSource = sizeSource ? sizeSource : this;
    m_allowedRoots = Gethardrive(allowedDrive);
    m_keepEmpty = keepEmpty;
    m_mounts.clear();
    for (const plat::Mount& mount : plat::MountTable::All())
        m_mounts.insert(mount.root, mount.kind);
    if (LogEnabled(2))
        LogText(2, QStringLiteral("C_RJFileScanner::Init() > Début de la recherche des fichiers : ") + selectionPath);
    ReadSelection(selectionPath);
    ReadFilters(filterPath);
}

void C_RJFileScanner::ReadSelection(const QString& path)
{
    C_RJFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LogText(1, QStringLiteral("-Error-C_RJFileScanner::Init() > scan - Impossible d'ouvrir le fichier ") + path);
        return;
    }
    if (file.ReadHeader() != 1) {
        LogText(1, QStringLiteral("-Error-C_RJFileScanner::Init() > selection file version error"));
        return;
    }
    QString line;
    while (file.ReadTextLine(line))
        AddSelectionLine(line);
}

void C_RJFileScanner::AddSelectionLine(const QString& line)
{
    const bool exclusion = line.startsWith(QLatin1Char('-'));
    const QString entry = exclusion ? line.mid(1) : line;
    if (!entry.startsWith(QLatin1Char('0')))
        return;   // a mail line: the mail scanners' part
    const QString path = DecodePathAlias(entry);
    // Nothing is resolved against the working folder: an absent special
    // folder or a path of another system leaves the line out.
    if (!path.startsWith(kSlash)) {
        LogText(1, QStringLiteral("-Error-C_RJFileScanner::Init() > Chemin ignoré : ") + line);
        return;
    }
    if (exclusion) {
        AddExclusion(path);
        return;
    }
    if (IsDir(path) && DirExists(path)) {
        struct stat st;
        // Without its trailing '/', which would make lstat follow the link.
        const QByteArray bytes = QFile::encodeName(QDir::cleanPath(path));
        if (::lstat(bytes.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
            LogText(1, QStringLiteral("-Error-C_RJFileScanner::Init() > Lien ignoré : ") + path);
            NameMissing(path);
            return;
        }
        if (!AddFolder(path))
            NameMissing(path);
        return;
    }
    m_selectedFiles.append(path);
}

void C_RJFileScanner::ReadFilters(const QString& path)
{
    C_RJFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.ReadHeader() != 1)
        return;
    QString line;
    while (file.ReadTextLine(line)) {
        const FilterLine filter(line);
        if (filter.IsValid())
            AddFilter(filter);
    }
}

void C_RJFileScanner::AddExclusion(const QString& path)
{
    if (!path.isEmpty())
        m_exclusions.insert(NormaliseFolder(path));
}

bool C_RJFileScanner::AddFolder(const QString& path)
{
    const QString folder = NormaliseFolder(path);
    // On an allowed drive, and not inside a mount that is no drive (such as /proc).
    const QString root = plat::DriveRootOf(folder);
    if (!m_allowedRoots.contains(root) || InnermostMount(folder) != root)
        return false;
    if (!m_included.contains(folder)) {
        m_included.insert(folder);
        m_includedOrder.append(folder);
    }
    return true;
}

void C_RJFileScanner::AddFilter(const FilterLine& filter)
{
    for (const QString& extension : filter.excluded)
        m_excludedExtensions.insert(FoldedExtension(extension));
    for (const QString& extension : filter.included)
        m_includedExtensions.insert(FoldedExtension(extension));
}

bool C_RJFileScanner::IsExcluded(const QString& path) const
{
    return !m_exclusions.isEmpty() && m_exclusions.contains(path + kSlash);
}

QString C_RJFileScanner::InnermostMount(const QString& folderWithSlash) const
{
    for (qsizetype end = folderWithSlash.size(); end > 0; end = folderWithSlash.lastIndexOf(kSlash, end - 2) + 1) {
        const QString candidate = folderWithSlash.left(end);
        if (m_mounts.contains(candidate))
            return candidate;
        if (end == 1)
            break;
    }
    return QString();
}

qint64 C_RJFileScanner::GetConvertedSize(const QString& path)
{
    qint64 size = 0;
    return FileExists(path) && FileSize(path, size) ? size : 0;
}

void C_RJFileScanner::Scan()
{
    LogText(2, QStringLiteral("C_RJFileScanner::Scan()"));
    for (const QString& path : std::as_const(m_selectedFiles))
        ScanSelectedFile(path);
    m_walkingRoots = !m_includedExtensions.isEmpty();
    const QStringList folders = m_walkingRoots ? m_allowedRoots : m_includedOrder;
    for (const QString& folder : folders)
        ScanDossier(folder, false);
    SendTotals(CMD_PROGRESS_SCAN);
}

void C_RJFileScanner::ScanSelectedFile(const QString& path)
{
    if (LogEnabled(2))
        LogText(2, QStringLiteral("C_RJFileScanner::Scan() > ") + path);
    const QByteArray bytes = QFile::encodeName(path);
    const qsizetype slash = bytes.lastIndexOf('/');
    const QByteArray name = bytes.mid(slash + 1);
    if (m_excludedExtensions.contains(FoldedExtensionOf(name.constData(), size_t(name.size())))
        || IsExcluded(path))
        return;
    if (C_RJStagedFiles::IsStagedName(name)) {
        LeaveStaged(bytes);
        return;
    }
    struct stat st;
    // A selected file is taken through a link, when it leads to a regular file.
    if (::stat(bytes.constData(), &st) != 0) {
        if (errno != ENOENT)
            FailUnexamined(bytes, errno);
        else
            NameMissing(path);
        return;
    }
    if (!S_ISREG(st.st_mode))
        return;
    if (!IsCarriableName(bytes.constData(), size_t(bytes.size()))) {
        SkipName(bytes);
        return;
    }
    struct stat folder {};
    const bool folderSeen = ::stat(bytes.left(slash + 1).constData(), &folder) == 0;
    TakeFile(path, st, false, folderSeen ? plat::FileIdentity::Of(folder) : plat::FileIdentity());
}

void C_RJFileScanner::ScanDossier(const QString& folder, bool selected)
{
    QByteArray bytes = QFile::encodeName(folder);
    plat::DirLister lister(bytes);
    Walk(lister, bytes, folder, selected, true);
}

bool C_RJFileScanner::EntersMount(const QString& folderWithSlash) const
{
    const auto mount = m_mounts.constFind(folderWithSlash);
    if (mount == m_mounts.constEnd())
        return true;   // not a mount point
    // An allowed root met inside another one gets its own walk when every root is walked.
    return m_allowedRoots.contains(folderWithSlash) && !m_walkingRoots;
}

// Sub-folders are opened relative to their parent's listing, so that folders
// and files deeper than a path the system takes in one call are reached.
void C_RJFileScanner::Walk(plat::DirLister& lister, QByteArray& folderBytes, const QString& folder, bool selected,
                           bool carriable)
{
    if (IsCancelled())
        return;
    if (LogEnabled(4))
        LogText(4, QStringLiteral("C_RJFileScanner::ScanDossier() > Dossier : ") + folder);
    selected = selected || m_included.contains(folder);

    if (lister.OpenError()) {
        LogText(1, QStringLiteral("-Error-C_RJFileScanner::ScanDossier() > Impossible d'ouvrir le repertoire ") + folder);
        // A selected sub-tree left out is a failed item, not a silent gap.
        // Folders that an extension filter's walk of a whole drive cannot
        // open (other users' homes) are no part of the selection.
        if (selected)
            m_skipped->Add(folder.chopped(1));
        return;
    }
    const qsizetype base = folderBytes.size();
    struct stat folderStat {};
    const plat::FileIdentity folderIdentity = lister.StatFolder(folderStat) ? plat::FileIdentity::Of(folderStat)
                                                                            : plat::FileIdentity();
    plat::DirLister::Entry entry;
    while (!IsCancelled() && lister.Next(entry)) {
        folderBytes.truncate(base);
        folderBytes.append(entry.name, qsizetype(entry.length));
        // Whether a file of this name is taken here.
        const auto takes = [&] {
            const QString extension = FoldedExtensionOf(entry.name, entry.length);
            return (selected && !m_excludedExtensions.contains(extension))
                   || m_includedExtensions.contains(extension);
        };
        struct stat st;
        bool haveStat = false;
        plat::DirLister::Type type = entry.type;
        if (type == plat::DirLister::kUnknown) {
            if (!lister.StatEntry(entry.name, st)) {
                // Neither its kind nor anything else can be read: it may be
                // a file or folder of the selection.
                const int error = errno;
                if (error != ENOENT && selected && takes())
                    FailUnexamined(folderBytes, error);
                continue;
            }
            haveStat = true;
            type = plat::DirLister::TypeOf(st.st_mode);
        }
        // Links, FIFOs, sockets and devices are never taken nor followed.
        if (type != plat::DirLister::kFolder && type != plat::DirLister::kRegular)
            continue;
        const bool nameCarriable = IsCarriableName(entry.name, entry.length);
        if (type == plat::DirLister::kFolder) {
            const QString path = folder + QString::fromUtf8(entry.name, qsizetype(entry.length));
            const QString sub = path + kSlash;
            if (m_exclusions.contains(sub) || !EntersMount(sub))
                continue;
            if (C_RJStagedFiles::IsStagedName(QByteArray::fromRawData(entry.name, qsizetype(entry.length)))) {
                LeaveStaged(folderBytes);
                continue;
            }
            if (!nameCarriable) {
                // Inside the selection the whole sub-tree is a failed item.
                // Outside it (a drive walked for an extension) only the files
                // that the extension takes there are: their paths cannot be
                // carried.
                if (selected) {
                    SkipName(folderBytes);
                    continue;
                }
                PassOverName(folderBytes);
            }
            if (!IsCounting() && HasReceiver()) {
                StartProgress(CMD_PROGRESS_DIR).AddQString(path);
                SendProgress();
            }
            if (m_recurse) {
                folderBytes.append('/');
                plat::DirLister subLister(lister, entry.name, folderBytes);
                Walk(subLister, folderBytes, sub, selected, carriable && nameCarriable);
            }
            continue;
        }
        if (!takes()) {
            if (!nameCarriable)
                PassOverName(folderBytes);
            continue;
        }
        const QString path = folder + QString::fromUtf8(entry.name, qsizetype(entry.length));
        if (IsExcluded(path))
            continue;
        if (C_RJStagedFiles::IsStagedName(QByteArray::fromRawData(entry.name, qsizetype(entry.length)))) {
            LeaveStaged(folderBytes);
            continue;
        }
        if (!carriable || !nameCarriable) {
            SkipName(folderBytes);
            continue;
        }
        if (!haveStat && !lister.StatEntry(entry.name, st)) {
            // Listed but not examined (a folder without search permission):
            // a failed item of the selection, unless it was removed since.
            // Outside the selection (a drive walked for an extension) it is
            // no more part of it than a folder that cannot be listed.
            if (errno != ENOENT && selected)
                FailUnexamined(folderBytes, errno);
            continue;
        }
        if (!S_ISREG(st.st_mode))
            continue; // no longer the file listed: gone, as far as this scan goes
        TakeFile(path, st, true, folderIdentity);
    }
    if (lister.Error()) {
        LogText(1, QStringLiteral("-Error-C_RJFileScanner::ScanDossier() > ERROR ") + QString::number(lister.Error()));
        // The entries after the break are unknown: the folder was not taken whole.
        if (selected)
            m_skipped->Add(folder.chopped(1));
    }
}

void C_RJFileScanner::TakeFile(const QString& path, const struct stat& st, bool walking,
                               const plat::FileIdentity& folder)
{
    const qint64 size = m_sizeSource == this ? qint64(st.st_size) : m_sizeSource->GetConvertedSize(path);
    if (size == 0 && !m_keepEmpty)
        return;
    ++m_count;
    m_total += quint64(size);
    if (IsCounting()) {
        if (!walking || m_count % 33 == 0)
            SendTotals(CMD_PROGRESS_SCAN);
        return;
    }
    C_RJDataFileInfo record(path, C_RJDataFileInfo::ScanDate(st.st_mtim.tv_sec), QString::number(size),
                            C_RJDataFileInfo::FlagFile | (walking ? 0 : C_RJDataFileInfo::FlagSelectedPath));
    record.identity = plat::FileIdentity::Of(st);
    record.folder = folder;
    m_container->Add(&record);
}

void C_RJFileScanner::FailUnexamined(const QByteArray& path, int error)
{
    if (!IsCarriableName(path)) {
        SkipName(path);
        return;
    }
    const QString text = QString::fromUtf8(path);
    LogText(1, QStringLiteral("-Error-C_RJFileScanner::ScanDossier() > Impossible d'examiner ") + text
                   + SystemReasonTail(error));
    m_skipped->Add(text);
}

void C_RJFileScanner::NameMissing(const QString& path)
{
    const bool folder = path.endsWith(kSlash);
    const QString text = CarriableText(QFile::encodeName(folder ? path.chopped(1) : path));
    LogText(1, QStringLiteral("-Error-C_RJFileScanner::Scan() > ")
                   + (folder ? RJT::tr("Dossier selectionne introuvable : ")
                             : RJT::tr("Fichier selectionne introuvable : "))
                   + text);
    m_skipped->Add(text);
}

void C_RJFileScanner::SkipName(const QByteArray& path)
{
    const QString safe = CarriableText(path);
    LogText(1, QStringLiteral("-Error-C_RJFileScanner::ScanDossier() > Nom non pris en charge : ") + safe);
    m_skipped->Add(safe);
}

void C_RJFileScanner::LeaveStaged(const QByteArray& path)
{
    LogText(2, QStringLiteral("C_RJFileScanner::ScanDossier() > Fichier de travail d'une restauration laisse : ")
                   + CarriableText(path));
}

void C_RJFileScanner::PassOverName(const QByteArray& path)
{
    if (LogEnabled(2))
        LogText(2, QStringLiteral("C_RJFileScanner::ScanDossier() > Nom non pris en charge, ignoré : ")
                       + CarriableText(path));
}
