// Parses arbitrary bytes as a registry hive file; a hive that parses must
// write out a text that parses to the same hive.
#include "platform/RegistryHive.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<plat::RegistryHive> hive = plat::RegistryHive::Parse(text);
    if (!hive)
        return 0;
    const QByteArray written = hive->Serialize();
    const std::optional<plat::RegistryHive> again = plat::RegistryHive::Parse(written);
    if (!again || again->Serialize() != written)
        std::abort();
    hive->SubKeys(QString());
    return 0;
}
