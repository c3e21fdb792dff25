// Arbitrary bytes as a command-script reply (Latin-1, as the client reads it),
// applied to an in-memory store that holds every core setting; certificates
// are dropped.
#include "base/ConfigFile.h"
#include "base/CoreDefaults.h"
#include "base/Utils.h"
#include "net/ServiceReply.h"
#include "net/ServiceValues.h"

#include <QStringList>

#include <cstdint>

namespace {

class DroppingWriter : public I_RJCertificateWriter {
public:
    bool WriteCertificate(const QString& fileName, const QString& text) override
    {
        // Only the two certificate names ever reach the writer.
        if (fileName != QLatin1String("user_pub.pem") && fileName != QLatin1String("user_priv.pem"))
            __builtin_trap();
        return !text.isNull();
    }
};

bool IsEmptyOrNumber(const QString& value)
{
    bool ok = false;
    value.toLongLong(&ok);
    return value.isEmpty() || ok;
}

// The settings of the defaults, then those set at start or by the backup.
QStringList Keys()
{
    QStringList keys;
    for (std::size_t i = 0; i < kCoreDefaultCount; ++i)
        keys << QLatin1String(kCoreDefaults[i].key);
    return keys << QStringLiteral("login") << QStringLiteral("url_update") << QStringLiteral("backup_threads");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QStringList keys = Keys();
    C_RJConfigFile store;
    for (std::size_t i = 0; i < kCoreDefaultCount; ++i)
        store.Set(QLatin1String(kCoreDefaults[i].key),
                  QString::fromUtf8(kCoreDefaults[i].value ? kCoreDefaults[i].value : "/tmp/Tmp/"));
    store.Set(QStringLiteral("serial"), QStringLiteral("v"));
    store.Set(QStringLiteral("login"), QStringLiteral("v"));
    // The addresses a reply may set, as a configured program holds them.
    for (const QString& key : keys) {
        if (key.startsWith(QLatin1String("url_")))
            store.Set(key, QStringLiteral("https://127.0.0.1/") + key);
    }
    store.Set(QStringLiteral("backup_threads"), QStringLiteral("2"));
    for (const char* key : {"usedsize", "maxsize", "cron_config"})
        store.Set(QLatin1String(key), QStringLiteral("7"));
    DroppingWriter writer;
    const QString reply = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const S_RJServiceReplyOutcome outcome = ApplyServiceReply(
        reply, {store, writer, QStringLiteral("$00000000"), QStringLiteral("FUZZ")});
    // Local-only settings never change.
    if (store.Get(QStringLiteral("tmp_path")) != QLatin1String("/tmp/Tmp/")
        || store.Get(QStringLiteral("proxyhost")) != QLatin1String("")
        || store.Get(QStringLiteral("usedsize")).isEmpty())
        __builtin_trap();
    // Numbers stay numbers, flags stay flags, the account's identifier never
    // names a path, and a text that is no reply changes nothing at all.
    const QString serial = store.Get(QStringLiteral("serial"));
    if (!IsEmptyOrNumber(store.Get(QStringLiteral("maxsize")))
        || !IsEmptyOrNumber(store.Get(QStringLiteral("usedsize"))) || serial.contains(QLatin1Char('/'))
        || serial.contains(QLatin1String("..")) || !IsInteger(store.Get(QStringLiteral("numversions")))
        || !QStringList({"0", "1", "-1"}).contains(store.Get(QStringLiteral("novault"))))
        __builtin_trap();
    for (const QString& entry : SplitEscaped(store.Get(QStringLiteral("allowed_drive")), QLatin1Char(','))) {
        if (entry.contains(QLatin1Char('/')) || entry.contains(QLatin1String("..")))
            __builtin_trap();
    }
    if (!outcome.isReply
        && (outcome.result || serial != QLatin1String("v")
            || store.Get(QStringLiteral("maxsize")) != QLatin1String("7")
            || store.Contains(QStringLiteral("last-seen"))))
        __builtin_trap();
    // Every stored value is one its readers read, and the store saves whole
    // and reads back the same values.
    QByteArray bytes;
    C_RJConfigFile back;
    if (!store.ToBytes(bytes, true) || !back.LoadFromBytes(bytes, true))
        __builtin_trap();
    for (const QString& key : keys) {
        const QString value = store.Get(key);
        if (back.Get(key) != value)
            __builtin_trap();
        if (IsServiceSettableKey(key) && !IsReadableServiceValue(key, value))
            __builtin_trap();
    }
    return 0;
}
