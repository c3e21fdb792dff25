/*
 * Decides whether a folder may become the temporary folder, marks it as adopted, and later clears
 * known content from it. The refusal functions return a reason, with an empty string meaning
 * accepted; they test the text of the path first and then compare its resolved form.
 * TmpParentRefusal judges the parent and then hands its "Tmp/" to TmpFolderRefusal. The marker
 * file links the steps: a non-empty folder other than the default needs it to be accepted, and
 * CleanTmpFolder does nothing without it.
 */
#include "app/TmpFolder.h"

#include "base/IAppCenter.h"
#include "base/PathAliases.h"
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
    // lstat looks at the name itself, so a link called like the marker does not count as one.
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsAbsoluteFolderPath(const QString& folder)
{
    return QDir::isAbsolutePath(folder) && !folder.contains(QLatin1Char('\\'));
}

// The protected folder that the resolved `path` is or holds; "" when none.
QString GuardedWithin(const QString& path, const QStringList& protectedFolders)
{
    for (const QString& guarded : protectedFolders) {
        // The prefix test works on whole folder names because of the closing slash: "/home/" holds
        // "/home/u/", but "/home/u/" does not match "/home/user/". It looks one way only, so a
        // folder below a protected one passes. Empty entries are skipped.
        if (!guarded.isEmpty() && plat::ResolvedFolder(guarded).startsWith(path))
            return guarded;
    }
    return QString();
}

// Nothing can be made below a file: the nearest part of the path that exists
// must be a folder.
bool NearestExistingIsFolder(const QString& path)
{
    // For "/data/file/x", where x is missing and file is a regular file, the walk stops at
    // "/data/file" and the answer is false. The root ends the walk at the latest.
    QFileInfo info(QDir::cleanPath(path));
    while (!info.exists() && !info.isRoot())
        info = QFileInfo(info.path());
    return info.isDir();
}

const QString kGuardedReason = QStringLiteral("a folder of the user or of the program, or a parent of one: ");
// Judged before the path is resolved: the system would take a NUL for the end.
const QString kLineBreakReason = QStringLiteral("a line break or NUL in its name");

// Another user must neither read the working files nor replace or plant
// them: the resolved folder and the folder that holds it, where they exist,
// are this user's own and nobody else may write in them. The program
// folder's own "Tmp/" is the program's, as the program folder is.
QString NotOwnFolder(const QString& path, const QString& ownDefault)
{
    if (path == plat::ResolvedFolder(ownDefault))
        return QString();
    // Searching from -2 steps over the closing slash: "/data/t/" gives "/data/" as the folder that
    // holds it. The holder matters because whoever may write there can rename or replace the
    // folder itself.
    for (const QString& folder : {path, path.left(path.lastIndexOf(QLatin1Char('/'), -2) + 1)}) {
        struct stat st;
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
            continue;
        if (st.st_uid != ::geteuid())
            return QStringLiteral("a folder of another user: ") + folder;
        // Either bit is enough: mode 0775 is refused, 0755 passes.
        if (st.st_mode & (S_IWGRP | S_IWOTH))
            return QStringLiteral("a folder others may write in: ") + folder;
    }
    return QString();
}

} // namespace

QString TmpFolderRefusal(const QString& folder, const QStringList& protectedFolders, const QString& ownDefault)
{
    if (HoldsLineBreakOrNul(folder))
        return kLineBreakReason;
    if (!IsAbsoluteFolderPath(folder))
        return QStringLiteral("not an absolute path");
    const QString path = plat::ResolvedFolder(folder);
    if (path == QLatin1String("/"))
        return QStringLiteral("the root folder");
    if (plat::DriveRootOf(path) == path)
        return QStringLiteral("a mount root");
    const QString guarded = GuardedWithin(path, protectedFolders);
    if (!guarded.isEmpty())
        return kGuardedReason + guarded;
    // A missing path is no obstacle here, since the folder can still be made.
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return QStringLiteral("not a folder");
    const QString notOwn = NotOwnFolder(path, ownDefault);
    if (!notOwn.isEmpty())
        return notOwn;
    // Once marked, a folder loses its "Backup/", "Download/" and "pqt/" in CleanTmpFolder, so one
    // that already holds somebody's files must not be adopted.
    if (info.isDir() && path != plat::ResolvedFolder(ownDefault) && !IsMarkedTmpFolder(path)
        && !QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return QStringLiteral("a folder that holds files and is not marked as temporary");
    return QString();
}

QString TmpParentRefusal(const QString& parent, const QStringList& protectedFolders, const QString& ownDefault)
{
    if (HoldsLineBreakOrNul(parent))
        return kLineBreakReason;
    if (!IsAbsoluteFolderPath(parent))
        return QStringLiteral("not an absolute path");
    if (!NearestExistingIsFolder(parent))
        return QStringLiteral("not a folder");
    const QString path = plat::ResolvedFolder(parent);
    if (path == QLatin1String("/"))
        return QStringLiteral("the root folder");
    const QString tmp = path + QStringLiteral("Tmp/");
    const QString guarded = GuardedWithin(path, protectedFolders);
    // The program folder is itself protected, yet it may be the parent: for "/opt/p/" the "Tmp/"
    // below it equals `ownDefault`. A parent of the program folder has a different "Tmp/" and
    // stays refused.
    if (!guarded.isEmpty() && plat::ResolvedFolder(tmp) != plat::ResolvedFolder(ownDefault))
        return kGuardedReason + guarded;
    return TmpFolderRefusal(tmp, protectedFolders, ownDefault);
}

QStringList TmpProtectedFolders(I_RJAppCenter& center)
{
    QStringList folders = {plat::HomeFolder(),   center.GetInstallPath(), center.GetUserDataPath(),
                           GetMyDocumentsPath(), GetDesktopPath(),        GetFavoritesPath(),
                           GetCookiesPath(),     GetRecentPath()};
    // The system's own special folders too, whatever "bdat.lhc" says; they do
    // not change while the program runs.
    static const QStringList systemFolders = [] {
        // Filled on the first call and kept for later ones.
        QStringList list;
        for (plat::SpecialFolder special :
             {plat::SpecialFolder::Personal, plat::SpecialFolder::Desktop, plat::SpecialFolder::Favorites,
              plat::SpecialFolder::Cookies, plat::SpecialFolder::Recent})
            list.append(GetSpecialFolder(special));
        return list;
    }();
    // Duplicates and empty entries may remain; GuardedWithin stops at the first match and skips
    // the empty ones.
    return folders + systemFolders;
}

bool MarkTmpFolder(const QString& folder)
{
    const QString marker = folder + QLatin1String(kTmpMarkerName);
    if (IsRegularFile(marker))
        return true;
    // O_NOFOLLOW makes the open fail when the marker's name is a link, so no file is created
    // elsewhere. The folder must already exist and its path end with '/'. The file stays empty, as
    // its presence alone is what counts.
    const int fd = ::open(QFile::encodeName(marker).constData(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool IsMarkedTmpFolder(const QString& folder)
{
    // An empty path would otherwise look for the marker in the current directory.
    return !folder.isEmpty() && IsRegularFile(folder + QLatin1String(kTmpMarkerName));
}

void CleanTmpFolder(const QString& folder)
{
    if (!IsMarkedTmpFolder(folder))
        return;
    for (const char* sub : {"Backup", "Download", "pqt"})
        RemoveTree(folder + QLatin1String(sub));
    // Anchored at both ends: "S12" and "S12.idx" match, "S12.txt" and "MyS1" do not.
    static const QRegularExpression listFile(QStringLiteral("^S[0-9]+(\\.idx)?$"));
    // The names are collected before the first removal, so deleting does not disturb the listing.
    // A real folder named "S5" is not listed and stays.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        if (listFile.match(name).hasMatch())
            RemoveFile(folder + name);
    }
}
