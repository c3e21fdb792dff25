// The values of one account key, of any names, types and bytes, through the
// pairing of the IMAP account names and their UTF-16LE decoding. Each value
// is a record: a byte giving the name's length and the name (UTF-8), a byte
// and the type, two bytes (little-endian) and the data. A name comes out as
// UTF-8 without NUL, and only from a key with an "IMAP Server" value.
#include "outlook/ImapAccounts.h"
#include "tarlib/TarNames.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The next `n` bytes, or false at the input's end.
bool take(const std::uint8_t*& at, const std::uint8_t* end, std::size_t n, QByteArray& out)
{
    if (std::size_t(end - at) < n)
        return false;
    out = QByteArray(reinterpret_cast<const char*>(at), qsizetype(n));
    at += n;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    outlook::RegistryValues values;
    bool imap = false;
    const std::uint8_t* at = data;
    const std::uint8_t* end = data + size;
    QByteArray length, name, type, bytes;
    while (take(at, end, 1, length) && take(at, end, std::uint8_t(length[0]), name) && take(at, end, 1, length)
           && take(at, end, std::uint8_t(length[0]), type) && take(at, end, 2, length)
           && take(at, end, std::uint8_t(length[0]) | std::uint8_t(length[1]) << 8, bytes)) {
        values.emplace_back(QString::fromUtf8(name), plat::RegistryValue{QString::fromLatin1(type), bytes});
        imap = imap || values.back().first.contains(QLatin1String("IMAP Server"));
        const std::string decoded = outlook::DecodeAccountName(bytes);
        if (!IsValidUtf8(decoded) || decoded.find('\0') != std::string::npos)
            std::abort();
    }
    const std::string account = outlook::ImapAccountOfKey(values);
    if (!IsValidUtf8(account) || account.find('\0') != std::string::npos || (!imap && !account.empty()))
        std::abort();
    return 0;
}
