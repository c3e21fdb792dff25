#pragma once

#include <QByteArray>
#include <QString>

namespace plat {

struct MemoryFacts {
    qint64 totalKb = -1;        // MemTotal
    qint64 availableKb = -1;    // MemAvailable
};

// PRETTY_NAME of /etc/os-release (else /usr/lib/os-release), else "Linux".
QString OsPrettyName();
// The kernel release (uname -r); "" on failure.
QString KernelRelease();
// /proc/meminfo.
MemoryFacts Memory();
// statvfs of the path: bytes free to this user, and the file system's size; -1 on failure.
qint64 DiskFreeBytes(const QString& path);
qint64 DiskTotalBytes(const QString& path);
// Tests answer DiskFreeBytes themselves; null restores statvfs. Returns the previous source.
using DiskFreeSource = qint64 (*)(const QString& path);
DiskFreeSource SetDiskFreeSource(DiskFreeSource source);
// The name of the effective user (getpwuid_r); "" on failure.
QString UserName();

// Parsers of the two files, for the functions above.
QString ParseOsReleasePrettyName(const QByteArray& text);   // "" when absent
MemoryFacts ParseMeminfo(const QByteArray& text);

} // namespace plat
