/*
 * Turns the text of the mount table into a list of mounts, each classed by file system type, mount
 * point and, where needed, the removable flag in sysfs. The table is not cached: All reads and
 * parses it on each call, Drives filters that list, and DriveRootOf searches the drives for the
 * longest root holding a path. A text set for tests, guarded by a mutex, takes the place of the
 * kernel's file.
 */
#include "platform/MountTable.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

namespace plat {
namespace {

QMutex g_textMutex;
// An empty text is still a set one and means no mounts; only nullopt leads to the kernel's file.
std::optional<QByteArray> g_text;

int octalDigit(char c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

// The kernel writes blank, tab, line feed and backslash as \040, \011, \012, \134.
QByteArray unescape(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Three more characters must follow; a shorter tail is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const int a = octalDigit(field[i + 1]);
            const int b = octalDigit(field[i + 2]);
            const int c = octalDigit(field[i + 3]);
            // A first digit of at most 3 keeps the value within a byte: \377 is 255. For \040 the
            // sum is 0 * 64 + 4 * 8 + 0 = 32, a blank.
            if (a >= 0 && a <= 3 && b >= 0 && c >= 0) {
                out += static_cast<char>(a * 64 + b * 8 + c);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool isAtOrBelow(const QString& root, const char* folder)
{
    const QString f = QLatin1String(folder);
    // The '/' after the folder keeps "/device/" from counting as below "/dev".
    return root == f + QLatin1Char('/') || root.startsWith(f + QLatin1Char('/'));
}

QByteArray readMountsText()
{
    {
        QMutexLocker lock(&g_textMutex);
        if (g_text)
            return *g_text;
    }
    // /proc files report size 0: read until the end.
    QFile file(QStringLiteral("/proc/self/mounts"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int MountTable::KindOf(const QString& fsType, const QString& root, bool removableDisk)
{
    static const QSet<QString> pseudo = {
        QStringLiteral("proc"), QStringLiteral("sysfs"), QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"), QStringLiteral("cgroup"), QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"), QStringLiteral("pstore"), QStringLiteral("bpf"),
        QStringLiteral("debugfs"), QStringLiteral("tracefs"), QStringLiteral("configfs"),
        QStringLiteral("fusectl"), QStringLiteral("mqueue"), QStringLiteral("hugetlbfs"),
        QStringLiteral("autofs"), QStringLiteral("binfmt_misc"), QStringLiteral("efivarfs"),
        QStringLiteral("nsfs")};
    static const QSet<QString> remote = {QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"),
                                         QStringLiteral("smb3"), QStringLiteral("sshfs"),
                                         QStringLiteral("fuse.sshfs")};
    // Tested before the types below, so a tmpfs at /dev/shm/ is no drive rather than a RAM drive.
    if (pseudo.contains(fsType) || isAtOrBelow(root, "/proc") || isAtOrBelow(root, "/sys")
        || isAtOrBelow(root, "/dev"))
        return kNotADrive;
    if (remote.contains(fsType))
        return kRemoteDrive;
    if (fsType == QLatin1String("iso9660") || fsType == QLatin1String("udf"))
        return kOpticalDrive;
    if (fsType == QLatin1String("tmpfs") || fsType == QLatin1String("ramfs"))
        return kRamDrive;
    if (removableDisk || root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/")))
        return kRemovableDrive;
    return kFixedDrive;
}

bool MountTable::IsRemovableSource(const QString& source)
{
    if (!source.startsWith(QLatin1String("/dev/")))
        return false;
    // /dev/disk/by-uuid/... and /dev/mapper/... are links to the device node.
    const QString name = QFileInfo(QFileInfo(source).canonicalFilePath()).fileName();
    // The name is empty when the source does not exist, as its canonical path is then empty.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    // A partition's sysfs folder lies inside its disk's folder.
    QString block = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (block.isEmpty())
        return false;
    // Only the disk's folder has the flag, so a partition goes up one level: ".../block/sdb/sdb1"
    // becomes ".../block/sdb".
    if (QFileInfo::exists(block + QStringLiteral("/partition")))
        block = block.section(QLatin1Char('/'), 0, -2);
    QFile flag(block + QStringLiteral("/removable"));
    return flag.open(QIODevice::ReadOnly) && flag.read(8).trimmed() == "1";
}

QList<Mount> MountTable::Parse(const QByteArray& text, const RemovableProbe& removable)
{
    QList<Mount> mounts;
    for (const QByteArray& line : text.split('\n')) {
        // Split before the escapes are decoded, or a blank inside a mount point would shift the
        // fields after it. An empty line gives one field and is skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        Mount m;
        m.source = QFile::decodeName(unescape(fields[0]));
        m.root = QFile::decodeName(unescape(fields[1]));
        m.fsType = QString::fromLatin1(unescape(fields[2]));
        if (!m.root.startsWith(QLatin1Char('/')))
            continue;
        if (!m.root.endsWith(QLatin1Char('/')))
            m.root += QLatin1Char('/');
        // Classed without the probe first, so that the probe, which may read sysfs, runs just for
        // mounts that would otherwise be fixed drives.
        m.kind = KindOf(m.fsType, m.root, false);
        if (m.kind == kFixedDrive && removable && removable(m.source))
            m.kind = kRemovableDrive;
        // A later mount hides the earlier one at the same point, so the earlier entry goes and the
        // new one is appended at the end.
        mounts.removeIf([&](const Mount& earlier) { return earlier.root == m.root; });
        mounts.append(m);
    }
    return mounts;
}

QList<Mount> MountTable::All()
{
    return Parse(readMountsText(), &MountTable::IsRemovableSource);
}

QList<Mount> MountTable::Drives()
{
    QList<Mount> drives = All();
    drives.removeIf([](const Mount& m) { return m.kind == kNotADrive; });
    return drives;
}

void MountTable::SetMountsText(const std::optional<QByteArray>& text)
{
    QMutexLocker lock(&g_textMutex);
    g_text = text;
}

QString DriveRootOf(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    // With the added '/', "/mnt/usb" matches the root "/mnt/usb/" while "/mnt/usb2" does not. The
    // comparison is on text alone: links and ".." in the path are not resolved.
    const QString folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    QString best;
    for (const Mount& m : MountTable::Drives())
        if (folder.startsWith(m.root) && m.root.size() > best.size())
            best = m.root;
    return best;
}

} // namespace plat
