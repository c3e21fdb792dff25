/*
 * Builds a registry hive from the system's MIME database on first use and hands out the same
 * constant object afterwards.
 */
#include "platform/MimeClasses.h"

#include <QMimeDatabase>

namespace plat {
namespace {

RegistryHive buildHive()
{
    RegistryHive hive;
    const QString type = QStringLiteral("REG_SZ");
    for (const QMimeType& mime : QMimeDatabase().allMimeTypes()) {
        const QString name = mime.name();
        if (name.contains(QLatin1Char('\\')))
            continue;
        hive.CreateKey(name);
        hive.SetValue(name, QString(), {type, mime.comment().toUtf8()});
        for (const QString& suffix : mime.suffixes()) {
            const QString key = QLatin1Char('.') + suffix;
            // A false result from CreateKey skips the suffix, so a value set by an earlier type is
            // not overwritten.
            if (suffix.contains(QLatin1Char('\\')) || !hive.CreateKey(key))
                continue;
            hive.SetValue(key, QString(), {type, name.toUtf8()});
        }
    }
    return hive;
}

} // namespace

const RegistryHive& MimeClassesHive()
{
    // Initialisation of a local static is thread-safe, so callers racing here still build one
    // hive.
    static const RegistryHive hive = buildHive();
    return hive;
}

} // namespace plat
