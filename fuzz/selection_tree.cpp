// Selection file bytes (any header and version) through the backup tree's
// reader on a populated tree, then its writer: no written line may hold a CR
// or an LF inside.
#include "gui/kit/IconCache.h"
#include "gui/trees/BackTree.h"
#include "platform/MountTable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

struct Host {
    Host()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        for (const char* name : {"SOLVANTA_HOME", "SOLVANTA_PLATFORM_ROOT", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            qputenv(name, QFile::encodeName(dir.path() + '/' + name));
        disk = dir.path() + QStringLiteral("/disk/");
        QDir().mkpath(disk + QStringLiteral("a/b"));
        QFile(disk + QStringLiteral("a/f.txt")).open(QIODevice::WriteOnly);
        plat::MountTable::SetMountsText("/dev/sda1 " + QFile::encodeName(disk).chopped(1) + " ext4 rw 0 0\n");
        tree.Init(checks, &icons, nullptr, nullptr, nullptr, C_RJDisplayLabels());
        tree.showFiles = true;
        tree.populate(QString(), QString(), dir.path() + QStringLiteral("/none.txt"));
    }

    QTemporaryDir dir;
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    QPixmap checks[4];
    C_RJIconCache icons;
    C_RJBackTree tree;
    QString disk;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static Host host;
    const QString input = host.dir.path() + QStringLiteral("/dossiers.txt");
    const QString output = host.dir.path() + QStringLiteral("/saved.txt");
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(bytes), qint64(size));
    }
    host.tree.RestoreSelection(input);
    if (host.tree.SaveSelection(output, false)) {
        QFile saved(output);
        if (!saved.open(QIODevice::ReadOnly))
            std::abort();
        const QByteArray text = saved.readAll();
        if (text.left(4) != QByteArray("RJ\x01\x01", 4) || text.contains('\r') || (text.size() > 4 && !text.endsWith('\n')))
            std::abort();
    }
    return 0;
}
