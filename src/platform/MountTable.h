#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace plat {

// Drive kinds.
enum DriveKind {
    kNotADrive = 0,     // pseudo file systems and anything below /proc, /sys, /dev
    kRemovableDrive = 2,
    kFixedDrive = 3,
    kRemoteDrive = 4,
    kOpticalDrive = 5,
    kRamDrive = 6,
};

struct Mount {
    QString root;       // the mount point, ending with '/'
    QString fsType;
    QString source;
    int kind = kNotADrive;
};

// Whether the block device of a mount source is removable.
using RemovableProbe = std::function<bool(const QString& source)>;

// The machine's mounts, from /proc/self/mounts (or the text a test set).
class MountTable {
public:
    // Every mount point once (a point mounted again takes its last line, at that
    // line's place), in table order, with its kind. Octal escapes are decoded.
    static QList<Mount> Parse(const QByteArray& text, const RemovableProbe& removable);
    // Every mount point of the current table with its kind, pseudo file
    // systems included (kind 0).
    static QList<Mount> All();
    // The drives (kind other than 0) of the current table.
    static QList<Mount> Drives();
    // The kind a file system type gets at a mount point.
    static int KindOf(const QString& fsType, const QString& root, bool removableDisk);
    // /sys/block/<disk>/removable of a /dev/ source.
    static bool IsRemovableSource(const QString& source);

    // Tests: a mounts text in place of /proc/self/mounts; nullopt restores it.
    static void SetMountsText(const std::optional<QByteArray>& text);
};

// The longest drive mount point that holds the path at a '/' boundary, ending
// with '/'; "" for a relative path.
QString DriveRootOf(const QString& path);

} // namespace plat
