// The filter tree's two inputs. An even first byte: the rest as "filtre.txt"
// through Populate, then Save, Populate and Save again, the second save
// writing what the first wrote. An odd first byte: the rest as the classes
// hive of the registry through the walk of every registered file type.
#include "app/AppCenter.h"
#include "gui/kit/IconCache.h"
#include "gui/trees/FilterTree.h"
#include "platform/RegistryStore.h"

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
        for (const char* name : {"SOLVANTA_HOME", "SOLVANTA_PLATFORM_ROOT", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            qputenv(name, QFile::encodeName(dir.path() + '/' + name));
        SetAppCenter(&center);
        center.SetUserDataPath(dir.path() + QStringLiteral("/data/"));
        QDir().mkpath(center.GetUserDataPath());
        QDir().mkpath(plat::RegistryStore::DefaultFolder());
        Write(Hive(), QByteArray());
        tree.Init(checks, &icons);
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(bytes);
    }
    static QString Hive() { return plat::RegistryStore::DefaultFolder() + QStringLiteral("HKEY_CLASSES_ROOT.reg"); }
    // The saved file's bytes, "-" when there is none.
    static QByteArray Saved()
    {
        QFile file(C_RJTreeFilter::FilterFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("-");
    }

    QTemporaryDir dir;
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app{argc, argv};
    C_RJAppCenter center;
    QPixmap checks[4];
    C_RJIconCache icons;
    C_RJTreeFilter tree;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static Host host;
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(bytes) + 1, qsizetype(size - 1));
    if (bytes[0] & 1) {
        Host::Write(Host::Hive(), input);
        host.tree.Populate();
        host.tree.PopulateSystemFilters(false);
        Host::Write(Host::Hive(), QByteArray());
        return 0;
    }
    Host::Write(C_RJTreeFilter::FilterFile(), input);
    host.tree.Populate();
    if (!host.tree.Save())
        return 0;
    const QByteArray first = Host::Saved();
    host.tree.Populate();
    if (!host.tree.Save() || Host::Saved() != first)
        std::abort();
    return 0;
}
