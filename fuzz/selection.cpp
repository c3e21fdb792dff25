// Selection file bytes through the file scanner's reader, with an empty mount
// table so that no folder is kept and nothing is walked.
#include "data/FileScanner.h"
#include "platform/MountTable.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static QTemporaryDir dir;
    static const bool ready = [] {
        if (!dir.isValid())
            return false;
        // Own folders for the scanner's lists and the special folders' settings.
        for (const char* name : {"SOLVANTA_HOME", "SOLVANTA_PLATFORM_ROOT", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            qputenv(name, QFile::encodeName(dir.path() + '/' + name));
        QDir().mkpath(dir.path() + "/SOLVANTA_HOME/Tmp");
        plat::MountTable::SetMountsText(QByteArray());
        return true;
    }();
    if (!ready)
        return 0;
    const QString path = dir.path() + QStringLiteral("/dossiers.txt");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(bytes), qint64(size));
    }
    C_RJFileScanner scanner;
    scanner.Init(path, path, QStringLiteral("2,4"), true, nullptr);
    return 0;
}
