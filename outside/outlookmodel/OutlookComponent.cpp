// The automation component of the Outlook stand-in and its two item-wrapper
// components: the model's objects over the files of OutlookStoreFiles.h, each
// call failing when faults.txt names it.
#include "OutlookStoreFiles.h"
#include "VCard.h"

#include "MessageHeaders.h"
#include "platform/FdIO.h"
#include "platform/OutlookModel.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

using outlookmodel::Refuses;
using plat::kOutlookFailed;
using plat::kOutlookOk;

constexpr int32_t kContactClass = 40;
// The form of MailProps::sentOn that propsOfMessage writes. MailWrapper::SentOn takes it apart
// again with sscanf, so the two must change together.
constexpr char kDateFormat[] = "yyyy-MM-dd HH:mm:ss";

// The depth of each thread's component-object runtime. A map, not
// thread-local storage: the dynamic TLS of this loaded module makes the leak
// sanitizer's scan at the exit of the test processes crash.
class RuntimeDepths {
public:
    // A thread that never called Add has depth 0, and asking does not enter it in the map.
    int Get()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_depths.find(std::this_thread::get_id());
        return found == m_depths.end() ? 0 : found->second;
    }
    void Add(int step)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        int& depth = m_depths[std::this_thread::get_id()];
        // Held at 0 from below: after one Add(-1) too many, the next Add(1) gives 1, not 0, so a
        // surplus uninitialise does not cancel a later initialise.
        depth = std::max(0, depth + step);
    }

private:
    std::mutex m_lock;
    std::map<std::thread::id, int> m_depths;
};

RuntimeDepths& depths()
{
    static RuntimeDepths instance;
    return instance;
}

// The store as it stands now: taken in when the runtime starts and at every
// object created, and kept by the objects' calls in between.
void takeInTheStore()
{
    // The first call only sets the mode in which files are kept and does not look for changes. The
    // refresh after it drops what has changed on disk. Both raise the kept generation, so items
    // look up their card again after this.
    outlookmodel::KeepFilesUntilRefresh();
    outlookmodel::RefreshStore();
}

int answer(bool ok)
{
    return ok ? kOutlookOk : kOutlookFailed;
}

// Created or replaced as the object model's SaveAs does, in place.
bool writeWholeFile(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = plat::WriteAll(fd, bytes.data(), bytes.size());
    // Closing comes first in the condition, so the descriptor is released even after a failed
    // write, and an error that only shows at close still counts as a failure.
    return ::close(fd) == 0 && written;
}

// Reads past the store's cache, since the path is the caller's own and need not lie in the store.
// A folder or an unreadable file gives nullopt, while an empty file gives an empty string.
std::optional<std::string> readWholeFile(const std::string& path)
{
    QFile file(QFile::decodeName(path.c_str()));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll().toStdString();
}

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// The properties a message file gives its item: the subject with its encoded
// words decoded, the sender's address, the Date in local time (else the
// file's time), attachments for multipart/mixed, the file's size.
outlookmodel::MailProps propsOfMessage(const std::string& message, const QDateTime& fileTime)
{
    const MessageHeaders headers(QByteArray::fromStdString(message));
    outlookmodel::MailProps props;
    props.subject = QString::fromUtf8(MessageHeaders::DecodeWords(headers.Value("subject"), utf8)).toStdString();
    props.sender = QString::fromUtf8(MessageHeaders::Address(headers.Value("from"))).toStdString();
    const QDateTime date = headers.Date();
    props.sentOn = (date.isValid() ? date : fileTime).toLocalTime().toString(kDateFormat).toStdString();
    props.attachments = headers.HasAttachments() ? 1 : 0;
    // Capped, since the size is kept in 32 signed bits: a message of 3,000,000,000 bytes is given
    // as 2147483647 instead of wrapping to a negative number.
    props.size = int32_t(std::min<std::size_t>(message.size(), INT32_MAX));
    return props;
}

// ------------------------------------------------------------------- items

// An item of a folder: saved (its id and files) or not yet (id 0). What the
// wrappers change or import stays in the object until Save writes it.
class Item final : public plat::OutlookItem {
public:
    enum class Kind { Mail, Contact };

    Item(int32_t folder, int32_t id, Kind kind) : folder(folder), id(id), kind(kind) {}

    // A saved item as its files show it.
    static std::unique_ptr<Item> Saved(int32_t folder, int32_t id)
    {
        // The .vcf file alone decides the kind: an item without a readable one is taken as mail,
        // even if it has no files at all.
        const bool contact = bool(outlookmodel::ReadFile(outlookmodel::ItemFile(folder, id, ".vcf")));
        return std::make_unique<Item>(folder, id, contact ? Kind::Contact : Kind::Mail);
    }

    int FullName(std::string& name) override
    {
        if (Refuses("FullName", id) || kind != Kind::Contact)
            return kOutlookFailed;
        const std::shared_ptr<const VCard> card = Card();
        if (!card)
            return kOutlookFailed;
        name = card->Get("FN", -1);
        return kOutlookOk;
    }

    // Pending properties win over the file's. An item that is neither saved nor imported has none,
    // and that makes the property calls of MailWrapper fail.
    std::optional<outlookmodel::MailProps> Props() const
    {
        if (pendingProps)
            return pendingProps;
        return id ? outlookmodel::ReadMailProps(folder, id) : std::nullopt;
    }

    // The card of the pending content, else of the file. A contact's fields
    // are read one call at a time: the file's card is parsed once, and not
    // looked for again while the store is kept as it was.
    std::shared_ptr<const VCard> Card() const
    {
        if (pendingContent)
            return std::make_shared<const VCard>(*pendingContent);
        // Generation 0 means the store is not being kept, so the short way out is closed then.
        // Otherwise a card fetched at generation 7 is returned at once while the generation is
        // still 7; at 8 the file is asked for again.
        const uint64_t kept = outlookmodel::KeptGeneration();
        if (m_card && kept != 0 && kept == m_cardGeneration)
            return m_card;
        const auto text = id ? outlookmodel::ReadFile(outlookmodel::ItemFile(folder, id, ".vcf")) : nullptr;
        // Compares the pointers, not the text: the cache hands out the same string object while it
        // keeps the file, so an equal pointer means the parsed card still holds. m_cardText owns
        // that string, so its address cannot be reused for a newer one in the meantime.
        if (text != m_cardText) {
            m_card = text ? std::make_shared<const VCard>(*text) : nullptr;
            m_cardText = text;
        }
        m_cardGeneration = kept;
        return m_card;
    }

    // Writes the item's files and, for a new item, takes the id the store gives it. A contact
    // without a card and a new mail item without an imported message cannot be saved. A saved mail
    // item with nothing pending gets its .props written again and keeps its .eml as it is.
    bool Save()
    {
        outlookmodel::ItemFiles files;
        if (kind == Kind::Contact) {
            const std::shared_ptr<const VCard> card = Card();
            if (!card)
                return false;
            files = {{".vcf", card->Text()}};
        } else {
            const std::optional<outlookmodel::MailProps> props = Props();
            if (!props || (!pendingContent && !id))
                return false;
            files = {{".props", outlookmodel::FormatMailProps(*props)}};
            if (pendingContent)
                files.push_back({".eml", *pendingContent});
        }
        if (id) {
            if (!outlookmodel::RewriteItem(folder, id, files))
                return false;
        } else {
            const int32_t added = outlookmodel::AddItem(folder, files);
            if (added < 0)
                return false;
            id = added;
        }
        // Dropped only once the store has taken the files, so after a failed save the changes are
        // still in the object and Save can be called again. From here on Props and Card read the
        // files.
        pendingContent.reset();
        pendingProps.reset();
        return true;
    }

    // MailWrapper::Move changes the folder and the id together, as an item is found only by the
    // pair. The first Save changes the id alone, from 0 to the one added.
    int32_t folder;
    int32_t id;
    const Kind kind;
    std::optional<std::string> pendingContent; // the message or the vCard
    std::optional<outlookmodel::MailProps> pendingProps;

private:
    // Filled in by Card, which is const, and valid only together: the text the card was parsed
    // from, the card, and the generation at which the file was last looked up.
    mutable std::shared_ptr<const std::string> m_cardText;
    mutable std::shared_ptr<const VCard> m_card;
    mutable uint64_t m_cardGeneration = 0;
};

// Holds only the folder's id and reads the list at each call, so an item added or moved through
// the component shows in the next Count.
class Items final : public plat::OutlookItems {
public:
    explicit Items(int32_t folder) : m_folder(folder) {}

    int Count(int32_t& count) override
    {
        if (Refuses("Items.Count", m_folder))
            return kOutlookFailed;
        count = int32_t(Ids()->size());
        return kOutlookOk;
    }
    int Item(int32_t index, std::unique_ptr<plat::OutlookItem>& item) override
    {
        const auto ids = Ids();
        if (Refuses("Items.Item", m_folder) || index < 1 || std::size_t(index) > ids->size())
            return kOutlookFailed;
        // Indexes start at 1: with the ids 4, 7 and 9, index 2 takes element 1, which is 7, and
        // index 4 has failed above. The leading :: is needed because the method Item hides the
        // class of that name in here.
        item = ::Item::Saved(m_folder, (*ids)[std::size_t(index) - 1]);
        return kOutlookOk;
    }
    // Makes the object only. It has id 0, and neither the folder's list nor its files change until
    // the item is saved, so an item dropped unsaved leaves no trace in the store.
    int Add(int32_t type, std::unique_ptr<plat::OutlookItem>& item) override
    {
        if (Refuses("Items.Add", m_folder) || !outlookmodel::ReadFolder(m_folder))
            return kOutlookFailed;
        if (type == plat::kOutlookMailItem)
            item = std::make_unique<::Item>(m_folder, 0, ::Item::Kind::Mail);
        else if (type == plat::kOutlookContactItem)
            item = std::make_unique<::Item>(m_folder, 0, ::Item::Kind::Contact);
        else
            return kOutlookFailed;
        return kOutlookOk;
    }

private:
    std::shared_ptr<const std::vector<int32_t>> Ids() const
    {
        return outlookmodel::ReadIds(outlookmodel::FolderDir(m_folder) + "items.txt");
    }

    const int32_t m_folder;
};

// ----------------------------------------------------------------- folders

class Folder final : public plat::OutlookFolder {
public:
    explicit Folder(int32_t id) : id(id) {}

    int Name(std::string& name) override
    {
        // A refused call does not read the folder at all, and in both failing cases the caller's
        // string is left as it was.
        const auto info = Refuses("Name", id) ? std::nullopt : outlookmodel::ReadFolder(id);
        if (info)
            name = info->name;
        return answer(bool(info));
    }
    // Walks from the folder up to the store, whose parent is 0, putting each name in front. For
    // Inbox in the store Mailbox it builds \Inbox, then \Mailbox\Inbox, and the last step adds one
    // more backslash: \\Mailbox\Inbox. A folder missing on the way fails the call, and the depth
    // limit also ends a chain of parents that runs in a circle.
    int FolderPath(std::string& path) override
    {
        if (Refuses("FolderPath", id))
            return kOutlookFailed;
        std::string built;
        int32_t at = id;
        // A parent chain longer than any store could hold is a broken store.
        for (int depth = 0; at != 0; ++depth) {
            const auto info = outlookmodel::ReadFolder(at);
            if (!info || depth > 10000)
                return kOutlookFailed;
            built = '\\' + info->name + built;
            at = info->parent;
        }
        path = '\\' + built;
        return kOutlookOk;
    }
    int DefaultItemType(int32_t& type) override
    {
        const auto info = Refuses("DefaultItemType", id) ? std::nullopt : outlookmodel::ReadFolder(id);
        if (info)
            type = info->defaultItemType;
        return answer(bool(info));
    }
    // Defined below the class Folders, because creating one needs the complete type, and that
    // class in turn creates Folder objects.
    int Folders(std::unique_ptr<plat::OutlookFolders>& folders) override;
    int Items(std::unique_ptr<plat::OutlookItems>& items) override
    {
        if (Refuses("Items", id) || !outlookmodel::ReadFolder(id))
            return kOutlookFailed;
        items = std::make_unique<::Items>(id);
        return kOutlookOk;
    }

    const int32_t id;
};

// The sub-folders of a folder, or the stores (owner 0).
class Folders final : public plat::OutlookFolders {
public:
    explicit Folders(int32_t owner) : m_owner(owner) {}

    int Count(int32_t& count) override
    {
        if (Refuses("Folders.Count", m_owner))
            return kOutlookFailed;
        count = int32_t(Ids()->size());
        return kOutlookOk;
    }
    int Item(int32_t index, std::unique_ptr<plat::OutlookFolder>& folder) override
    {
        const auto ids = Ids();
        if (Refuses("Folders.Item", m_owner) || index < 1 || std::size_t(index) > ids->size())
            return kOutlookFailed;
        folder = std::make_unique<Folder>((*ids)[std::size_t(index) - 1]);
        return kOutlookOk;
    }
    int Add(const std::string& name, std::unique_ptr<plat::OutlookFolder>& folder) override
    {
        // The refusal and the owner are checked before the store is touched. Owner 0 stands for
        // the list of stores, to which no folder can be added. The ids AddFolder gives start at 1,
        // so a positive id means success.
        const int32_t id = Refuses("Folders.Add", m_owner) || m_owner == 0
                               ? -1
                               : outlookmodel::AddFolder(m_owner, name);
        if (id > 0)
            folder = std::make_unique<Folder>(id);
        return answer(id > 0);
    }

private:
    std::shared_ptr<const std::vector<int32_t>> Ids() const
    {
        // The stores are listed at the top of the store's own folder, as they have no parent
        // folder to hold a folders.txt.
        return outlookmodel::ReadIds(m_owner == 0 ? outlookmodel::StoreFolder() + "stores.txt"
                                                  : outlookmodel::FolderDir(m_owner) + "folders.txt");
    }

    const int32_t m_owner;
};

int Folder::Folders(std::unique_ptr<plat::OutlookFolders>& folders)
{
    if (Refuses("Folders", id) || !outlookmodel::ReadFolder(id))
        return kOutlookFailed;
    folders = std::make_unique<::Folders>(id);
    return kOutlookOk;
}

// The first id in contacts.txt, or 0 when the file is missing or holds no number. Callers must
// still ask ReadFolder whether that folder exists, as the list is not checked against the folders
// here.
int32_t defaultContactsFolder()
{
    const auto ids = outlookmodel::ReadIds(outlookmodel::StoreFolder() + "contacts.txt");
    return ids->empty() ? 0 : ids->front();
}

class Namespace final : public plat::OutlookNamespace {
public:
    int Folders(std::unique_ptr<plat::OutlookFolders>& folders) override
    {
        // Asked with id 0, so the switch Folders@0 fails this call alone, while Folders@3 fails
        // the call of the same name on folder 3 and plain Folders fails both.
        if (Refuses("Folders", 0))
            return kOutlookFailed;
        folders = std::make_unique<::Folders>(0);
        return kOutlookOk;
    }
    int GetDefaultFolder(int32_t type, std::unique_ptr<plat::OutlookFolder>& folder) override
    {
        const int32_t id = defaultContactsFolder();
        if (Refuses("GetDefaultFolder") || type != plat::kOutlookContactsFolder || !outlookmodel::ReadFolder(id))
            return kOutlookFailed;
        folder = std::make_unique<Folder>(id);
        return kOutlookOk;
    }
};

class Application final : public plat::OutlookApplication {
public:
    int GetNameSpace(const std::string& type, std::unique_ptr<plat::OutlookNamespace>& space) override
    {
        if (Refuses("GetNameSpace") || type != "MAPI")
            return kOutlookFailed;
        space = std::make_unique<Namespace>();
        return kOutlookOk;
    }
    // Only contacts can be made here, and they go to the default contacts folder once saved;
    // Items::Add makes an item for a folder of choice.
    int CreateItem(int32_t type, std::unique_ptr<plat::OutlookItem>& item) override
    {
        const int32_t folder = defaultContactsFolder();
        if (Refuses("CreateItem") || type != plat::kOutlookContactItem || !outlookmodel::ReadFolder(folder))
            return kOutlookFailed;
        item = std::make_unique<Item>(folder, 0, Item::Kind::Contact);
        return kOutlookOk;
    }
};

// ---------------------------------------------------------------- wrappers

// What both wrappers share: the bound item, which only this component's
// items can be.
class Bound {
protected:
    // A null item or one of another implementation fails the cast and is turned down. A wrapper
    // that was already bound keeps its former item then.
    int Bind(std::shared_ptr<plat::OutlookItem> item)
    {
        auto* own = dynamic_cast<Item*>(item.get());
        if (!own || Refuses("SetItem", own->id))
            return kOutlookFailed;
        // Shares the ownership of the item passed in while pointing at the derived class, so the
        // item lives at least as long as the wrapper holds it. The raw pointer was taken before
        // the move empties the argument.
        m_item = std::shared_ptr<Item>(std::move(item), own);
        return kOutlookOk;
    }
    // The bound item, when the call is allowed on it.
    Item* Use(const char* member, Item::Kind kind) const
    {
        // The fault switches are asked last, so a call without an item or on the wrong kind fails
        // without being traced. The pointer returned belongs to m_item and holds only while that
        // item stays bound.
        return m_item && m_item->kind == kind && !Refuses(member, m_item->id) ? m_item.get() : nullptr;
    }

    std::shared_ptr<Item> m_item;
};

class MailWrapper final : public plat::OutlookMailWrapper, private Bound {
public:
    int SetItem(std::shared_ptr<plat::OutlookItem> item) override { return Bind(std::move(item)); }
    int Class(int32_t& value) override
    {
        // Class is the one property a mail wrapper gives for a contact. A contact that is refused
        // here falls through to Property, which wants a mail item and so fails as well.
        if (m_item && m_item->kind == Item::Kind::Contact && !Refuses("Class", m_item->id)) {
            value = kContactClass;
            return kOutlookOk;
        }
        return Property("Class", [&](const outlookmodel::MailProps& p) {
            value = p.itemClass;
            return true;
        });
    }
    int SentOn(plat::OutlookDateTime& value) override
    {
        return Property("SentOn", [&](const outlookmodel::MailProps& p) {
            int fields[6] = {};
            char end = 0;
            // The trailing %c catches text after the seconds: 2024-03-05 10:20:30 fills six fields
            // and passes, the same with an x behind it fills seven, and a date without a time
            // fills three. Both of the latter fail and leave the caller's value alone.
            if (std::sscanf(p.sentOn.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &fields[0], &fields[1], &fields[2],
                            &fields[3], &fields[4], &fields[5], &end)
                != 6)
                return false;
            value = {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
            return true;
        });
    }
    int Subject(std::string& value) override
    {
        return Property("Subject", [&](const outlookmodel::MailProps& p) {
            value = p.subject;
            return true;
        });
    }
    int SenderEmailAddress(std::string& value) override
    {
        return Property("SenderEmailAddress", [&](const outlookmodel::MailProps& p) {
            value = p.sender;
            return true;
        });
    }
    int AttachmentsCount(int32_t& value) override
    {
        return Property("Attachments.Count", [&](const outlookmodel::MailProps& p) {
            value = p.attachments;
            return true;
        });
    }
    int Size(int32_t& value) override
    {
        return Property("Size", [&](const outlookmodel::MailProps& p) {
            value = p.size;
            return true;
        });
    }
    int SaveAs(const std::string& path, int32_t format) override
    {
        Item* item = Use("SaveAs", Item::Kind::Mail);
        if (!item || format != plat::kOutlookMessageFormat)
            return kOutlookFailed;
        // An import not yet saved exists only in the object, and the .eml in the store, if there
        // is one, still has the message from before it.
        if (item->pendingContent)
            return answer(writeWholeFile(path, *item->pendingContent));
        if (!item->id)
            return kOutlookFailed;
        std::error_code error;
        // This overload reports through the error code instead of throwing, so a missing .eml or
        // an unwritable target becomes an ordinary failed call.
        std::filesystem::copy_file(outlookmodel::ItemFile(item->folder, item->id, ".eml"), path,
                                   std::filesystem::copy_options::overwrite_existing, error);
        return answer(!error);
    }
    int Import(const std::string& path, int32_t format) override
    {
        Item* item = Use("Import", Item::Kind::Mail);
        const std::optional<std::string> message = item && format == plat::kOutlookMessageFormat
                                                       ? readWholeFile(path)
                                                       : std::nullopt;
        if (!message)
            return kOutlookFailed;
        // Both are set together, so that Save writes properties that belong to the message beside
        // them. They replace those of an earlier import; a failed import has returned above and
        // changes nothing.
        item->pendingProps = propsOfMessage(*message, QFileInfo(QFile::decodeName(path.c_str())).lastModified());
        item->pendingContent = *message;
        return kOutlookOk;
    }
    int Save() override
    {
        Item* item = Use("Save", Item::Kind::Mail);
        return answer(item && item->Save());
    }
    int Move(plat::OutlookFolder& folder) override
    {
        Item* item = Use("Move", Item::Kind::Mail);
        auto* target = dynamic_cast<Folder*>(&folder);
        // Only files in the store can be moved, so the item must be saved and have no import
        // waiting, and the target must be a folder of this component.
        if (!item || !target || !item->id || item->pendingContent)
            return kOutlookFailed;
        if (target->id == item->folder)
            return kOutlookOk;
        const int32_t id = outlookmodel::MoveItem(item->folder, item->id, target->id);
        if (id < 0)
            return kOutlookFailed;
        // The item gets a new number in the target folder, so the object has to follow, or its
        // next call would look for files that are no longer there.
        item->folder = target->id;
        item->id = id;
        return kOutlookOk;
    }

private:
    // The common path of the mail properties: check the item and the switches, fetch the
    // properties, then let the reader copy out its value. The reader runs only when there are
    // properties, and it can still fail the call by returning false.
    template <typename Read>
    int Property(const char* member, Read read) const
    {
        const Item* item = Use(member, Item::Kind::Mail);
        const std::optional<outlookmodel::MailProps> props = item ? item->Props() : std::nullopt;
        return answer(props && read(*props));
    }
};

class ContactWrapper final : public plat::OutlookContactWrapper, private Bound {
public:
    int SetItem(std::shared_ptr<plat::OutlookItem> item) override { return Bind(std::move(item)); }
    // Asks the switches under the property's own name, not Get, so a fault can be set for one
    // field, such as Department, alone.
    int Get(plat::OutlookContactField field, std::string& value) override
    {
        const Place place = PlaceOf(field);
        const Item* item = Use(place.member, Item::Kind::Contact);
        const std::shared_ptr<const VCard> card = item ? item->Card() : nullptr;
        if (card)
            value = card->Get(place.property, place.component);
        return answer(bool(card));
    }
    int Set(plat::OutlookContactField field, const std::string& value) override
    {
        const Place place = PlaceOf(field);
        Item* item = Use(place.member, Item::Kind::Contact);
        const std::shared_ptr<const VCard> read = item ? item->Card() : nullptr;
        if (!read)
            return kOutlookFailed;
        // The card may be the one the item keeps for its file, so the change goes into a copy. Its
        // text becomes the pending content, which the next Get or Set reads, so several changes
        // add up before Save writes them. A new contact has no card until Import gives it one, and
        // Set fails until then.
        VCard card = *read;
        card.Set(place.property, place.component, value);
        item->pendingContent = card.Text();
        return kOutlookOk;
    }
    int SaveAs(const std::string& path) override
    {
        const Item* item = Use("SaveAs", Item::Kind::Contact);
        const std::shared_ptr<const VCard> card = item ? item->Card() : nullptr;
        return answer(card && writeWholeFile(path, card->Text()));
    }
    int Import(const std::string& path) override
    {
        Item* item = Use("Import", Item::Kind::Contact);
        const std::optional<std::string> text = item ? readWholeFile(path) : std::nullopt;
        if (!text || !VCard(*text).IsCard())
            return kOutlookFailed;
        // The text kept is the parsed card written out again, not the bytes of the file. Content
        // that is not a card has been turned down above, with the item unchanged.
        item->pendingContent = VCard(*text).Text();
        return kOutlookOk;
    }
    int Save() override
    {
        Item* item = Use("Save", Item::Kind::Contact);
        return answer(item && item->Save());
    }

private:
    // Where a property lives in the vCard.
    struct Place {
        const char* member;
        const char* property;
        int component;
    };
    // Components count from 0 within a structured value: ORG holds the company and then its unit,
    // so Department is 1, and N ends with the suffixes as its fifth part, so Suffix is 4. The
    // properties used whole have -1.
    static Place PlaceOf(plat::OutlookContactField field)
    {
        switch (field) {
        case plat::OutlookContactField::FullName:
            return {"FullName", "FN", -1};
        case plat::OutlookContactField::CompanyName:
            return {"CompanyName", "ORG", 0};
        case plat::OutlookContactField::IMAddress:
            return {"IMAddress", "IMPP", -1};
        case plat::OutlookContactField::Department:
            return {"Department", "ORG", 1};
        case plat::OutlookContactField::Title:
            return {"Title", "TITLE", -1};
        case plat::OutlookContactField::Suffix:
            return {"Suffix", "N", 4};
        }
        return {"", "", -1};
    }
};

} // namespace

// The components' class factory: a ProgID's object, or null when the
// component refuses or the calling thread's runtime is not initialised.
extern "C" __attribute__((visibility("default"))) plat::OutlookObject* OutlookModelCreateObject(const char* progId)
{
    // Comes before the switches are asked, so that faults.txt as it stands now decides about this
    // very call.
    takeInTheStore();
    const std::string id = progId ? progId : "";
    // The depth is that of the calling thread, so an initialise on another thread does not help.
    // It is checked first, which keeps such calls out of the trace.
    if (depths().Get() == 0 || Refuses(id))
        return nullptr;
    // The object is handed over as a plain pointer, and nothing here keeps hold of it: it is the
    // caller's to release.
    if (id == "Outlook.Application")
        return new Application;
    if (id == "Redemption.SafeMailItem" || id == "RJOutlookExtract.SafeMailItem")
        return new MailWrapper;
    if (id == "RJOutlookExtract.SafeContactItem")
        return new ContactWrapper;
    return nullptr;
}

extern "C" __attribute__((visibility("default"))) int OutlookModelCoInitialize()
{
    takeInTheStore();
    // A refused call leaves the depth as it was, so objects still cannot be created on a thread
    // that had no earlier initialise.
    if (Refuses("CoInitialize"))
        return kOutlookFailed;
    depths().Add(1);
    return kOutlookOk;
}

extern "C" __attribute__((visibility("default"))) int OutlookModelCoUninitialize()
{
    depths().Add(-1);
    return kOutlookOk;
}

extern "C" __attribute__((visibility("default"))) int OutlookModelCoDepth()
{
    return depths().Get();
}
