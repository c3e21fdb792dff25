// The service's listing from arbitrary bytes: indexed, sorted both ways, then
// every entry read as an item (walk-back on) with its stored size and CRC,
// and as the vault's text form, which must read back the same from what it
// writes.
#include "base/PathAliases.h"
#include "data/DataFile.h"
#include "data/DataLVFormat.h"
#include "data/RJBackVaultFile.h"
#include "data/RecordNames.h"

#include "FuzzFiles.h"

#include <cstdint>

// A record read from the text form reads back the same from its own text.
static void CheckTextFormRoundTrip(const C_RJDataFileInfo& read)
{
    C_RJDataFileInfo back;
    if (!back.FromString(read.ToString()) || back.date != read.date || back.extra != read.extra ||
        back.Size() != read.Size() || back.Flags() != read.Flags() ||
        (read.category == QLatin1String("0") && back.storedPath != read.storedPath))
        __builtin_trap();
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const QString folder = QString::fromStdString(FuzzFolder());
    SetDesktopPath(folder + QStringLiteral("/Desk/"));
    SetFavoritesPath(QString());
    SetMyDocumentsPath(folder + QStringLiteral("/Docs/"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string path = FuzzFolder() + "/listvault";
    WriteFuzzFile(path, bytes, size);
    RJBackVaultFile listing(QString::fromStdString(path), true);
    listing.Sort(true);
    listing.Sort(false);
    C_RJDataLVFormat container(&listing, false);
    container.SetWalkBack(true);
    for (quint32 i = 0; i <= container.GetCount(); ++i) {
        std::unique_ptr<I_RJData> item = container.Get(i);
        if (item) {
            item->Describe(nullptr);
            // A check is taken only whole and in the backup's own form.
            const S_RJStoredCheck check = container.GetStoredCheck();
            if (check.IsKnown() != (check.size >= 0) || (check.IsKnown() && check.crc.size() != 9))
                __builtin_trap();
            // A file put back under a root never takes a name the records
            // cannot carry.
            if (item->GetType() == kDataFile && item->IsPlaceable(QStringLiteral("/fuzz-root/"), false)
                && !IsCarriableName(item->GetName().toUtf8()))
                __builtin_trap();
        }
        C_RJDataFileInfo info;
        if (info.FromString(listing.Get(i)))
            CheckTextFormRoundTrip(info);
    }
    return 0;
}
