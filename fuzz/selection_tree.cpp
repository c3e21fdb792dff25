// Selection file bytes (any header and version) through the backup tree's
// reader on a populated tree, then its writer: no written line may hold a CR
// or an LF inside.
#include "TreeFuzzHost.h"
#include "platform/MountTable.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>

namespace {

// A drive with a folder and a file, so that lines find rows to walk.
struct Host : TreeFuzzHost {
    Host()
    {
        disk = Path("disk/");
        QDir().mkpath(disk + QStringLiteral("a/b"));
        QFile(disk + QStringLiteral("a/f.txt")).open(QIODevice::WriteOnly);
        plat::MountTable::SetMountsText("/dev/sda1 " + QFile::encodeName(disk).chopped(1) + " ext4 rw 0 0\n");
        tree.showFiles = true;
    }
    QString disk;
};

Host* host = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static Host instance;
    host = &instance;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QString input = host->Path("dossiers.txt");
    const QString output = host->Path("saved.txt");
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(bytes), qint64(size));
    }
    // Fresh rows each run: the lines' rows would otherwise pile up.
    host->tree.populate(QString(), QString(), host->Path("none.txt"));
    host->tree.expandItem(host->tree.FindItemByKey(host->disk));
    host->tree.RestoreSelection(input);
    if (host->tree.SaveSelection(output, false)) {
        QFile saved(output);
        if (!saved.open(QIODevice::ReadOnly))
            std::abort();
        const QByteArray text = saved.readAll();
        if (text.left(4) != QByteArray("RJ\x01\x01", 4) || text.contains('\r') || (text.size() > 4 && !text.endsWith('\n')))
            std::abort();
    }
    return 0;
}
