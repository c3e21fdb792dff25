#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

// Outlook's object model, reached through its automation component and two
// helper components that wrap its items. Every member answers kOutlookOk or
// kOutlookFailed and gives its results through out-parameters; texts are
// UTF-8; collections count from 1. No exception leaves the component.
enum : int { kOutlookOk = 0, kOutlookFailed = -1 };

// Values of the model that the program uses.
constexpr int32_t kOutlookMailItem = 0;         // Items.Add; DefaultItemType of a mail folder
constexpr int32_t kOutlookContactItem = 2;      // CreateItem
constexpr int32_t kOutlookContactsFolder = 10;  // GetDefaultFolder
constexpr int32_t kOutlookMailClass = 43;       // Class of a mail item
constexpr int32_t kOutlookMessageFormat = 1024; // SaveAs, Import: a whole Internet message

// A point in local time.
struct OutlookDateTime {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class OutlookApplication;
class OutlookMailWrapper;
class OutlookContactWrapper;

// What CreateOutlookObject hands out: each object serves one of the three
// interfaces, which its getter gives (null for the others).
class OutlookObject {
public:
    virtual ~OutlookObject() = default;
    virtual OutlookApplication* AsApplication() { return nullptr; }
    virtual OutlookMailWrapper* AsMailWrapper() { return nullptr; }
    virtual OutlookContactWrapper* AsContactWrapper() { return nullptr; }
};

class OutlookItem {
public:
    virtual ~OutlookItem() = default;
    virtual int FullName(std::string& name) = 0;
};

class OutlookItems {
public:
    virtual ~OutlookItems() = default;
    virtual int Count(int32_t& count) = 0;
    virtual int Item(int32_t index, std::unique_ptr<OutlookItem>& item) = 0;
    // A new item of the folder, kept only once it is saved.
    virtual int Add(int32_t type, std::unique_ptr<OutlookItem>& item) = 0;
};

class OutlookFolders;

class OutlookFolder {
public:
    virtual ~OutlookFolder() = default;
    virtual int Name(std::string& name) = 0;
    // "\\" and the store's name, then "\" and each name down to the folder.
    virtual int FolderPath(std::string& path) = 0;
    virtual int DefaultItemType(int32_t& type) = 0;
    virtual int Folders(std::unique_ptr<OutlookFolders>& folders) = 0;
    virtual int Items(std::unique_ptr<OutlookItems>& items) = 0;
};

class OutlookFolders {
public:
    virtual ~OutlookFolders() = default;
    virtual int Count(int32_t& count) = 0;
    virtual int Item(int32_t index, std::unique_ptr<OutlookFolder>& folder) = 0;
    virtual int Add(const std::string& name, std::unique_ptr<OutlookFolder>& folder) = 0;
};

class OutlookNamespace {
public:
    virtual ~OutlookNamespace() = default;
    // The top-level folders, one per store.
    virtual int Folders(std::unique_ptr<OutlookFolders>& folders) = 0;
    virtual int GetDefaultFolder(int32_t type, std::unique_ptr<OutlookFolder>& folder) = 0;
};

// "Outlook.Application".
class OutlookApplication : public OutlookObject {
public:
    OutlookApplication* AsApplication() final { return this; }
    virtual int GetNameSpace(const std::string& type, std::unique_ptr<OutlookNamespace>& space) = 0;
    // A new item of the default folder of its type, kept only once it is saved.
    virtual int CreateItem(int32_t type, std::unique_ptr<OutlookItem>& item) = 0;
};

// "Redemption.SafeMailItem" and "RJOutlookExtract.SafeMailItem": a mail item's
// properties and files. The bound item is shared, as a reference is.
class OutlookMailWrapper : public OutlookObject {
public:
    OutlookMailWrapper* AsMailWrapper() final { return this; }
    virtual int SetItem(std::shared_ptr<OutlookItem> item) = 0;
    virtual int Class(int32_t& value) = 0;
    virtual int SentOn(OutlookDateTime& value) = 0;
    virtual int Subject(std::string& value) = 0;
    virtual int SenderEmailAddress(std::string& value) = 0;
    virtual int AttachmentsCount(int32_t& value) = 0;
    virtual int Size(int32_t& value) = 0;
    virtual int SaveAs(const std::string& path, int32_t format) = 0;
    virtual int Import(const std::string& path, int32_t format) = 0;
    virtual int Save() = 0;
    virtual int Move(OutlookFolder& folder) = 0;
};

enum class OutlookContactField { FullName, CompanyName, IMAddress, Department, Title, Suffix };

// "RJOutlookExtract.SafeContactItem": a contact's properties and its vCard file.
class OutlookContactWrapper : public OutlookObject {
public:
    OutlookContactWrapper* AsContactWrapper() final { return this; }
    virtual int SetItem(std::shared_ptr<OutlookItem> item) = 0;
    virtual int Get(OutlookContactField field, std::string& value) = 0;
    virtual int Set(OutlookContactField field, const std::string& value) = 0;
    virtual int SaveAs(const std::string& path) = 0;
    virtual int Import(const std::string& path) = 0;
    virtual int Save() = 0;
};

// A new object of the component registered for the ProgID ("Outlook.Application",
// "Redemption.SafeMailItem", "RJOutlookExtract.SafeMailItem",
// "RJOutlookExtract.SafeContactItem"); null when Outlook cannot be reached: the
// component is missing, or refuses. The component ("liboutlookmodel.so" in the
// program folder) stays loaded for the rest of the process.
std::unique_ptr<OutlookObject> CreateOutlookObject(const std::string& progId);

// The same object as the interface `as` gives (&OutlookObject::AsApplication,
// ...); null as well when the object serves another interface.
template <typename T>
std::unique_ptr<T> CreateOutlookObjectAs(const std::string& progId, T* (OutlookObject::*as)())
{
    std::unique_ptr<OutlookObject> object = CreateOutlookObject(progId);
    T* typed = object ? (object.get()->*as)() : nullptr;
    if (typed)
        object.release();
    return std::unique_ptr<T>(typed);
}

// The component-object runtime of the calling thread. Its depth is kept by the
// component, so every user in the process sees one count. Initialize is false,
// and changes nothing, when the runtime refuses or the component is missing;
// Uninitialize steps down once and does nothing at depth 0.
bool OutlookCoInitialize();
void OutlookCoUninitialize();
int OutlookCoDepth();

// What the component exports, by these names.
extern "C" {
using OutlookCreateObjectFn = OutlookObject* (*)(const char* progId);
using OutlookRuntimeFn = int (*)();
}
constexpr char kOutlookCreateObjectSymbol[] = "OutlookModelCreateObject";
constexpr char kOutlookCoInitializeSymbol[] = "OutlookModelCoInitialize"; // kOutlookOk or kOutlookFailed
constexpr char kOutlookCoUninitializeSymbol[] = "OutlookModelCoUninitialize";
constexpr char kOutlookCoDepthSymbol[] = "OutlookModelCoDepth";

} // namespace plat
