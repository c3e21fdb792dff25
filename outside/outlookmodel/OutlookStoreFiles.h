#pragma once

// The files of the Outlook stand-in under <platform root>/outlook/. Names
// never become file names, and every order is written out:
//   stores.txt          the ids of the top-level folders, in the namespace's order;
//   contacts.txt        the id of the default contacts folder;
//   f<id>/folder.txt    three lines: the name (UTF-8), the default item type
//                       and the parent's id (0 for a store);
//   f<id>/folders.txt   the sub-folder ids, one a line, in collection order;
//   f<id>/items.txt     the item ids, one a line, in collection order;
//   f<id>/<item>.props  an item's properties, "key TAB value" lines (MailProps);
//   f<id>/<item>.eml    its message;
//   f<id>/<item>.vcf    a contact: a vCard 3.0 file, UTF-8 with CR LF;
//   faults.txt          switches, one a line: a ProgID or member name fails
//                       every call of it, "<member>@<id>" its calls on one
//                       folder or item, "trace" appends every call to calls.txt.
// Item ids count per folder.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace outlookmodel {

// <platform root>/outlook/
std::string StoreFolder();
std::string FolderDir(int32_t folder);
std::string ItemFile(int32_t folder, int32_t item, const std::string& extension);

// The store's files are kept while they do not change (FileCache), and each
// read sees the changes made since the last one. A component that makes many
// reads per call takes the changes in only at each RefreshStore, so that its
// objects see the store as it stood when the call began; the store's own
// writers below take their changes in at once.
void KeepFilesUntilRefresh();
void RefreshStore();
// While the files are kept, a number that changes at every refresh: what was
// read under one number still holds. 0 while every read looks for changes.
uint64_t KeptGeneration();

// A whole file; null when it cannot be read.
std::shared_ptr<const std::string> ReadFile(const std::string& path);
// Replaces the file (a temporary file renamed into place).
bool WriteFile(const std::string& path, const std::string& bytes);

// The ids of a list file, one a line; none for a missing file.
std::shared_ptr<const std::vector<int32_t>> ReadIds(const std::string& path);
bool WriteIds(const std::string& path, const std::vector<int32_t>& ids);

struct FolderInfo {
    std::string name;
    int32_t defaultItemType = 0;
    int32_t parent = 0;
};
std::optional<FolderInfo> ReadFolder(int32_t id);
// A new folder at the end of the parent's sub-folders, of the parent's item
// type; its id is the highest + 1. -1 when the parent is missing, the name is
// empty or holds a line break, or the files cannot be written.
int32_t AddFolder(int32_t parent, const std::string& name);

// The keys of a .props file: class, senton ("yyyy-MM-dd HH:mm:ss", local
// time), subject, sender, attachments (a count) and size.
struct MailProps {
    int32_t itemClass = 43;
    std::string sentOn;
    std::string subject;
    std::string sender;
    int32_t attachments = 0;
    int32_t size = 0;
};
std::optional<MailProps> ReadMailProps(int32_t folder, int32_t item);
std::string FormatMailProps(const MailProps& props);

// An item's files by extension (".props", ".eml", ".vcf") and their bytes.
using ItemFiles = std::vector<std::pair<std::string, std::string>>;
// Writes the files of a new item and puts its id (the folder's highest + 1)
// at the end of items.txt; -1 on failure.
int32_t AddItem(int32_t folder, const ItemFiles& files);
bool RewriteItem(int32_t folder, int32_t item, const ItemFiles& files);
// Moves a saved item's files to the end of another folder under a new id;
// -1 on failure.
int32_t MoveItem(int32_t from, int32_t item, int32_t to);

// The switches of faults.txt for one call, which is traced first when "trace"
// is on: true when the call must fail. `id` is the folder's or item's the call
// is made on (0 for the namespace's folders and for an unsaved item), none
// for a ProgID.
bool Refuses(const std::string& member, int32_t id = -1);

} // namespace outlookmodel
