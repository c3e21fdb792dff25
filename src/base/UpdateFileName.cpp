/*
 * Decides which update file names are acceptable. IsUpdateFileName removes one leading installer
 * folder and applies the bare-name rule to the rest, so "Installer/a/b" is refused.
 */
#include "base/UpdateFileName.h"

#include <algorithm>

namespace {

const QLatin1String kInstallerFolder("Installer/");

} // namespace

bool IsUpdateBareName(QStringView name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1String(".."))
           && std::none_of(name.begin(), name.end(), [](QChar c) {
                  return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
                         || c.category() == QChar::Other_Control;
              });
}

bool IsUpdateFileName(const QString& name)
{
    // "installer/a.dll" loses its first 10 characters and "a.dll" is tested; "Installer/" alone
    // leaves an empty name, which fails.
    return IsUpdateBareName(IsInstallerFileName(name) ? QStringView(name).mid(kInstallerFolder.size())
                                                      : QStringView(name));
}

bool IsInstallerFileName(const QString& name)
{
    return name.startsWith(kInstallerFolder, Qt::CaseInsensitive);
}

QString UpdateBareName(const QString& name)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole name.
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

bool IsSetupFileName(const QString& name)
{
    return name.startsWith(QLatin1String("setup")) && name.endsWith(QLatin1String(".exe"));
}
