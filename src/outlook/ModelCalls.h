#pragma once

// Calls on Outlook's object model for the library's operations. A call that
// fails throws ModelFailure; each operation catches it where a failure ends
// only part of its work, and the export frame catches the rest.

#include "platform/OutlookModel.h"

#include <exception>
#include <memory>
#include <string>

namespace outlook {

struct ModelFailure : std::exception {
    const char* what() const noexcept override { return "an Outlook call failed"; }
};

inline void Check(int status)
{
    if (status != plat::kOutlookOk)
        throw ModelFailure();
}

constexpr char kOutlookApplication[] = "Outlook.Application";
constexpr char kRedemptionMailItem[] = "Redemption.SafeMailItem";
constexpr char kExtractMailItem[] = "RJOutlookExtract.SafeMailItem";
constexpr char kExtractContactItem[] = "RJOutlookExtract.SafeContactItem";

// A new item wrapper of the ProgID.
std::unique_ptr<plat::OutlookMailWrapper> CreateMailWrapper(const char* progId);
std::unique_ptr<plat::OutlookContactWrapper> CreateContactWrapper();

// The connection of one call to Outlook (ConnectOutlook): the application and
// its MAPI namespace, released when the session ends (DisconnectOutlook).
class OutlookSession {
public:
    OutlookSession();
    // The namespace's folders: the top folder of each store.
    std::unique_ptr<plat::OutlookFolders> Stores();
    std::unique_ptr<plat::OutlookFolder> DefaultContactsFolder();
    // A new contact of the default contacts folder, kept only once it is saved.
    std::unique_ptr<plat::OutlookItem> CreateContact();

private:
    std::unique_ptr<plat::OutlookApplication> m_application;
    std::unique_ptr<plat::OutlookNamespace> m_namespace;
};

std::string NameOf(plat::OutlookFolder& folder);
int32_t DefaultItemTypeOf(plat::OutlookFolder& folder);
std::unique_ptr<plat::OutlookFolders> SubFoldersOf(plat::OutlookFolder& folder);
std::unique_ptr<plat::OutlookItems> ItemsOf(plat::OutlookFolder& folder);
int32_t CountOf(plat::OutlookFolders& folders);
int32_t CountOf(plat::OutlookItems& items);
std::unique_ptr<plat::OutlookFolder> FolderAt(plat::OutlookFolders& folders, int32_t index);
std::unique_ptr<plat::OutlookItem> ItemAt(plat::OutlookItems& items, int32_t index);
std::unique_ptr<plat::OutlookFolder> AddFolder(plat::OutlookFolders& folders, const std::string& name);
std::unique_ptr<plat::OutlookItem> AddItem(plat::OutlookItems& items, int32_t type);
int32_t ClassOf(plat::OutlookMailWrapper& mail);

} // namespace outlook
