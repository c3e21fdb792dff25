/*
 * Gathers facts about the machine and its user from small system files and system calls. The
 * file-based facts are split in two steps, reading the text and parsing it, so the parsers work on
 * any text without touching the system. Nothing is cached: each call asks again. The one shared
 * state is the atomic pointer that can replace the source of the free disk space.
 */
#include "platform/SystemFacts.h"

#include <QFile>
#include <QList>

#include <atomic>
#include <cerrno>
#include <pwd.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <vector>

namespace plat {
namespace {

// An unreadable file and an empty one both give empty text, which the parsers turn into their
// "absent" results.
QByteArray readSmallFile(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

// os-release values follow the shell's quoting: "...", '...' or bare, with
// backslash escapes inside double quotes and in bare words.
QByteArray unquote(const QByteArray& value)
{
    QByteArray out;
    char quote = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                out += c;
        } else if (c == '\\' && i + 1 < value.size()) {
            // The backslash goes and the next character is taken as it is, so \" does not close
            // the quotes. Single quotes are handled earlier because a backslash is an ordinary
            // character there. A backslash at the very end has nothing to escape and is kept.
            out += value[++i];
        } else if (quote == '"') {
            if (c == '"')
                quote = 0;
            else
                out += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

bool statFs(const QString& path, struct statvfs* fs)
{
    return !path.isEmpty() && ::statvfs(QFile::encodeName(path).constData(), fs) == 0;
}

} // namespace

QString ParseOsReleasePrettyName(const QByteArray& text)
{
    QString name;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        // The 12 is the length of "PRETTY_NAME=". The last such line wins.
        if (line.startsWith("PRETTY_NAME="))
            name = QString::fromUtf8(unquote(line.mid(12))).trimmed();
    }
    return name;
}

MemoryFacts ParseMeminfo(const QByteArray& text)
{
    MemoryFacts facts;
    for (const QByteArray& line : text.split('\n')) {
        // Collapsing the padding makes the number the second field: "MemTotal:    16384 kB" gives
        // "MemTotal:", "16384", "kB".
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        bool ok = false;
        const qint64 kb = fields[1].toLongLong(&ok);
        // A bad number is skipped, so the fact keeps its -1.
        if (!ok || kb < 0)
            continue;
        if (fields[0] == "MemTotal:")
            facts.totalKb = kb;
        else if (fields[0] == "MemAvailable:")
            facts.availableKb = kb;
    }
    return facts;
}

QString OsPrettyName()
{
    QByteArray text = readSmallFile("/etc/os-release");
    if (text.isEmpty())
        text = readSmallFile("/usr/lib/os-release");
    const QString name = ParseOsReleasePrettyName(text);
    return name.isEmpty() ? QStringLiteral("Linux") : name;
}

QString KernelRelease()
{
    struct utsname u;
    return ::uname(&u) == 0 ? QString::fromUtf8(u.release) : QString();
}

MemoryFacts Memory()
{
    return ParseMeminfo(readSmallFile("/proc/meminfo"));
}

namespace {
std::atomic<DiskFreeSource> g_diskFreeSource{nullptr};
} // namespace

DiskFreeSource SetDiskFreeSource(DiskFreeSource source)
{
    return g_diskFreeSource.exchange(source);
}

qint64 DiskFreeBytes(const QString& path)
{
    if (const DiskFreeSource source = g_diskFreeSource.load())
        return source(path);
    struct statvfs fs;
    // Block counts are in units of f_frsize: 1000 blocks of 4096 bytes give 4096000. f_bavail
    // leaves out the blocks reserved for the superuser.
    return statFs(path, &fs) ? static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize) : -1;
}

qint64 DiskTotalBytes(const QString& path)
{
    struct statvfs fs;
    return statFs(path, &fs) ? static_cast<qint64>(fs.f_blocks) * static_cast<qint64>(fs.f_frsize) : -1;
}

QString UserName()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may answer -1 for "no fixed limit"; 16384 is then the first size tried.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd pw;
    struct passwd* found = nullptr;
    // ERANGE means the buffer was too small. It doubles until the call fits or a buffer of at
    // least 1 MiB has failed too.
    while (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &found) == ERANGE
           && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    // pw_name points into the buffer, so the name is copied before the buffer goes.
    return found ? QString::fromUtf8(found->pw_name) : QString();
}

} // namespace plat
