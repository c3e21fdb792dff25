/*
 * Checks how mount table text becomes Mount entries with a root, a file system type and a drive
 * kind, and how a path is matched to its drive. The first tests feed fixed text to Parse, or
 * install it with ScopedMountsText for DriveRootOf. The last one reads the running machine's
 * mounts and compares them with findmnt, so it needs that program.
 */
#include "platform/MountTable.h"

#include "support/PlatformSeeds.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>

using plat::DriveRootOf;
using plat::Mount;
using plat::MountTable;

namespace {

// Holds 18 lines: ordinary drives, pseudo file systems, an escaped blank, /run mounted twice, and
// two lines at the end that Parse must drop, one with too few fields and one whose mount point is
// not absolute.
const QByteArray kTable =
    "/dev/vda1 / ext4 rw,relatime 0 0\n"
    "proc /proc proc rw 0 0\n"
    "sysfs /sys sysfs rw 0 0\n"
    "cgroup2 /sys/fs/cgroup/unified cgroup2 rw 0 0\n"
    "tmpfs /sys/fs/cgroup tmpfs rw 0 0\n"
    "tmpfs /dev/shm tmpfs rw 0 0\n"
    "tmpfs /run tmpfs rw 0 0\n"
    "server:/export /mnt/nfs nfs4 rw 0 0\n"
    "/dev/sr0 /media/cd iso9660 ro 0 0\n"
    "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
    "/dev/sdc1 /run/media/u/KEY exfat rw 0 0\n"
    "//nas/share /mnt/nas cifs rw 0 0\n"
    "/dev/vda2 /home ext4 rw 0 0\n"
    "/dev/vda3 /home/u/data xfs rw 0 0\n"
    "tmpfs /run tmpfs rw,nosuid 0 0\n"
    "binfmt_misc /proc/sys/fs/binfmt_misc binfmt_misc rw 0 0\n"
    "broken-line\n"
    "weird relative ext4 rw 0 0\n";

// Writes each mount as "root:kind", such as "/home/:3", so that one list comparison checks roots,
// kinds and order together.
QStringList roots(const QList<Mount>& mounts)
{
    QStringList r;
    for (const Mount& m : mounts)
        r << m.root + QLatin1Char(':') + QString::number(m.kind);
    return r;
}

} // namespace

TEST(Mounts, KindsOrderAndEscapes)
{
    // The probe says no for every source, so the kind 2 of the two sticks has to follow from their
    // table lines alone.
    const QList<Mount> all = MountTable::Parse(kTable, [](const QString&) { return false; });
    QList<Mount> drives = all;
    drives.removeIf([](const Mount& m) { return m.kind == plat::kNotADrive; });
    // The type alone does not settle the kind: tmpfs on /run is a drive of kind 6, while tmpfs on
    // /dev/shm and /sys/fs/cgroup is filtered out above.
    EXPECT_EQ(roots(drives), (QStringList{
                                 QStringLiteral("/:3"),
                                 QStringLiteral("/mnt/nfs/:4"),
                                 QStringLiteral("/media/cd/:5"),
                                 QStringLiteral("/media/usb stick/:2"),
                                 QStringLiteral("/run/media/u/KEY/:2"),
                                 QStringLiteral("/mnt/nas/:4"),
                                 QStringLiteral("/home/:3"),
                                 QStringLiteral("/home/u/data/:3"),
                                 QStringLiteral("/run/:6"),   // mounted twice: its last line, at that place
                             }));
    // 18 lines less the two malformed ones and the first /run line leave 15, because Parse also
    // returns the mounts that are not drives.
    EXPECT_EQ(all.size(), 15);
}

TEST(Mounts, OverlayRootIsFixedAndTheProbeMarksRemovableDisks)
{
    // The probe is given the source field. It says yes to /dev/sdz1, which turns an ext4 mount,
    // otherwise kind 3, into kind 2.
    const QList<Mount> m = MountTable::Parse("overlay / overlay rw 0 0\n/dev/sdz1 /mnt/stick ext4 rw 0 0\n"
                                             "tmpfs /mnt/ram tmpfs rw 0 0\n",
                                             [](const QString& source) { return source.startsWith(QLatin1String("/dev/sd")); });
    EXPECT_EQ(roots(m), (QStringList{QStringLiteral("/:3"), QStringLiteral("/mnt/stick/:2"),
                                     QStringLiteral("/mnt/ram/:6")}));
}

TEST(Mounts, DecodesEveryKernelEscape)
{
    // Only a backslash with three octal digits is decoded. The double backslash, \9zz and the
    // two-digit \04 stay as they are, and the root still gets its closing slash. The empty probe
    // is accepted.
    const QList<Mount> m = MountTable::Parse("src /a\\040b\\011c\\012d\\134e\\\\f\\9zz\\04 ext4 rw 0 0\n", {});
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].root, QStringLiteral("/a b\tc\nd\\e\\\\f\\9zz\\04/"));
}

TEST(Mounts, DriveRootOfTakesTheLongestMountAtASlashBoundary)
{
    // DriveRootOf takes no table, so this puts the fixed text in place of the machine's for the
    // length of the test.
    ScopedMountsText mounts(kTable);
    const struct {
        const char* path;
        const char* root;
    } cases[] = {
        {"/", "/"},
        {"/etc/passwd", "/"},
        {"/home", "/home/"},
        {"/home/u/data/x/y", "/home/u/data/"},
        {"/home/u/database/x", "/home/"},
        {"/media/usb stick/f", "/media/usb stick/"},
        {"/media/usb", "/"},
        {"/run/user/1000/x", "/run/"},
        {"/proc/1/maps", "/"},
        {"relative/x", ""},
        {"", ""},
    };
    // "/home/u/database/x" begins with the letters of "/home/u/data" but not with "/home/u/data/",
    // so it falls back to "/home/". "/proc/1/maps" gives "/" because proc is no drive, and a path
    // that is not absolute gives an empty root.
    for (const auto& c : cases)
        EXPECT_EQ(DriveRootOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.root)) << c.path;
}

// Every drive reported for the machine's own table has the kind its type gives,
// as findmnt lists it, and no pseudo file system is a drive.
TEST(Mounts, MachineTableAgreesWithFindmnt)
{
    QProcess findmnt;
    findmnt.start(QStringLiteral("findmnt"), {QStringLiteral("-rn"), QStringLiteral("-o"),
                                             QStringLiteral("TARGET,FSTYPE,SOURCE")});
    ASSERT_TRUE(findmnt.waitForFinished(10000));
    QHash<QString, QString> types;
    for (const QByteArray& line : findmnt.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 2)
            continue;
        // findmnt writes a blank in a target as \x20.
        QString target = QString::fromUtf8(QByteArray(f[0]).replace("\\x20", " "));
        // Mount roots end in a slash, so the targets need one as well to serve as lookup keys.
        if (!target.endsWith(QLatin1Char('/')))
            target += QLatin1Char('/');
        // A target listed twice keeps its last type, the same rule Parse follows.
        types.insert(target, QString::fromUtf8(f[1]));
    }
    const QSet<QString> pseudo = {QStringLiteral("proc"), QStringLiteral("sysfs"), QStringLiteral("devtmpfs"),
                                  QStringLiteral("devpts"), QStringLiteral("cgroup"), QStringLiteral("cgroup2"),
                                  QStringLiteral("mqueue"), QStringLiteral("securityfs")};
    const QList<Mount> drives = MountTable::Drives();
    ASSERT_FALSE(drives.isEmpty());
    for (const Mount& d : drives) {
        ASSERT_TRUE(types.contains(d.root)) << d.root.toStdString();
        const QString type = types.value(d.root);
        EXPECT_EQ(d.fsType, type) << d.root.toStdString();
        EXPECT_FALSE(pseudo.contains(type)) << d.root.toStdString();
        // The probe's answer is not known here, so it is taken from the reported kind; this checks
        // the rest of the rule against findmnt's type.
        EXPECT_EQ(d.kind, MountTable::KindOf(type, d.root, d.kind == plat::kRemovableDrive)) << d.root.toStdString();
    }
}
