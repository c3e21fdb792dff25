// The filter tree's two inputs. An even first byte: the rest as "filtre.txt"
// through Populate, then Save, Populate and Save again, the second save
// writing what the first wrote. An odd first byte: the rest as the classes
// hive of the registry through the walk of every registered file type (a hive
// that does not parse is put aside and the host's few system types are read).
// Each input starts without a filter file and without a classes hive.
#include "TreeFuzzHost.h"
#include "app/AppCenter.h"
#include "gui/trees/FilterTree.h"
#include "platform/RegistryStore.h"

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>

namespace {

// The tree host's folders and application, with an application centre for
// the per-user data folder.
struct Host : TreeFuzzHost {
    Host()
    {
        SetAppCenter(&center);
        center.SetUserDataPath(Path("data/"));
        QDir().mkpath(center.GetUserDataPath());
        QDir().mkpath(plat::RegistryStore::DefaultFolder());
        filters.Init(checks, &icons);
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(bytes);
    }
    // The registry keeps a parsed hive while its file's size and times are
    // the same: a time of its own for every input's hive, so that two inputs
    // of one size written within a clock tick are never taken for each other.
    void WriteHive(const QByteArray& bytes)
    {
        Write(Hive(), bytes);
        const timespec times[2] = {{0, UTIME_OMIT}, {++hives, 0}};
        if (::utimensat(AT_FDCWD, QFile::encodeName(Hive()).constData(), times, 0) != 0)
            std::abort();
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
    time_t hives = 0;
};

Host* host = nullptr;

void Run(const uint8_t* bytes, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(bytes) + 1, qsizetype(size - 1));
    if (bytes[0] & 1) {
        host->WriteHive(input);
        host->filters.Populate();
        host->filters.PopulateSystemFilters(false);
        return;
    }
    Host::Write(C_RJTreeFilter::FilterFile(), input);
    host->filters.Populate();
    if (!host->filters.Save())
        return;
    const QByteArray first = Host::Saved();
    host->filters.Populate();
    if (!host->filters.Save() || Host::Saved() != first)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static Host instance;
    host = &instance;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size == 0)
        return 0;
    Run(bytes, size);
    QFile::remove(C_RJTreeFilter::FilterFile());
    QFile::remove(Host::Hive());
    return 0;
}
