#include "data/DataFile.h"

#include "base/ConfigFile.h"
#include "base/Log.h"
#include "base/PathAliases.h"
#include "base/Utils.h"
#include "data/DataLVFormat.h"
#include "data/FileIO.h"
#include "data/RecordNames.h"
#include "data/StringFile.h"
#include "data/ToolTar.h"
#include "platform/FdIO.h"

#include <QDir>

#include <cstdio>
#include <ctime>

I_RJDataInfo::~I_RJDataInfo() = default;
I_RJData::~I_RJData() = default;
I_RJDataContainer::~I_RJDataContainer() = default;

namespace {

const QString kPackedFormats = QStringLiteral(
    "flac,apc,ogg,mp4,r01,avi,zip,rar,cab,divx,arj,lha,ace,bz,bz2,lzh,tbz,tbz2,gz,tgz,gzip,arc,z,gif,jpg,jpeg,png,"
    "mp3,mpg,mpeg,jar,wmv,m2v,mpa,sit,dmg");

// The texts name files: shown with their control characters as '?'.
void logError(const QString& text)
{
    LogText(1, QStringLiteral("-Error-") + PrintableName(text));
}

QString escapeField(QString text) { return text.replace(QLatin1Char('|'), QStringLiteral("||")); }

// The seven fields of the text form, or none when there are fewer. The kind,
// size, rights and trailer never hold a '|'; the stored path, date and extra
// write theirs doubled. A plain split cannot tell an empty field ("||" between
// two of them) from a '|' inside one, so the pieces between the '|' are taken
// by position: a text field takes a doubled '|' and the piece after it only
// while the fields after it still get a piece each. Lines without empty
// fields read as a plain split reads them; fields past the seventh are ignored.
QStringList splitTextForm(const QString& line)
{
    static constexpr bool kText[7] = {false, true, false, false, true, true, false};
    const QStringList pieces = line.split(QLatin1Char('|'));
    const int count = int(pieces.size());
    QStringList fields;
    int next = 0;
    for (int k = 0; k < 7; ++k) {
        if (next >= count)
            return {};
        QString field = pieces[next++];
        const int later = 6 - k;
        while (kText[k] && next + 1 + later < count && pieces[next].isEmpty()) {
            field += QLatin1Char('|') + pieces[next + 1];
            next += 2;
        }
        fields << field;
    }
    return fields;
}

// Whether a restore may use a stored path: it holds none of the characters
// the records cannot carry, which the backup never stores, nor NUL, and no
// "." or ".." segment. Any other character, a tab among them, is the name's.
bool isCleanPath(const QString& path)
{
    if (!IsCarriableName(path.toUtf8()) || path.contains(QChar(0)))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".")) && !parts.contains(QStringLiteral(".."));
}

// "C:/Docs" -> "C/Docs"; a path without a drive letter only loses its leading '/'.
QString relativeUnderRoot(const QString& path)
{
    if (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter())
        return path.left(1) + path.mid(2);
    QString rest = path;
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return rest;
}

} // namespace

// ---------------------------------------------------------------------------

bool IsCompressibleName(const QString& path)
{
    const QString ext = GetFileExtension(path);
    return ext.isEmpty() || !kPackedFormats.contains(ext, Qt::CaseSensitive);
}

C_RJDataFileInfo::C_RJDataFileInfo(const QString& filePath, const QString& fileDate, const QString& sizeText,
                                   quint64 flags)
    : path(filePath), date(fileDate), version(QStringLiteral("2")), m_flags(flags)
{
    SetSize(sizeText);
    compress = IsCompressibleName(path);
    storedPath = path;
    category = ClassifySpecialFolder(storedPath);
}

QString C_RJDataFileInfo::ScanDate(qint64 seconds)
{
    // As QFileInfo::lastModified() would give it.
    const time_t time = time_t(seconds);
    struct tm t;
    if (!localtime_r(&time, &t))
        return QString();
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return QString::fromLatin1(text, n);
}

void C_RJDataFileInfo::SetSize(const QString& text)
{
    m_sizeText = text;
    m_size = StringToInt64(text);
}

void C_RJDataFileInfo::SetSize(qint64 size)
{
    m_size = size;
    m_sizeText = QString::number(size);
}

void C_RJDataFileInfo::SetFlags(quint64 bits, bool on)
{
    m_flags = on ? (m_flags | bits) : (m_flags & ~bits);
}

QString C_RJDataFileInfo::ToString() const
{
    if (GetType() != kRecordFile) {
        logError(QStringLiteral("C_RJDataFileInfo::ToString() -> Invalid type"));
        return QString();
    }
    QString rights;
    if (HasFlag(FlagR))
        rights += QLatin1Char('R');
    if (HasFlag(FlagW))
        rights += QLatin1Char('W');
    if (HasFlag(FlagS))
        rights += QLatin1Char('S');
    const QStringList fields{HasFlag(FlagFolder) ? QStringLiteral("D") : QStringLiteral("F"),
                             escapeField(storedPath),
                             QString::number(m_size),
                             rights,
                             escapeField(date),
                             escapeField(extra),
                             QStringLiteral("123456789\n")};
    return fields.join(QLatin1Char('|'));
}

bool C_RJDataFileInfo::FromString(const QString& line)
{
    const QStringList f = splitTextForm(line);
    if (f.size() < 7 || (f[0] != QLatin1String("F") && f[0] != QLatin1String("D")))
        return false;
    storedPath = f[1];
    category = SplitSpecialFolder(storedPath);
    path = DecodePathAlias(QStringLiteral("0|") + category + QLatin1Char('|') + storedPath);
    SetSize(f[2]);
    const bool folder = f[0] == QLatin1String("D");
    SetFlags(FlagFile, !folder);
    SetFlags(FlagFolder, folder);
    if (folder)
        SetSize(qint64(0));
    SetFlags(FlagR, f[3].contains(QLatin1Char('R')));
    SetFlags(FlagW, f[3].contains(QLatin1Char('W')));
    SetFlags(FlagS, f[3].contains(QLatin1Char('S')));
    date = f[4];
    extra = f[5];
    trailer = f[6];
    version = QStringLiteral("1");
    return true;
}

// ---------------------------------------------------------------------------

C_RJDataFile::C_RJDataFile(std::unique_ptr<C_RJDataFileInfo> record)
    : m_info(std::move(record))
{
}

int C_RJDataFile::Compare(I_RJData* other)
{
    if (!other)
        return -5;
    if (other->GetType() != kDataFile)
        return other->GetType() < 0 ? 1 : -1;
    const auto* file = dynamic_cast<C_RJDataFile*>(other);
    if (!file)
        return -5;
    const C_RJDataFileInfo& o = file->Info();
    if (int c = QString::compare(m_info->category, o.category, Qt::CaseSensitive))
        return c < 0 ? -1 : 1;
    if (int c = QString::compare(m_info->storedPath, o.storedPath, Qt::CaseSensitive))
        return c < 0 ? -1 : 1;
    // A size that differs is a change too: a file rewritten within the same
    // second keeps its date text.
    return m_info->date == o.date && m_info->Size() == o.Size() ? 0 : 5;
}

QString C_RJDataFile::Describe(C_RJConfigFile* store)
{
    if (store) {
        store->Set(QStringLiteral("VERSION"), m_info->version);
        store->Set(QStringLiteral("AOBJ"), QStringLiteral("0"));
        store->Set(QStringLiteral("ASUB"), m_info->category);
        store->Set(QStringLiteral("FNAME"), m_info->storedPath);
        store->Set(QStringLiteral("FSIZE"), m_info->SizeText());
        store->Set(QStringLiteral("FDCRE"), QString());
        store->Set(QStringLiteral("FDMOD"), m_info->date);
    }
    return QStringLiteral("0|") + m_info->category + QLatin1Char('|') + m_info->storedPath;
}

qint64 C_RJDataFile::GetSize()
{
    return StringToInt64(m_info->SizeText());
}

// Where a restore puts the file: its own place without a root, links followed
// down to its own place's base only; under a root the path with a drive
// letter's ':' dropped, or the bare name when flat. Paths come from the
// service's listing: a name the backup never stores, a target outside the
// root, a relative own place or a "."/".." segment is refused.
bool C_RJDataFile::Target(const QString& root, bool flat, S_RJRestoreTarget& target) const
{
    const QString& path = m_info->path;
    bool ok = !m_info->HasFlag(C_RJDataFileInfo::FlagListedUncarriable) && isCleanPath(path)
              && isCleanPath(m_info->storedPath) && !GetNamePart(path).isEmpty();
    if (ok && root.isEmpty()) {
        const QString base = path.startsWith(m_ownBase) ? m_ownBase : QStringLiteral("/");
        target = {base, path.mid(base.size()), false};
        ok = path.startsWith(QLatin1Char('/'));
    } else if (ok) {
        QString base = root;
        if (!base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        target = {base, flat ? GetNamePart(path) : relativeUnderRoot(path), false};
        const QString cleanRoot = QDir::cleanPath(base);
        const QString cleanTarget = QDir::cleanPath(target.Path());
        ok = cleanTarget != cleanRoot
             && cleanTarget.startsWith(cleanRoot == QLatin1String("/") ? cleanRoot : cleanRoot + QLatin1Char('/'));
    }
    if (!ok)
        logError(QStringLiteral("C_RJDataFile::Restore() > Chemin refusé : ") + path);
    return ok;
}

bool C_RJDataFile::IsPlaceable(const QString& root, bool flat)
{
    S_RJRestoreTarget target;
    return Target(root, flat, target);
}

bool C_RJDataFile::Exists(const QString& root)
{
    S_RJRestoreTarget target;
    return Target(root, false, target) && C_RJRestoredFile::Exists(target);
}

QString C_RJDataFile::Restore(const QString& package, const QString& root, bool flat)
{
    const std::unique_ptr<C_RJRestoredFile> file = StageFile(package, root, flat);
    return file && file->Put() ? file->Path() : QString();
}

std::unique_ptr<C_RJRestoredFile> C_RJDataFile::StageFile(const QString& package, const QString& root, bool flat)
{
    return StageThrough(
        root, flat, [&](int output) { return CopyInto(package, output); },
        [&](int output, S_RJTarEntry& entry) { return C_RJToolUnTar().UnTarFile(package, output, entry); });
}

std::unique_ptr<C_RJRestoredFile> C_RJDataFile::StageBytes(const QByteArray& package, const QString& root, bool flat)
{
    return StageThrough(
        root, flat, [&](int output) { return plat::WriteAll(output, package); },
        [&](int output, S_RJTarEntry& entry) { return C_RJToolUnTar().UnTarBytes(package, output, entry); });
}

std::unique_ptr<C_RJRestoredFile> C_RJDataFile::StageThrough(
    const QString& root, bool flat, const std::function<bool(int)>& copy,
    const std::function<bool(int, S_RJTarEntry&)>& unpack) const
{
    S_RJRestoreTarget target;
    if (!Target(root, flat, target))
        return nullptr;
    if (m_info->version == QLatin1String("1"))
        return CopyPackage(target, copy);
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto file = std::make_unique<C_RJRestoredFile>(target);
        if (!file->Open())
            return nullptr;
        S_RJTarEntry entry;
        if (unpack(file->Descriptor(), entry)) {
            // A package written by this program before it kept modes has 0777
            // in every header; such a file comes back with 0666 less the
            // umask, as it always did.
            const std::optional<unsigned> mode = entry.mode == 0777 ? std::nullopt : std::optional(entry.mode);
            return SealNotingListedSize(*file, mode, entry.mtime) ? std::move(file) : nullptr;
        }
        logError(QStringLiteral("Erreur lors de untar de ") + target.Path() +
                 (attempt == 0 ? QStringLiteral(" - retry") : QString()));
    }
    return nullptr;
}

// The package itself is the file, whose mode and time it does not keep.
std::unique_ptr<C_RJRestoredFile> C_RJDataFile::CopyPackage(const S_RJRestoreTarget& target,
                                                            const std::function<bool(int)>& copy) const
{
    auto out = std::make_unique<C_RJRestoredFile>(target);
    if (out->Open() && copy(out->Descriptor()) && SealNotingListedSize(*out, std::nullopt, std::nullopt))
        return out;
    logError(QStringLiteral("Impossible de copier ") + target.Path());
    return nullptr;
}

// ---------------------------------------------------------------------------

C_RJDataFileContainer::C_RJDataFileContainer()
    : m_paths(new StringFile(true)), m_dates(new StringFile(true)), m_sizes(new StringFile(true)),
      m_flags(new StringFile(true)), m_identities(new StringFile(true)), m_folders(new StringFile(true))
{
}

C_RJDataFileContainer::~C_RJDataFileContainer() = default;

std::unique_ptr<I_RJData> C_RJDataFileContainer::Get(quint32 index)
{
    if (index >= GetCount())
        return nullptr;
    auto record = std::make_unique<C_RJDataFileInfo>(m_paths->Get(index), m_dates->Get(index), m_sizes->Get(index),
                                                     quint32(StringToInt64(m_flags->Get(index))));
    record->identity = plat::FileIdentity::FromText(m_identities->Get(index));
    record->folder = plat::FileIdentity::FromText(m_folders->Get(index));
    return std::make_unique<C_RJDataFile>(std::move(record));
}

bool C_RJDataFileContainer::Add(const I_RJDataInfo* record)
{
    if (!record || record->GetType() != kRecordFile)
        return false;
    const auto* file = dynamic_cast<const C_RJDataFileInfo*>(record);
    if (!file)
        return false;
    m_paths->Add(file->path);
    m_dates->Add(file->date);
    m_sizes->Add(file->SizeText());
    m_flags->Add(QString::number(file->Flags()));
    m_identities->Add(file->identity.ToText());
    m_folders->Add(file->folder.ToText());
    return true;
}

quint32 C_RJDataFileContainer::GetCount()
{
    return m_paths->GetCount();
}
