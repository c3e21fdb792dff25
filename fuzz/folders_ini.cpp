// Parses arbitrary bytes as folders.ini and as the two system files read by
// hand (os-release, meminfo).
#include "platform/SpecialFolders.h"
#include "platform/SystemFacts.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const QHash<QString, QString> values = plat::ParseFoldersIni(text);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (it.key().isEmpty() || it.key() != it.key().toLower())
            std::abort();
    plat::ParseOsReleasePrettyName(text);
    const plat::MemoryFacts memory = plat::ParseMeminfo(text);
    if (memory.totalKb < -1 || memory.availableKb < -1)
        std::abort();
    return 0;
}
