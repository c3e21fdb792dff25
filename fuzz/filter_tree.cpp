// The filter tree's two inputs. An even first byte: the rest as "filtre.txt"
// through Populate, then Save, Populate and Save again, the second save
// writing what the first wrote. An odd first byte: the rest as the classes
// hive of the registry through the walk of every registered file type.
#include "TreeFuzzHost.h"
#include "app/AppCenter.h"
#include "gui/trees/FilterTree.h"
#include "platform/RegistryStore.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>

namespace {

// The tree host's folders and application, with an application centre for
// the per-user data folder.
struct Host : TreeFuzzHost {
    Host()
    {
        SetAppCenter(&center);
        center.SetUserDataPath(dir.path() + QStringLiteral("/data/"));
        QDir().mkpath(center.GetUserDataPath());
        QDir().mkpath(plat::RegistryStore::DefaultFolder());
        Write(Hive(), QByteArray());
        filters.Init(checks, &icons);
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

    C_RJAppCenter center;
    C_RJTreeFilter filters;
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
        host.filters.Populate();
        host.filters.PopulateSystemFilters(false);
        Host::Write(Host::Hive(), QByteArray());
        return 0;
    }
    Host::Write(C_RJTreeFilter::FilterFile(), input);
    host.filters.Populate();
    if (!host.filters.Save())
        return 0;
    const QByteArray first = Host::Saved();
    host.filters.Populate();
    if (!host.filters.Save() || Host::Saved() != first)
        std::abort();
    return 0;
}
