/*
 * Walks the registry two levels below the Outlook profiles key, profile by profile and account by
 * account, and gathers the names of the IMAP accounts. The values of an account key are first read
 * into a list, so that ImapAccountOfKey can decide on plain data without the registry.
 */
#include "outlook/ImapAccounts.h"

namespace outlook {

namespace {

const QString kHive = QStringLiteral("HKEY_CURRENT_USER");
const QString kProfiles = QStringLiteral(
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles\\Outlook");

QStringList subKeys(plat::RegistryStore& registry, const QString& key)
{
    QStringList names;
    registry.SubKeys(kHive, key, &names);
    return names;
}

RegistryValues valuesOf(plat::RegistryStore& registry, const QString& key)
{
    QStringList names;
    registry.ValueNames(kHive, key, &names);
    RegistryValues values;
    for (const QString& name : names) {
        // A value that cannot be read is left out; the others of the key still count.
        if (const std::optional<plat::RegistryValue> value = registry.ReadValue(kHive, key, name))
            values.emplace_back(name, *value);
    }
    return values;
}

} // namespace

std::vector<std::string> GetImapAccountNames(plat::RegistryStore& registry)
{
    std::vector<std::string> names;
    for (const QString& profile : subKeys(registry, kProfiles)) {
        const QString profileKey = kProfiles + QLatin1Char('\\') + profile;
        for (const QString& account : subKeys(registry, profileKey)) {
            const std::string name = ImapAccountOfKey(
                valuesOf(registry, profileKey + QLatin1Char('\\') + account));
            if (!name.empty())
                names.push_back(name);
        }
    }
    return names;
}

std::string ImapAccountOfKey(const RegistryValues& values)
{
    std::string name;
    // The two values may come in either order, so the name is held until the whole list has been
    // seen.
    bool imap = false;
    for (const auto& [valueName, value] : values) {
        if (valueName.contains(QLatin1String("Account Name")))
            name = DecodeAccountName(value.data);
        if (valueName.contains(QLatin1String("IMAP Server")))
            imap = true;
    }
    return imap ? name : std::string();
}

std::string DecodeAccountName(const QByteArray& data)
{
    QString text;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        // Low byte first: the bytes 41 00 give 0x0041, 'A'. Without uchar, a byte from 0x80 up
        // could be sign-extended and spoil the high half.
        const char16_t unit = char16_t(uchar(data[i]) | uchar(data[i + 1]) << 8);
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    return text.toStdString();
}

} // namespace outlook
