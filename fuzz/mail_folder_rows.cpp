// Folder-list lines of a mail client (ids, parents, repeated ids, names with
// '|' and line breaks) through the backup tree's mail listing into a client
// row; the saved selection then holds no line with a CR or an LF inside.
#include "gui/kit/IconCache.h"
#include "gui/trees/BackTree.h"
#include "platform/RegistryStore.h"

#include <QApplication>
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
        plat::RegistryStore().CreateKey(QStringLiteral("HKEY_LOCAL_MACHINE"),
                                        QStringLiteral("Software\\Clients\\Mail\\Eudora"));
        tree.Init(checks, &icons, nullptr, nullptr, nullptr, C_RJDisplayLabels());
    }

    QTemporaryDir dir;
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    QPixmap checks[4];
    C_RJIconCache icons;
    C_RJBackTree tree;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static Host host;
    // Eudora is never listed by populate: only the fuzzed lines make its rows.
    host.tree.populate(QString(), QStringLiteral("9"), host.dir.path() + QStringLiteral("/none.txt"));
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(bytes), qsizetype(size)).split(QLatin1Char('\n'));
    host.tree.AddMailFolders(QStringLiteral("9|"), lines);
    if (C_RJDataTreeItem* client = host.tree.FindItemByKey(QStringLiteral("9|"))) {
        client->SetState(1);
        host.tree.SetChildrenState(client, 1);
    }
    const QString output = host.dir.path() + QStringLiteral("/saved.txt");
    if (host.tree.SaveSelection(output, false)) {
        QFile saved(output);
        if (!saved.open(QIODevice::ReadOnly) || saved.readAll().contains('\r'))
            std::abort();
    }
    return 0;
}
