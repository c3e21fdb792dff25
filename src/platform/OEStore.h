#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

// The mail store of the old Windows mail clients, reached through its store
// component: a namespace of folders, each folder an enumeration of messages.
// Every call answers kOEOk, kOENoMore (an enumeration ended) or kOEFailed.
enum : int { kOEOk = 0, kOENoMore = 1, kOEFailed = -1 };

using OEEnumHandle = void*;

struct OEFolderProps {
    int32_t id = 0;
    std::string name;            // 8-bit text of the store
};

struct OEMessageProps {
    int32_t id = 0;
    uint32_t state = 0;          // bit 0: deleted
    uint32_t size = 0;
    uint64_t timeSent = 0;       // file time: 100 ns since 1601-01-01 UTC
    std::string sender;          // display name, 8-bit text
    std::string subject;         // without prefixes, 8-bit text
    uint32_t flags = 0;          // bit 0: attachments
};

constexpr uint32_t kOEMessageDeleted = 1;
constexpr uint32_t kOEMessageAttachments = 1;

class OEStoreFolder {
public:
    virtual ~OEStoreFolder() = default;
    // The first message (the enumeration starts before the first id, -1).
    virtual int GetFirstMessage(OEMessageProps& props, OEEnumHandle& handle) = 0;
    virtual int GetNextMessage(OEEnumHandle handle, OEMessageProps& props) = 0;
    virtual void FreeMessageProps(OEMessageProps& props) = 0;
    virtual void GetMessageClose(OEEnumHandle handle) = 0;
};

class OEStoreNamespace {
public:
    virtual ~OEStoreNamespace() = default;
    virtual int Initialize() = 0;
    virtual int OpenFolder(int32_t id, std::unique_ptr<OEStoreFolder>& folder) = 0;
    virtual int CreateFolder(int32_t parent, const std::string& name, int32_t& newId) = 0;
    virtual int GetFolderProperties(int32_t id, OEFolderProps& props) = 0;
    virtual int GetFirstSubFolder(int32_t parent, OEFolderProps& props, OEEnumHandle& handle) = 0;
    virtual int GetNextSubFolder(OEEnumHandle handle, OEFolderProps& props) = 0;
    virtual void GetSubFolderClose(OEEnumHandle handle) = 0;
};

// A new namespace object of the store component, loaded by absolute path from
// the program folder ("liboestore.so"); null when the component is missing or
// creates nothing. The component stays loaded for the rest of the process.
std::unique_ptr<OEStoreNamespace> CreateOEStoreNamespace();

// The component-object runtime of the calling thread, one CoUninitialize for
// each successful CoInitialize. False when the runtime refuses.
bool CoInitialize();
void CoUninitialize();

// What the store component exports, by these names.
extern "C" {
using OEStoreCreateFn = OEStoreNamespace* (*)();
using OEStoreRuntimeFn = int (*)();
}
constexpr char kOEStoreCreateSymbol[] = "OEStoreCreateNamespace";
constexpr char kOEStoreRuntimeSymbol[] = "OEStoreRuntimeInitialize";

} // namespace plat
