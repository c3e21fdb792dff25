// Arbitrary bytes as a command-script reply (Latin-1, as the client reads it),
// applied to an in-memory store; certificates are dropped.
#include "base/ConfigFile.h"
#include "net/ServiceReply.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    C_RJConfigFile store;
    for (const char* key : {"serial", "tmp_path", "proxyhost", "message1", "clef1"})
        store.Set(QLatin1String(key), QStringLiteral("v"));
    for (const char* key : {"usedsize", "maxsize", "cron_config"})
        store.Set(QLatin1String(key), QStringLiteral("7"));
    DroppingWriter writer;
    const QString reply = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const S_RJServiceReplyOutcome outcome = ApplyServiceReply(
        reply, {store, writer, QStringLiteral("$00000000"), QStringLiteral("FUZZ")});
    // Local-only settings never change, and whatever was stored can still be saved.
    if (store.Get(QStringLiteral("tmp_path")) != QLatin1String("v") ||
        store.Get(QStringLiteral("proxyhost")) != QLatin1String("v") || store.Get(QStringLiteral("usedsize")).isEmpty())
        __builtin_trap();
    // Numbers stay numbers, the account's identifier never names a path, and
    // a text that is no reply changes nothing at all.
    const QString serial = store.Get(QStringLiteral("serial"));
    if (!IsEmptyOrNumber(store.Get(QStringLiteral("maxsize")))
        || !IsEmptyOrNumber(store.Get(QStringLiteral("usedsize"))) || serial.contains(QLatin1Char('/'))
        || serial.contains(QLatin1String("..")))
        __builtin_trap();
    if (!outcome.isReply
        && (outcome.result || serial != QLatin1String("v")
            || store.Get(QStringLiteral("maxsize")) != QLatin1String("7")
            || store.Contains(QStringLiteral("last-seen"))))
        __builtin_trap();
    return 0;
}
