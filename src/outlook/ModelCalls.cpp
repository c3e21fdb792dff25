/*
 * Turns the status codes and out-parameters of the object model into return values and
 * ModelFailure, so that callers can chain calls without testing each one. Where a call yields an
 * object, a local is handed to it and checked tests both the status and the local; plain numbers
 * and text need only Check. OutlookSession holds the application and the namespace obtained from
 * it, through which stores, default folder and new contacts are reached.
 */
#include "outlook/ModelCalls.h"

namespace outlook {

namespace {

// The object of the ProgID as the interface `as` gives; ModelFailure when
// Outlook cannot be reached or the object serves another interface.
template <typename T>
std::unique_ptr<T> create(const char* progId, T* (plat::OutlookObject::*as)())
{
    std::unique_ptr<T> object = plat::CreateOutlookObjectAs(progId, as);
    if (!object)
        throw ModelFailure();
    return object;
}

// An object a member handed out; ModelFailure when the member failed or
// handed out nothing.
template <typename T>
std::unique_ptr<T> checked(int status, std::unique_ptr<T>& object)
{
    Check(status);
    if (!object)
        throw ModelFailure();
    // The parameter is a reference to the caller's local, so the move has to be written out; the
    // local is left null.
    return std::move(object);
}

} // namespace

// WriteMessageList passes kExtractMailItem, SaveMessage and RestoreMessage kRedemptionMailItem;
// both objects are used through the same interface.
std::unique_ptr<plat::OutlookMailWrapper> CreateMailWrapper(const char* progId)
{
    return create(progId, &plat::OutlookObject::AsMailWrapper);
}

std::unique_ptr<plat::OutlookContactWrapper> CreateContactWrapper()
{
    return create(kExtractContactItem, &plat::OutlookObject::AsContactWrapper);
}

// The application must come first, as the namespace is asked of it. If the second step throws, the
// application already held is released; at a normal end the namespace goes first, being the later
// member.
OutlookSession::OutlookSession() : m_application(create(kOutlookApplication, &plat::OutlookObject::AsApplication))
{
    std::unique_ptr<plat::OutlookNamespace> space;
    // The second argument binds by reference, so checked sees what GetNameSpace stored whichever
    // argument is evaluated first. Passed by value, it could be moved out while still empty. The
    // other calls of this form rely on the same.
    m_namespace = checked(m_application->GetNameSpace("MAPI", space), space);
}

std::unique_ptr<plat::OutlookFolders> OutlookSession::Stores()
{
    std::unique_ptr<plat::OutlookFolders> folders;
    return checked(m_namespace->Folders(folders), folders);
}

std::unique_ptr<plat::OutlookFolder> OutlookSession::DefaultContactsFolder()
{
    std::unique_ptr<plat::OutlookFolder> folder;
    return checked(m_namespace->GetDefaultFolder(plat::kOutlookContactsFolder, folder), folder);
}

std::unique_ptr<plat::OutlookItem> OutlookSession::CreateContact()
{
    std::unique_ptr<plat::OutlookItem> item;
    return checked(m_application->CreateItem(plat::kOutlookContactItem, item), item);
}

std::string NameOf(plat::OutlookFolder& folder)
{
    std::string name;
    Check(folder.Name(name));
    return name;
}

int32_t DefaultItemTypeOf(plat::OutlookFolder& folder)
{
    int32_t type = 0;
    Check(folder.DefaultItemType(type));
    return type;
}

std::unique_ptr<plat::OutlookFolders> SubFoldersOf(plat::OutlookFolder& folder)
{
    std::unique_ptr<plat::OutlookFolders> folders;
    return checked(folder.Folders(folders), folders);
}

std::unique_ptr<plat::OutlookItems> ItemsOf(plat::OutlookFolder& folder)
{
    std::unique_ptr<plat::OutlookItems> items;
    return checked(folder.Items(items), items);
}

int32_t CountOf(plat::OutlookFolders& folders)
{
    int32_t count = 0;
    Check(folders.Count(count));
    return count;
}

int32_t CountOf(plat::OutlookItems& items)
{
    int32_t count = 0;
    Check(items.Count(count));
    return count;
}

// Outlook's collections count from 1, so the indexes run from 1 to CountOf, here and in ItemAt.
std::unique_ptr<plat::OutlookFolder> FolderAt(plat::OutlookFolders& folders, int32_t index)
{
    std::unique_ptr<plat::OutlookFolder> folder;
    return checked(folders.Item(index, folder), folder);
}

std::unique_ptr<plat::OutlookItem> ItemAt(plat::OutlookItems& items, int32_t index)
{
    std::unique_ptr<plat::OutlookItem> item;
    return checked(items.Item(index, item), item);
}

std::unique_ptr<plat::OutlookFolder> AddFolder(plat::OutlookFolders& folders, const std::string& name)
{
    std::unique_ptr<plat::OutlookFolder> folder;
    return checked(folders.Add(name, folder), folder);
}

std::unique_ptr<plat::OutlookItem> AddItem(plat::OutlookItems& items, int32_t type)
{
    std::unique_ptr<plat::OutlookItem> item;
    return checked(items.Add(type, item), item);
}

// The class is a different scale from the item type that AddItem takes: compare it with
// kOutlookMailClass, not with kOutlookMailItem.
int32_t ClassOf(plat::OutlookMailWrapper& mail)
{
    int32_t value = 0;
    Check(mail.Class(value));
    return value;
}

} // namespace outlook
