// The store component: the namespace and folder objects over the files of
// OEStoreData.h, each call failing when faults.txt names it.
#include "OEStoreData.h"

#include <limits>

namespace {

using plat::kOEFailed;
using plat::kOENoMore;
using plat::kOEOk;

struct SubFolderEnum {
    std::vector<oestore::FolderLine> children;
    std::size_t next = 0;
};

// A copy of the folder's index taken at GetFirstMessage, so lines appended later do not show up in
// a running enumeration.
struct MessageEnum {
    std::vector<plat::OEMessageProps> messages;
    std::size_t next = 0;   // index of the message handed out next
};

class Folder final : public plat::OEStoreFolder {
public:
    explicit Folder(int32_t id) : m_id(id) {}

    // The handle is set before the first message is fetched, so an empty folder returns kOENoMore
    // together with a handle that still needs GetMessageClose. Only the fault tested here leaves
    // it null.
    int GetFirstMessage(plat::OEMessageProps& props, plat::OEEnumHandle& handle) override
    {
        handle = nullptr;
        if (oestore::Fault("GetFirstMessage"))
            return kOEFailed;
        auto* messages = new MessageEnum{oestore::ReadIndex(m_id), 0};
        handle = messages;
        return Next(*messages, props);
    }
    int GetNextMessage(plat::OEEnumHandle handle, plat::OEMessageProps& props) override
    {
        return handle ? Next(*static_cast<MessageEnum*>(handle), props) : kOEFailed;
    }
    void FreeMessageProps(plat::OEMessageProps& props) override { props = plat::OEMessageProps(); }
    void GetMessageClose(plat::OEEnumHandle handle) override { delete static_cast<MessageEnum*>(handle); }

private:
    // Positions count from 1 in index order, as the fault switches do.
    static int Next(MessageEnum& messages, plat::OEMessageProps& props)
    {
        // The end is tested before the fault: with three messages, "GetNextMessage@4" has no
        // effect and the caller gets kOENoMore.
        if (messages.next >= messages.messages.size())
            return kOENoMore;
        const long position = long(messages.next) + 1;
        // FaultIndex gives 0 when no line is present, which no position equals. The return comes
        // before the index advances, so a retry meets the same position again. Position 1 fails
        // inside GetFirstMessage.
        if (position == oestore::FaultIndex("GetNextMessage"))
            return kOEFailed;
        props = messages.messages[messages.next++];
        // The call still succeeds; only the sent time is replaced, by the largest 64-bit value.
        if (position == oestore::FaultIndex("BadProps"))
            props.timeSent = std::numeric_limits<uint64_t>::max();
        return kOEOk;
    }

    const int32_t m_id;
};

class Namespace final : public plat::OEStoreNamespace {
public:
    int Initialize() override
    {
        // The folder methods below return kOEFailed until this has succeeded.
        m_ready = !oestore::Fault("Initialize");
        return m_ready ? kOEOk : kOEFailed;
    }
    int OpenFolder(int32_t id, std::unique_ptr<plat::OEStoreFolder>& folder) override
    {
        if (!m_ready || oestore::Fault("OpenFolder") || !oestore::FolderExists(id))
            return kOEFailed;
        folder = std::make_unique<Folder>(id);
        return kOEOk;
    }
    int CreateFolder(int32_t parent, const std::string& name, int32_t& newId) override
    {
        if (!m_ready || oestore::Fault("CreateFolder"))
            return kOEFailed;
        // Reports success with id 1 and writes nothing. AddFolder hands out ids from 2 upwards, so
        // 1 cannot be a folder it made.
        if (oestore::Fault("CreateFolderReturns1")) {
            newId = 1;
            return kOEOk;
        }
        newId = oestore::AddFolder(parent, name);
        return newId > 0 ? kOEOk : kOEFailed;
    }
    int GetFolderProperties(int32_t id, plat::OEFolderProps& props) override
    {
        if (!m_ready || oestore::Fault("GetFolderProperties"))
            return kOEFailed;
        // The root has no line in folders.txt, so the search below would fail for it; it gets
        // default properties instead.
        if (id == 0) {
            props = plat::OEFolderProps();
            return kOEOk;
        }
        for (const oestore::FolderLine& f : oestore::ReadFolders()) {
            if (f.id == id) {
                props = {f.id, f.name};
                return kOEOk;
            }
        }
        return kOEFailed;
    }
    int GetFirstSubFolder(int32_t parent, plat::OEFolderProps& props, plat::OEEnumHandle& handle) override
    {
        handle = nullptr;
        if (!m_ready)
            return kOEFailed;
        auto* folders = new SubFolderEnum;
        for (const oestore::FolderLine& f : oestore::ReadFolders()) {
            // A folder that names itself as parent is left out, or a caller walking down the tree
            // would enter it without end.
            if (f.parent == parent && f.id != parent)
                folders->children.push_back(f);
        }
        // Unlike GetFirstMessage, an empty result frees the enumeration and leaves the handle
        // null, so nothing is left to close.
        if (folders->children.empty()) {
            delete folders;
            return kOENoMore;
        }
        handle = folders;
        return GetNextSubFolder(handle, props);
    }
    int GetNextSubFolder(plat::OEEnumHandle handle, plat::OEFolderProps& props) override
    {
        auto* folders = static_cast<SubFolderEnum*>(handle);
        if (!folders)
            return kOEFailed;
        if (folders->next >= folders->children.size())
            return kOENoMore;
        const oestore::FolderLine& f = folders->children[folders->next++];
        props = {f.id, f.name};
        return kOEOk;
    }
    void GetSubFolderClose(plat::OEEnumHandle handle) override { delete static_cast<SubFolderEnum*>(handle); }

private:
    bool m_ready = false;
};

} // namespace

// No reference is kept here, so the object belongs to the caller, who must call Initialize on it
// before the other methods.
extern "C" __attribute__((visibility("default"))) plat::OEStoreNamespace* OEStoreCreateNamespace()
{
    return new Namespace;
}

extern "C" __attribute__((visibility("default"))) int OEStoreRuntimeInitialize()
{
    return oestore::Fault("CoInitialize") ? kOEFailed : kOEOk;
}
