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
        break;
    }
    return {};
}

// "" unless the path names an existing folder that is neither "/" nor the home folder.
QString presentFolder(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return {};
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
        if (eq <= 0)
            continue;
        const QString key = QString::fromUtf8(line.left(eq).trimmed()).toLower();
        values.insert(key, QString::fromUtf8(line.mid(eq + 1).trimmed()));
    }
    return values;
}

QString SpecialFolderPath(SpecialFolder folder)
{
    QFile ini(PlatformRoot() + QStringLiteral("folders.ini"));
    if (ini.open(QIODevice::ReadOnly)) {
        const QHash<QString, QString> values = ParseFoldersIni(ini.read(1 << 20));
        const auto it = values.constFind(iniKey(folder));
        if (it != values.constEnd())
            return presentFolder(it.value());
    }
    return presentFolder(defaultPath(folder));
}

} // namespace plat
