// Arbitrary bytes as the installer's instruction file. Whatever is accepted
// names a program directly inside the program folder.
#include "InstallerConfig.h"

#include <QDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto config = ParseInstallerConfig(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    if (!config)
        return 0;
    const QString program = QDir::cleanPath(QStringLiteral("/p/") + config->ProgramToStart());
    if (!program.startsWith(QLatin1String("/p/")) || program.mid(3).contains(QLatin1Char('/'))
        || config->appName.isEmpty())
        __builtin_trap();
    return 0;
}
