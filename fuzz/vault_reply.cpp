// The vault's short replies: the error line and the login, size, space and
// link readers, on arbitrary text.
#include "net/Vault.h"
#include "net/VaultReply.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString reply = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int result = C_RJVault::IsResultError(reply);
    if (result < 0 || result > 40)
        __builtin_trap();
    bool accepted = false;
    if (ReadVaultLogin(reply, accepted) == 0 && !reply.isEmpty() && accepted != (reply.at(0) == QLatin1Char('1')))
        __builtin_trap();
    (void)ReadVaultSize(reply);
    qint64 used = 0, maximum = 0;
    (void)ReadVaultSpace(reply, used, maximum);
    QString link, key;
    if (ReadVaultLink(reply, link, key) && !link.endsWith(key))
        __builtin_trap();
    return 0;
}
