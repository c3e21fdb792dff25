// The profile lookup, the folder list "tfl" and the resolution of folder paths
// to mailbox files.
#include "mail/Thunderbird.h"

#include "base/Log.h"
#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "data/StringFile.h"
#include "mail/ThunderbirdFolderList.h"
#include "mail/ThunderbirdNames.h"
#include "mail/ThunderbirdProfile.h"
#include "platform/Clock.h"
#include "platform/SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QRecursiveMutex>

#include <cstdio>
#include <optional>

#include <sys/stat.h>

namespace {

// Serialises the builds and reads of the folder list: the GUI thread and an
// action's thread both use it.
QRecursiveMutex g_folderListMutex;
std::optional<qint64> g_lastBuildMs;   // monotonic time of this process's last build

// What the folder list was built from: the profile's path and the size and
// time of profiles.ini and prefs.js. A list is reused only while they stay.
struct S_ListSource {
    QString profile;
    qint64 iniSize = -1, iniNs = -1, prefsSize = -1, prefsNs = -1;
    bool operator==(const S_ListSource& o) const
    {
        return profile == o.profile && iniSize == o.iniSize && iniNs == o.iniNs && prefsSize == o.prefsSize
               && prefsNs == o.prefsNs;
    }
};
S_ListSource g_lastSource;
QString g_lastListPath; // the file the last build wrote: only that one is reused

constexpr qint64 kListReuseMs = 60 * 1000;

bool readFile(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

bool replaceFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool readAccounts(const QString& prefs, QList<S_RJThunderbirdAccount>& accounts)
{
    QByteArray text;
    if (!readFile(prefs, text)) {
        LogText(1, QStringLiteral("-Error-Can't open Thunderbird prefs.js"));
        return false;
    }
    accounts = ReadPrefsAccounts(text, prefs.left(prefs.lastIndexOf(QLatin1Char('/')) + 1));
    return true;
}

void statFile(const QString& path, qint64& size, qint64& ns)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        size = ns = -1;
        return;
    }
    size = qint64(st.st_size);
    ns = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

S_ListSource listSource(const QString& profile)
{
    S_ListSource source;
    source.profile = profile;
    statFile(plat::ThunderbirdFolder() + QStringLiteral("profiles.ini"), source.iniSize, source.iniNs);
    if (!profile.isEmpty())
        statFile(profile + QStringLiteral("prefs.js"), source.prefsSize, source.prefsNs);
    return source;
}

QString folderListPath()
{
    return GetTmpPath() + QStringLiteral("tfl");
}

// A folder name that may be made inside its parent's ".sbd" folder.
bool isCreatableName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

QString C_RJThunderbird::ProfileFolder()
{
    const QString base = plat::ThunderbirdFolder();
    QByteArray ini;
    QString path;
    bool relative = false;
    if (base.isEmpty() || !readFile(base + QStringLiteral("profiles.ini"), ini) || !ReadProfileIni(ini, path, relative))
        return QString();
    const QString folder = relative ? base + path : path;
    // Never a folder relative to the working folder.
    if (!folder.startsWith(QLatin1Char('/')))
        return QString();
    QString clean = QDir::cleanPath(folder);
    EnsureTrailingSlash(clean);
    return clean;
}

QString C_RJThunderbird::GetPrefsFile()
{
    const QString profile = ProfileFolder();
    const QString prefs = profile + QStringLiteral("prefs.js");
    return !profile.isEmpty() && FileExists(prefs) ? prefs : QString();
}

QString C_RJThunderbird::GetAddressBookFile()
{
    const QString profile = ProfileFolder();
    return profile.isEmpty() ? QString() : profile + QStringLiteral("abook.mab");
}

bool C_RJThunderbird::GetFolderList(const QString& listPath)
{
    bool reused = false;
    return GetFolderList(listPath, reused);
}

bool C_RJThunderbird::GetFolderList(const QString& listPath, bool& reused)
{
    QMutexLocker lock(&g_folderListMutex);
    reused = g_lastBuildMs && plat::MonotonicMs() - *g_lastBuildMs < kListReuseMs && FileExists(listPath)
             && FileExists(listPath + QStringLiteral(".idx")) && listPath == g_lastListPath
             && g_lastSource == listSource(ProfileFolder());
    return reused || BuildFolderList(listPath);
}

bool C_RJThunderbird::BuildFolderList(const QString& listPath)
{
    // Taken before the files are read: a change made meanwhile is seen next time.
    const S_ListSource source = listSource(ProfileFolder());
    const QString prefs = GetPrefsFile();
    QList<S_RJThunderbirdAccount> accounts;
    if (prefs.isEmpty() || !readAccounts(prefs, accounts))
        return false;
    // Built under another name and renamed into place, so that a reader never
    // meets half a list.
    const QString building = listPath + QStringLiteral(".new");
    {
        StringFile list(building, true, false);
        qint64 counter = 1;
        for (const S_RJThunderbirdAccount& account : accounts) {
            // No folder path can name it.
            if (!ListCarriesName(account.name)) {
                LogText(2,
                        QStringLiteral("C_RJThunderbird::GetFolderList() > Compte sans nom utilisable ignore : ")
                            + account.key);
                continue;
            }
            list.Add(JoinListFields({QString::number(counter), account.name, QStringLiteral("0"), account.directory}));
            // An account without its directory has no folders to walk (never
            // the working folder's).
            if (account.directory.startsWith(QLatin1Char('/')))
                ListFolderTree(account.directory, counter, list);
            ++counter;
        }
    }
    if (!replaceFile(building + QStringLiteral(".idx"), listPath + QStringLiteral(".idx"))
        || !replaceFile(building, listPath)) {
        LogText(1, QStringLiteral("-Error-C_RJThunderbird::GetFolderList() > Impossible d'ecrire ") + listPath);
        return false;
    }
    g_lastBuildMs = plat::MonotonicMs();
    g_lastSource = source;
    g_lastListPath = listPath;
    return true;
}

void C_RJThunderbird::ListFolderTree(const QString& directory, qint64& counter, StringFile& list)
{
    const qint64 parent = counter;
    const QDir dir(directory);
    // Every mailbox gets its ".sbd" folder, also when it has no sub-folders.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
        if (!IsMailFolderFile(name))
            continue;
        if (!ListCarriesName(name)) {
            // Left out with all below it: no line of the list or the selection
            // could name it without naming another folder.
            LogText(1, QStringLiteral("-Error-C_RJThunderbird::GetFolderList() > Dossier non pris en charge : ")
                           + QString(directory + name)
                                 .replace(QLatin1Char('\n'), QLatin1Char('?'))
                                 .replace(QLatin1Char('\r'), QLatin1Char('?')));
            continue;
        }
        if (!QFileInfo::exists(directory + name + QStringLiteral(".sbd")))
            MkPath(directory + name + QStringLiteral(".sbd"));
    }
    const QStringList subFolders = dir.entryList({QStringLiteral("*.sbd")},
                                                 QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden,
                                                 QDir::Unsorted);
    for (const QString& sbd : subFolders) {
        const QString name = sbd.chopped(4);
        if (!IsMailFolderFile(name) || !ListCarriesName(name) || !FileExists(directory + name))
            continue;   // a ".sbd" without its mailbox: skipped with all below it
        ++counter;
        list.Add(JoinListFields({QString::number(counter), name, QString::number(parent), directory + name}));
        ListFolderTree(directory + sbd + QLatin1Char('/'), counter, list);
    }
}

QString C_RJThunderbird::GetMboxFile(QString& folderPath, bool create)
{
    folderPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folderPath.endsWith(QLatin1Char('/')))
        folderPath += QLatin1Char('/');

    QMutexLocker lock(&g_folderListMutex);
    const QString listPath = folderListPath();
    QString mailbox;
    bool reused = false;
    if (GetFolderList(listPath, reused)) {
        StringFile list(listPath, false, false);
        FindInFolderList(list, folderPath, mailbox);
    }
    // A list kept from an earlier build may predate the folder, or its new
    // name: it is built again before the folder counts as missing. (A folder
    // to create is looked for on the disk itself.)
    if (!FileExists(mailbox) && !create && reused && BuildFolderList(listPath)) {
        StringFile list(listPath, false, false);
        FindInFolderList(list, folderPath, mailbox);
    }
    if (FileExists(mailbox))
        return mailbox;
    return create ? CreateFolders(folderPath) : QString();
}

QString C_RJThunderbird::CreateFolders(const QString& folderPath)
{
    const QString prefs = GetPrefsFile();
    if (prefs.isEmpty()) {
        LogText(1, QStringLiteral("-Error-Impossible de creer un dossier Thunderbird, Thunderbird ne semble pas etre "
                                  "installe"));
        return QString();
    }
    const QStringList parts = folderPath.split(QLatin1Char('/'));   // the last part is the empty one after the final '/'
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        if (!isCreatableName(parts[i]))
            return QString();
    }
    QList<S_RJThunderbirdAccount> accounts;
    if (!readAccounts(prefs, accounts))
        return QString();
    // The account that the first part names, POP3 first (the first of that
    // name), then the local folders (the last local account); a first part
    // that names no account is a folder of the local folders.
    const S_RJThunderbirdAccount* local = nullptr;
    const S_RJThunderbirdAccount* named = nullptr;
    for (const S_RJThunderbirdAccount& account : accounts) {
        if (account.local)
            local = &account;
        else if (!named && account.name == parts[0])
            named = &account;
    }
    if (!named && local && local->name == parts[0])
        named = local;
    QString current = named ? named->directory : local ? local->directory : QString();
    const qsizetype first = named ? 1 : 0;
    // Never folders relative to the working folder.
    if (!current.startsWith(QLatin1Char('/')))
        return QString();
    QString last;
    for (qsizetype i = first; i + 1 < parts.size(); ++i) {
        if (!QFileInfo::exists(current + parts[i] + QStringLiteral(".sbd")))
            MkPath(current + parts[i] + QStringLiteral(".sbd"));
        if (!QFileInfo::exists(current + parts[i]))
            QFile(current + parts[i]).open(QIODevice::WriteOnly);
        last = current + parts[i];
        current += parts[i] + QStringLiteral(".sbd/");
    }
    return FileExists(last) ? last : QString();
}
