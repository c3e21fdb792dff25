#include "mail/Eudora.h"

#include "base/Log.h"
#include "base/Registry.h"
#include "base/Utils.h"

namespace {

const QString kHive = QStringLiteral("HKEY_CURRENT_USER");

// The text of a registry value, or "" with `found` false when the key or
// the value is missing; the missing key is logged with `missingKeyLog`.
QString ReadEudoraValue(const QString& keyPath, const QString& valueName, const QString& missingKeyLog,
                        bool& found)
{
    found = false;
    Registry registry;
    RegKey key;
    if (!registry.OpenKey(kHive, keyPath, key)) {
        registry.CloseKey(key);
        LogText(1, QStringLiteral("-Error-") + missingKeyLog);
        return QString();
    }
    std::unique_ptr<char[]> data = registry.ReadValue(key, valueName, found);
    registry.CloseKey(key);
    return found ? QString::fromUtf8(data.get()) : QString();
}

// Drops everything up to and including the first `separator`; the text
// stays whole when it holds none.
QString DropThrough(const QString& text, QChar separator)
{
    return text.mid(text.indexOf(separator) + 1);
}

QString KeepBefore(const QString& text, QChar separator)
{
    const int at = text.indexOf(separator);
    return at < 0 ? text : text.left(at);
}

QString AsFolder(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

}  // namespace

QString C_RJEudora::BaseDirFromCommandLine(const QString& commandLine)
{
    const QChar quote(QLatin1Char('"'));
    const QChar blank(QLatin1Char(' '));
    QString text = commandLine;
    if (!text.contains(quote)) {
        text = KeepBefore(DropThrough(text, blank), blank);
    } else {
        // program, then the data folder as the second quoted part
        for (int i = 0; i < 3; ++i)
            text = DropThrough(text, quote);
        text = KeepBefore(text, quote);
    }
    // an empty part names no folder (never "/")
    return text.isEmpty() ? QString() : AsFolder(text);
}

QString C_RJEudora::GetBaseDir()
{
    bool found = false;
    const QString commandLine = ReadEudoraValue(
        QStringLiteral("Software\\Qualcomm\\Eudora\\CommandLine"), QStringLiteral("Current"),
        QStringLiteral("Impossible de trouver le dossier de base de stockage Eudora"), found);
    if (!found)
        return QString();
    const QString folder = BaseDirFromCommandLine(commandLine);
    return DirExists(folder) ? folder : QString();
}

QString C_RJEudora::GetAttachDir()
{
    bool found = false;
    const QString path = ReadEudoraValue(
        QStringLiteral("Software\\Qualcomm\\Eudora\\LaunchManager"), QStringLiteral("Path#1"),
        QStringLiteral("C_RJEudora::GetAttachDir() -> Impossible de trouver le dossier de stockage des pieces jointes"),
        found);
    if (!found || path.isEmpty())
        return QString();
    const QString folder = AsFolder(path);
    return DirExists(folder) ? folder : QString();
}
