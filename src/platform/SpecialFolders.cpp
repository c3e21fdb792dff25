/*
 * Finds the user's folders, preferring folders.ini under the platform root to built-in defaults.
 * The file is opened and parsed again at each lookup, so an edit takes effect at the next call.
 * Special folders then pass through presentFolder, which drops the ones that do not exist or are
 * too broad; the Thunderbird path is only checked for being absolute and normalised.
 */
#include "platform/SpecialFolders.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>

namespace plat {
namespace {

QString iniKey(SpecialFolder folder)
{
    switch (folder) {
    case SpecialFolder::Personal: return QStringLiteral("personal");
    case SpecialFolder::Desktop: return QStringLiteral("desktop");
    case SpecialFolder::Favorites: return QStringLiteral("favorites");
    case SpecialFolder::Cookies: return QStringLiteral("cookies");
    case SpecialFolder::Recent: return QStringLiteral("recent");
    case SpecialFolder::LocalAppData: return QStringLiteral("local_appdata");
    case SpecialFolder::Windows: return QStringLiteral("windows");
    }
    // Reached only by a value outside the enumeration; the empty key then finds no entry.
    return {};
}

QString defaultPath(SpecialFolder folder)
{
    switch (folder) {
    case SpecialFolder::Personal:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case SpecialFolder::Desktop:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case SpecialFolder::LocalAppData:
        return DataHome();
    case SpecialFolder::Windows:
        return QStringLiteral("/usr");
    case SpecialFolder::Favorites:
    case SpecialFolder::Cookies:
    case SpecialFolder::Recent:
        // These have no default, so without an entry they come out as absent.
        break;
    }
    return {};
}

// "" unless the path names an existing folder that is neither "/" nor the home folder.
QString presentFolder(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    // Cleaning comes before the comparisons, so that "/home/u/" or "/home/u/x/.." is still
    // recognised as the home folder "/home/u".
    const QString clean = QDir::cleanPath(path);
    if (clean == QLatin1String("/") || clean == HomeFolder() || !QFileInfo(clean).isDir())
        return {};
    return clean;
}

} // namespace

QHash<QString, QString> ParseFoldersIni(const QByteArray& text)
{
    QHash<QString, QString> values;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';') || line.startsWith('['))
            continue;
        const qsizetype eq = line.indexOf('=');
        // Drops a line without '=' (-1) and one with nothing before it (0).
        if (eq <= 0)
            continue;
        const QString key = QString::fromUtf8(line.left(eq).trimmed()).toLower();
        // Only the first '=' separates, so "desktop=/a=b" gives the value "/a=b".
        values.insert(key, QString::fromUtf8(line.mid(eq + 1).trimmed()));
    }
    return values;
}

namespace {

// The folders.ini entry of the key; false when the file or the key is missing.
bool foldersIniValue(const QString& key, QString& value)
{
    QFile ini(PlatformRoot() + QStringLiteral("folders.ini"));
    if (!ini.open(QIODevice::ReadOnly))
        return false;
    // Reads at most 1 MiB; anything beyond that is ignored.
    const QHash<QString, QString> values = ParseFoldersIni(ini.read(1 << 20));
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        return false;
    value = it.value();
    return true;
}

} // namespace

QString SpecialFolderPath(SpecialFolder folder)
{
    QString path;
    // An entry decides even when it is empty or names a missing folder: "desktop=" makes the
    // desktop absent and does not bring back the default.
    if (foldersIniValue(iniKey(folder), path))
        return presentFolder(path);
    return presentFolder(defaultPath(folder));
}

QString ThunderbirdFolder()
{
    QString path;
    if (!foldersIniValue(QStringLiteral("thunderbird"), path)) {
        const QString home = HomeFolder();
        path = home.isEmpty() ? QString() : home + QStringLiteral("/.thunderbird");
    }
    // Never a folder relative to the working folder.
    if (!path.startsWith(QLatin1Char('/')))
        return QString();
    path = QDir::cleanPath(path);
    // Cleaning removes a trailing '/', except from the root itself, so it is put back only where
    // it is missing: "/a//b/" becomes "/a/b" and then "/a/b/".
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace plat
