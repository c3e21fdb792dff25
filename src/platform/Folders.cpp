/*
 * Works out per-user folders from environment variables, read anew on each call, and cleans or
 * encodes path text. The configuration and data paths fall back to places under HomeFolder and are
 * only computed, while RuntimeFolder also creates its folder and returns it only after
 * IsPrivateFolder has accepted it. The one shared value is the fallback base, which a mutex
 * guards.
 */
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

QMutex g_fallbackMutex;
QString g_fallbackBase = QStringLiteral("/tmp/");

QString asFolder(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// An XDG variable counts only when it holds an absolute path.
QString absoluteEnv(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    return value.startsWith(QLatin1Char('/')) ? value : QString();
}

QString privateFolder(const QString& folder)
{
    // An existing entry is let through because the check below judges it: a link, another owner or
    // another mode gives "". Only the last level is made, so a missing parent gives "" too.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolder(folder) ? folder : QString();
}

} // namespace

QString HomeFolder()
{
    QString home = QDir::cleanPath(qEnvironmentVariable("HOME"));
    if (home == QLatin1String("."))
        home.clear();
    return home;
}

QString ConfigHome()
{
    const QString config = absoluteEnv("XDG_CONFIG_HOME");
    return asFolder(config.isEmpty() ? HomeFolder() + QStringLiteral("/.config") : config);
}

QString PlatformRoot()
{
    const QString root = qEnvironmentVariable("SOLVANTA_PLATFORM_ROOT");
    return root.isEmpty() ? ConfigHome() + QStringLiteral("solvanta/") : asFolder(root);
}

QString DataHome()
{
    const QString data = absoluteEnv("XDG_DATA_HOME");
    return asFolder(data.isEmpty() ? HomeFolder() + QStringLiteral("/.local/share") : data);
}

QString RuntimeFolder()
{
    const QString runtime = absoluteEnv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return privateFolder(asFolder(runtime) + QStringLiteral("solvanta/"));
    QString base;
    {
        QMutexLocker lock(&g_fallbackMutex);
        base = g_fallbackBase;
    }
    return privateFolder(asFolder(base) + QStringLiteral("solvanta-%1/").arg(::geteuid()));
}

bool IsPrivateFolder(const QString& path)
{
    QByteArray bytes = QFile::encodeName(path);
    // With a '/' at the end, lstat would follow a link and describe its target. The size test
    // keeps "/" itself.
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    struct stat st;
    if (::lstat(bytes.constData(), &st) != 0)
        return false;
    // The mask takes in the set-id and sticky bits, so 02700 fails just as 0755 does.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

QString ResolvedFolder(const QString& folder)
{
    QString path = QDir::cleanPath(folder);
    // Empty when nothing exists at the path; the cleaned text then stands, with its links
    // unresolved.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty())
        path = canonical;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString EncodeFileNamePart(const QString& name)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (char ch : name.toUtf8()) {
        // A signed char above 127 would give a negative index into hex. For example "é" is the
        // bytes C3 A9 and becomes "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '_' || c == '-') {
            out += QLatin1Char(ch);
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 15]);
        }
    }
    return out;
}

void SetRuntimeFallbackBase(const QString& base)
{
    QMutexLocker lock(&g_fallbackMutex);
    g_fallbackBase = base.isEmpty() ? QStringLiteral("/tmp/") : base;
}

} // namespace plat
