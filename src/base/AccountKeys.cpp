/*
 * Tells whether the settings hold the account and its cipher keys, and recovers these from the
 * entries of a damaged store. Salvage collects and counts the entries, then tests their values. It
 * writes to the store only after the last test has passed, so a refusal changes nothing.
 */
#include "base/AccountKeys.h"

#include "base/ConfigFile.h"
#include "base/Utils.h"

#include <QHash>

namespace {

const char* const kAccountKeys[] = {"serial", "login", "clef1", "clef2"};

bool IsAccountName(const QString& value)
{
    return !value.isEmpty() && IsPlainName(value);
}

// A damaged block of the cipher deciphers to random bytes, which seldom decode
// as text without a control character.
bool IsCleanText(const QString& value)
{
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        // Besides control characters this refuses U+FFFD, which decoding puts in place of bad
        // bytes, and surrogates, so a key with a character beyond U+FFFF fails too.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0xFFFD || c.isSurrogate())
            return false;
    }
    return !value.isEmpty();
}

} // namespace

bool C_RJAccountKeys::Present(const C_RJConfigFile& store)
{
    return !store.Get(QStringLiteral("serial")).isEmpty() && CipherKeysPresent(store);
}

bool C_RJAccountKeys::CipherKeysPresent(const C_RJConfigFile& store)
{
    return !store.Get(QStringLiteral("clef1")).isEmpty() && !store.Get(QStringLiteral("clef2")).isEmpty();
}

bool C_RJAccountKeys::Salvage(C_RJConfigFile& store, const std::vector<std::pair<QString, QString>>& unchecked)
{
    QHash<QString, QString> found;
    QHash<QString, int> seen;
    for (const auto& [key, value] : unchecked) {
        for (const char* name : kAccountKeys) {
            if (key == QLatin1String(name)) {
                found.insert(key, value);
                ++seen[key];
            }
        }
    }
    // The login copies the serial at each start: until then it is empty or
    // missing.
    for (const char* name : kAccountKeys) {
        // A name seen twice is refused, as nothing tells which value is right.
        const int times = seen.value(QLatin1String(name));
        if (times > 1 || (times == 0 && qstrcmp(name, "login") != 0))
            return false;
    }
    const QString serial = found.value(QStringLiteral("serial"));
    const QString login = found.value(QStringLiteral("login"));
    if (!IsAccountName(serial) || (login != serial && !login.isEmpty())
        || !IsCleanText(found.value(QStringLiteral("clef1")))
        || !IsCleanText(found.value(QStringLiteral("clef2"))))
        return false;
    for (const char* name : kAccountKeys)
        store.Set(QLatin1String(name), found.value(QLatin1String(name)));
    // Overwrites the login the loop has just copied, which may be empty.
    store.Set(QStringLiteral("login"), serial);
    return true;
}
