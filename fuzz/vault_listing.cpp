// A vault listing from arbitrary bytes: indexed in place, sorted both ways,
// then every entry read back as an item of its container.
#include "FuzzFiles.h"
#include "base/PathAliases.h"
#include "net/VaultContainer.h"
#include "net/VaultFile.h"

#include <QString>

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetDesktopPath(QString::fromStdString(FuzzFolder()) + QStringLiteral("/Desk/"));
    SetFavoritesPath(QString());
    SetMyDocumentsPath(QString::fromStdString(FuzzFolder()) + QStringLiteral("/Docs/"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzFolder() + "/ListVault0";
    WriteFuzzFile(path, data, size);
    auto list = std::make_unique<C_RJVaultFile>(QString::fromStdString(path));
    list->SetDeleteAtClose(true);
    list->Sort(true);
    list->Sort(false);
    C_RJDataVaultContainer container(std::move(list));
    for (quint32 i = 0; i <= container.GetCount(); ++i) {
        std::unique_ptr<I_RJData> item = container.Get(i);
        if (item)
            (void)item->GetName();
    }
    return 0;
}
