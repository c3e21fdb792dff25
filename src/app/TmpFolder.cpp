#include "app/TmpFolder.h"

#include "base/Utils.h"
#include "platform/Folders.h"
#include "platform/MountTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char kTmpMarkerName[] = ".solvanta-tmp";

namespace {

bool IsRegularFile(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

QString TmpFolderRefusal(const QString& folder, const QStringList& protectedFolders, const QString& ownDefault)
{
    if (!QDir::isAbsolutePath(folder) || folder.contains(QLatin1Char('\\')))
        return QStringLiteral("not an absolute path");
    const QString path = plat::ResolvedFolder(folder);
    if (path == QLatin1String("/"))
        return QStringLiteral("the root folder");
    if (plat::DriveRootOf(path) == path)
        return QStringLiteral("a mount root");
    for (const QString& guarded : protectedFolders) {
        if (guarded.isEmpty())
            continue;
        if (plat::ResolvedFolder(guarded).startsWith(path))
            return QStringLiteral("a folder of the user or of the program, or a parent of one: ") + guarded;
    }
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return QStringLiteral("not a folder");
    if (info.isDir() && path != plat::ResolvedFolder(ownDefault) && !IsMarkedTmpFolder(path)
        && !QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return QStringLiteral("a folder that holds files and is not marked as temporary");
    return QString();
}

bool MarkTmpFolder(const QString& folder)
{
    const QString marker = folder + QLatin1String(kTmpMarkerName);
    if (IsRegularFile(marker))
        return true;
    const int fd = ::open(QFile::encodeName(marker).constData(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool IsMarkedTmpFolder(const QString& folder)
{
    return !folder.isEmpty() && IsRegularFile(folder + QLatin1String(kTmpMarkerName));
}

void CleanTmpFolder(const QString& folder)
{
    if (!IsMarkedTmpFolder(folder))
        return;
    for (const char* sub : {"Backup", "Download", "pqt"})
        RemoveTree(folder + QLatin1String(sub));
    static const QRegularExpression listFile(QStringLiteral("^S[0-9]+(\\.idx)?$"));
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        if (listFile.match(name).hasMatch())
            RemoveFile(folder + name);
    }
}
