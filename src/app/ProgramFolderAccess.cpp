/*
 * Probes fixed names under the program folder with stat and access, and keeps the paths this user
 * cannot read or write in two lists. The constructor does this once, so the lists are a snapshot,
 * and nothing is created by the probing.
 */
#include "app/ProgramFolderAccess.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder is entered as well as listed or written.
int WithSearch(const QByteArray& path, int mode)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) ? mode | X_OK : mode;
}

bool Exists(const QByteArray& path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0;
}

bool CanRead(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    // A path that does not exist passes: an absent optional file is no reason to refuse the start.
    return !Exists(bytes) || ::access(bytes.constData(), WithSearch(bytes, R_OK)) == 0;
}

// A missing path can be written when its folder can.
bool CanWrite(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (Exists(bytes))
        return ::access(bytes.constData(), WithSearch(bytes, W_OK)) == 0;
    // "/opt/p/Tmp/" loses its last slash, then is cut after the one before it, leaving "/opt/p/".
    // A name without any slash leaves an empty parent, which counts as not writable.
    QByteArray parent = bytes;
    while (parent.endsWith('/'))
        parent.chop(1);
    parent.truncate(parent.lastIndexOf('/') + 1);
    return !parent.isEmpty() && ::access(parent.constData(), W_OK | X_OK) == 0;
}

} // namespace

C_RJProgramFolderAccess::C_RJProgramFolderAccess(const QString& folder)
{
    // The empty name tests the folder itself.
    for (const char* name : {"", "config.cfg", "bdat.lhc", "cacert.pem", "service_pub.pem", "service_priv.pem"}) {
        const QString path = folder + QLatin1String(name);
        if (!CanRead(path))
            m_unreadable << path;
    }
    for (const char* name : {"", "Tmp/", "Log/", "config.cfg", "staged.lst"}) {
        const QString path = folder + QLatin1String(name);
        if (!CanWrite(path))
            m_unwritable << path;
    }
    m_canRun = m_unreadable.isEmpty() && !m_unwritable.contains(folder + QStringLiteral("Tmp/"));
}

QString C_RJProgramFolderAccess::LogFolder(const QString& programFolder, const QString& dataFolder)
{
    const QString log = programFolder + QStringLiteral("Log/");
    return CanWrite(log) ? log : dataFolder + QStringLiteral("Log/");
}
