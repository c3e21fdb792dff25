// Parses arbitrary bytes as a mounts text; every mount point must come out
// absolute, ending with '/', once, and DriveRootOf must stay inside the drives.
#include "platform/MountTable.h"

#include <QSet>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<plat::Mount> mounts = plat::MountTable::Parse(text, {});
    QSet<QString> seen;
    for (const plat::Mount& m : mounts) {
        if (!m.root.startsWith(QLatin1Char('/')) || !m.root.endsWith(QLatin1Char('/')) || seen.contains(m.root))
            std::abort();
        seen.insert(m.root);
    }
    plat::MountTable::SetMountsText(text);
    for (const plat::Mount& m : mounts) {
        const QString root = plat::DriveRootOf(m.root + QStringLiteral("x"));
        if (!root.isEmpty() && !seen.contains(root))
            std::abort();
    }
    return 0;
}
