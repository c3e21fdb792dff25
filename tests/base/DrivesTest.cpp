/*
 * Runs Gethardrive and GetVolumeDisplayName against a fixed mount table installed by
 * ScopedMountsText. Gethardrive sorts mount points into numbered kinds, logs them and returns the
 * wanted ones; GetVolumeDisplayName finds the mount holding a path and names it by volume label or
 * kind.
 */
#include "base/Drives.h"

#include "support/PlatformSeeds.h"
#include "support/RecordingSink.h"

#include <QStorageInfo>

#include <gtest/gtest.h>

namespace {

// "/" and "/home" stand twice to show that a repeated mount point yields one entry. "\\040"
// reaches the parser as \040, the mount table's octal escape for a blank.
const QByteArray kTable =
    "/dev/vda1 / ext4 rw,relatime 0 0\n"
    "overlay / overlay rw 0 0\n"
    "proc /proc proc rw 0 0\n"
    "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
    "tmpfs /sys/fs/cgroup/x tmpfs rw 0 0\n"
    "tmpfs /run tmpfs rw 0 0\n"
    "srv:/export /mnt/nfs nfs rw 0 0\n"
    "/dev/sr0 /media/cd iso9660 ro 0 0\n"
    "/dev/sdb1 /media/usb\\040key vfat rw 0 0\n"
    "/dev/vda2 /home ext4 rw 0 0\n"
    "/dev/vda3 /home ext4 rw 0 0\n";

} // namespace

TEST(Drives, GethardriveListsTheWantedKindsInTableOrder)
{
    ScopedMountsText mounts(kTable);
    RecordingLogger log(2);
    // An empty filter returns kind 3 alone, yet the log below also shows the kinds that were
    // passed over.
    EXPECT_EQ(Gethardrive(QString()), (QStringList{QStringLiteral("/"), QStringLiteral("/home/")}));
    EXPECT_EQ(log.Lines(), (QStringList{
                               QStringLiteral("Gethardrive : / 3"),
                               QStringLiteral("Gethardrive : /run/ 6"),
                               QStringLiteral("Gethardrive : /mnt/nfs/ 4"),
                               QStringLiteral("Gethardrive : /media/cd/ 5"),
                               QStringLiteral("Gethardrive : /media/usb key/ 2"),
                               QStringLiteral("Gethardrive : /home/ 3"),
                           }));
    for (const auto& e : log.Entries())
        EXPECT_EQ(e.first, 2);
    // The filter adds to the fixed disks: "/" and "/home/" stay although 3 isn't named.
    EXPECT_EQ(Gethardrive(QStringLiteral("2,4")),
              (QStringList{QStringLiteral("/"), QStringLiteral("/mnt/nfs/"), QStringLiteral("/media/usb key/"),
                           QStringLiteral("/home/")}));
    // Order follows the table, not the filter: /run/ (6) precedes /media/cd/ (5). Naming 3 adds no
    // duplicates.
    EXPECT_EQ(Gethardrive(QStringLiteral("5,6,3")),
              (QStringList{QStringLiteral("/"), QStringLiteral("/run/"), QStringLiteral("/media/cd/"),
                           QStringLiteral("/home/")}));
    log.SetLevel(1);
    const int before = int(log.Entries().size());
    Gethardrive(QStringLiteral("2"));
    EXPECT_EQ(int(log.Entries().size()), before) << "no lines below level 2";
}

TEST(Drives, VolumeDisplayNameFallsBackToTheKindsLabel)
{
    ScopedMountsText mounts(kTable);
    C_RJDisplayLabels labels;
    labels.localDisk = QStringLiteral("Local Disk");
    // QStorageInfo asks the real system, not the seeded table, so the expected root name depends
    // on the machine.
    const QString rootLabel = QStorageInfo(QStringLiteral("/")).name();
    EXPECT_EQ(GetVolumeDisplayName(QStringLiteral("/"), labels), rootLabel.isEmpty() ? QStringLiteral("Local Disk") : rootLabel);
    EXPECT_EQ(GetVolumeDisplayName(QStringLiteral("/home/u/x"), labels), QStringLiteral("Local Disk"));
    // "/" also contains this path; the deeper mount decides, otherwise the answer would be the
    // local disk's.
    EXPECT_EQ(GetVolumeDisplayName(QStringLiteral("/media/usb key/f"), labels), QStringLiteral("Unité amovible"));
    EXPECT_EQ(GetVolumeDisplayName(QStringLiteral("/mnt/nfs/f"), labels), QStringLiteral("Lecteur réseau"));
    EXPECT_EQ(GetVolumeDisplayName(QStringLiteral("/media/cd/f"), labels), QString());
    EXPECT_EQ(GetVolumeDisplayName(QStringLiteral("/run/f"), labels), QString());
    EXPECT_EQ(GetVolumeDisplayName(QStringLiteral("relative"), labels), QString());
}
