// The service's listing from arbitrary bytes: indexed, sorted both ways, then
// every entry read as an item (walk-back on) and as the vault's text form.
#include "app/PathAliases.h"
#include "data/DataFile.h"
#include "data/DataLVFormat.h"
#include "data/RJBackVaultFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static QTemporaryDir dir;
    static const bool folders = [] {
        SetDesktopPath(dir.path() + QStringLiteral("/Desk/"));
        SetFavoritesPath(QString());
        SetMyDocumentsPath(dir.path() + QStringLiteral("/Docs/"));
        return true;
    }();
    (void)folders;
    if (!dir.isValid())
        return 0;
    const QString path = dir.path() + QStringLiteral("/listvault");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(bytes), qint64(size));
    }
    RJBackVaultFile listing(path, true);
    listing.Sort(true);
    listing.Sort(false);
    C_RJDataLVFormat container(&listing, false);
    container.SetWalkBack(true);
    for (quint32 i = 0; i <= container.GetCount(); ++i) {
        std::unique_ptr<I_RJData> item = container.Get(i);
        if (item)
            item->Describe(nullptr);
        C_RJDataFileInfo info;
        info.FromString(listing.Get(i));
    }
    return 0;
}
