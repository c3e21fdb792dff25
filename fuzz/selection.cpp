// Selection file bytes through the file scanner's reader, with an empty mount
// table so that no folder is kept and nothing is walked.
#include "data/FileScanner.h"
#include "platform/MountTable.h"

#include "FuzzFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Own folders for the scanner's lists and the special folders' settings.
    const QString folder = QFile::decodeName(FuzzFolder().c_str());
    for (const char* name :
         {"SOLVANTA_HOME", "SOLVANTA_PLATFORM_ROOT", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        qputenv(name, QFile::encodeName(folder + '/' + name));
    if (!QDir().mkpath(folder + "/SOLVANTA_HOME/Tmp"))
        std::abort();
    plat::MountTable::SetMountsText(QByteArray());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string path = FuzzFolder() + "/dossiers.txt";
    WriteFuzzFile(path, bytes, size);
    const QString selection = QFile::decodeName(path.c_str());
    C_RJFileScanner scanner;
    scanner.Init(selection, selection, QStringLiteral("2,4"), true, nullptr);
    return 0;
}
