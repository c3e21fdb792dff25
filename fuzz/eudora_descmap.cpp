// Eudora's folder maps from arbitrary bytes: the first line is a folder path
// of display names, the rest the map of the data folder and of its one
// sub-folder "Sub.fol". The maps are read, the tree listed and searched for
// the path among the folders no path can name, and the path and every display
// name resolved without creating anything.
#include "mail/Eudora.h"
#include "mail/EudoraMap.h"
#include "mail/MailFolderPaths.h"

#include "FuzzFiles.h"
#include "data/StringFile.h"

#include <QDir>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>

namespace {

QString base;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::mkdir((FuzzFolder() + "/Sub.fol").c_str(), 0700);
    WriteFuzzFile(FuzzFolder() + "/In.mbx", reinterpret_cast<const uint8_t*>("From x\r\n"), 8);
    base = QString::fromStdString(FuzzFolder() + "/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const auto* newline = static_cast<const uint8_t*>(std::memchr(bytes, '\n', size));
    const size_t pathSize = newline ? size_t(newline - bytes) : 0;
    const uint8_t* map = newline ? newline + 1 : bytes;
    const size_t mapSize = size - (newline ? pathSize + 1 : 0);
    WriteFuzzFile(FuzzFolder() + "/descmap.pce", map, mapSize);
    WriteFuzzFile(FuzzFolder() + "/Sub.fol/descmap.pce", map, mapSize);

    const QString path = QString::fromLatin1(reinterpret_cast<const char*>(bytes), qsizetype(pathSize));
    C_RJEudora::MailboxIn(base, path, false);
    for (const S_RJEudoraMapEntry& entry : C_RJEudoraMap::Read(base).mid(0, 16))
        C_RJEudora::MailboxIn(base, entry.display + QStringLiteral("/") + entry.display, false);
    {
        StringFile list(base + QStringLiteral("edl"), true, true);
        int counter = 0;
        C_RJEudora().ListSubFolders(base, counter, list);
        C_RJMailFolderPaths(list).HasUnnameable(path);
    }
    // nothing is made
    if (QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size() != 3)
        std::abort();
    return 0;
}
