// What the HTTP client reads of a server's answer: the cookie list of a login
// and the reply text that the log masks.
#include "base/Log.h"
#include "net/NetCookies.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray session = SessionFromCookieList(bytes.split('\n'));
    if (session.contains('\t') || session.endsWith('\n'))
        __builtin_trap();
    (void)MaskSecretReply(QString::fromLatin1(bytes));
    return 0;
}
