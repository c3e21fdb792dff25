/*
 * Splits the installer's instruction line into its fields and accepts it only if every check
 * passes, so a caller gets a complete configuration or none.
 */
#include "InstallerConfig.h"

#include <QStringList>

#include <algorithm>

bool IsBareFileName(QStringView name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && std::none_of(name.begin(), name.end(), [](QChar c) {
               return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
           });
}

std::optional<S_InstallerConfig> ParseInstallerConfig(const QByteArray& bytes)
{
    const QStringList fields = QString::fromLatin1(bytes).split(QLatin1Char('|'));
    // The count is tested first, which makes the indexing valid; a '|' inside a name adds a field
    // and is refused.
    if (fields.size() != 6 || fields[0] != QLatin1String("v1") || fields[1] != QLatin1String("service"))
        return std::nullopt;
    S_InstallerConfig config{fields[2], fields[3], fields[4], fields[5]};
    const bool exeOk = config.exe == QLatin1String(" ") || IsBareFileName(config.exe);
    // Tested on the whole input because the application and GUI names get no character check of
    // their own.
    const bool oneLine = !bytes.contains('\n') && !bytes.contains('\r');
    if (config.appName.isEmpty() || !IsBareFileName(config.serviceExe) || !exeOk || !oneLine)
        return std::nullopt;
    return config;
}
