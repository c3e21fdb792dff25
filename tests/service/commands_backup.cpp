// The backup's words of "gonogo.cgi" and the intake of what a backup uploads:
// items with their descriptions, and packages of them.
#include "Files.h"
#include "Schedule.h"
#include "ServiceStandIn.h"
#include "StoredItems.h"
#include "routes.h"
#include "routes_logs.h"
#include "routes_script.h"
#include "routes_transfer.h"

#include <QDir>

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>

namespace svc {

namespace {

std::map<std::string, std::string> ParseDesc(const std::string& text)
{
    std::map<std::string, std::string> values;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 1;
    }
    return values;
}

std::string CrcText(const std::string& bytes)
{
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                            static_cast<uInt>(bytes.size()));
    char text[16];
    std::snprintf(text, sizeof text, "$%08lX", static_cast<unsigned long>(crc));
    return text;
}

// An uploaded item and its description, checked before anything is stored:
// a file of the upload folder (an item sent alone) or bytes read from a package.
struct Item {
    std::string name;
    std::string path;          // empty: the item is in `bytes`
    std::string bytes;
    std::string descText;
    std::map<std::string, std::string> desc;
};

bool CheckItem(Item& item)
{
    item.desc = ParseDesc(item.descText);
    if (item.desc.empty()) {
        std::cerr << "backup intake: " << item.name << " without its description\n";
        return false;
    }
    if (item.desc["ACRC"] != CrcText(item.bytes) || item.desc["ASIZE"] != std::to_string(item.bytes.size())) {
        std::cerr << "backup intake: " << item.name << " does not match its description (ACRC "
                  << item.desc["ACRC"] << ", ASIZE " << item.desc["ASIZE"] << ")\n";
        return false;
    }
    return true;
}

// The listing line of a stored item: a file line, or a mail line when the
// description is a mail item's ("AOBJ=1").
std::string ListingLine(const Item& item, const std::string& ref)
{
    auto value = [&item](const char* key) {
        const auto it = item.desc.find(key);
        return it == item.desc.end() ? std::string() : it->second;
    };
    const std::string zipped = value("AZIP") == "1" ? "1" : "0";
    if (value("AOBJ") == "1") {
        // The attachment flag is written "MPJ==1": the key "MPJ" and the value "=1".
        std::string attachment = value("MPJ");
        if (!attachment.empty() && attachment[0] == '=')
            attachment.erase(0, 1);
        return "1|" + value("ASUB") + "|" + value("MBOX") + "|" + value("MSIZE") + "|" + value("MSUJ") + "|" +
               value("MNOM") + "|" + value("MDAT") + "|" + attachment + "|" + ref + "|" + value("ASIZE") + "|" +
               value("FDTRN") + "|" + zipped + "|" + value("ACRC") + "|" + value("VERSION") + "\n";
    }
    return "0|" + value("ASUB") + "|" + value("FNAME") + "|" + ref + "|" + value("FSIZE") + "|" + value("ASIZE") +
           "|" + value("FDTRN") + "|" + value("ACRC") + "|" + zipped + "|" + value("FDMOD") + "|" +
           value("VERSION") + "\n";
}

// store/r<N>.enc with its description, and their listing lines appended: the
// numbers of all the items are reserved at once.
bool StoreItems(const Account& account, const std::vector<Item>& items)
{
    std::lock_guard<std::mutex> lock(AccountMutex());
    QDir().mkpath(QString::fromStdString(account.folder + "store"));
    uint64_t number = ReserveNumbers(account, "next_item", items.size());
    std::string lines;
    for (const Item& item : items) {
        const std::string ref = "r" + std::to_string(number++);
        const std::string stored = account.folder + "store/" + ref;
        const bool kept = item.path.empty()
            ? WriteWhole(stored + ".enc", item.bytes) && WriteWhole(stored + ".desc", item.descText)
            : std::rename(item.path.c_str(), (stored + ".enc").c_str()) == 0
                  && std::rename((item.path + ".desc").c_str(), (stored + ".desc").c_str()) == 0;
        if (!kept)
            return false;
        lines += ListingLine(item, ref);
    }
    return AppendFile(account.folder + "listing.txt", lines);
}

int TakeItem(ServiceStandIn&, const Account& account, const std::string& storedPath, const std::smatch&)
{
    Item item;
    item.name = item.path = storedPath;
    ReadFile(storedPath + ".desc", item.descText);   // none: refused below
    if (!ReadFile(storedPath, item.bytes) || !CheckItem(item))
        return 500;
    item.bytes.clear();   // the file itself is moved into the store
    return StoreItems(account, {item}) ? 200 : 500;
}

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

// Every entry of a gzip'd tar package in memory, in archive order; false for
// anything but regular files under bare names, or a damaged package.
bool ReadPackage(const std::string& path, std::vector<std::pair<std::string, std::string>>& entries)
{
    std::unique_ptr<archive, ArchiveCloser> reader(archive_read_new());
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_filename(reader.get(), path.c_str(), 1 << 16) != ARCHIVE_OK)
        return false;
    archive_entry* entry = nullptr;
    int rc;
    while ((rc = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        const char* raw = archive_entry_pathname(entry);
        const std::string name = raw ? raw : "";
        if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos
            || archive_entry_filetype(entry) != AE_IFREG) {
            std::cerr << "backup intake: refused entry " << name << " in " << path << "\n";
            return false;
        }
        std::string bytes;
        bytes.reserve(size_t(std::max<la_int64_t>(0, archive_entry_size(entry))));
        char buffer[65536];
        la_ssize_t n;
        while ((n = archive_read_data(reader.get(), buffer, sizeof buffer)) > 0)
            bytes.append(buffer, size_t(n));
        if (n < 0)
            return false;
        entries.emplace_back(name, std::move(bytes));
    }
    return rc == ARCHIVE_EOF;
}

// A package: regular files under bare names only, each item with its description.
int TakePackage(ServiceStandIn&, const Account& account, const std::string& storedPath, const std::smatch&)
{
    std::vector<std::pair<std::string, std::string>> entries;
    if (!ReadPackage(storedPath, entries))
        return 500;
    std::map<std::string, const std::string*> byName;
    for (const auto& [name, bytes] : entries)
        byName[name] = &bytes;
    std::vector<Item> items;
    for (const auto& [name, bytes] : entries) {
        if (name.size() >= 5 && name.compare(name.size() - 5, 5, ".desc") == 0)
            continue;
        Item item;
        item.name = storedPath + ":" + name;
        item.bytes = bytes;
        const auto desc = byName.find(name + ".desc");
        if (desc != byName.end())
            item.descText = *desc->second;
        if (!CheckItem(item))
            return 500;
        items.push_back(std::move(item));
    }
    return StoreItems(account, items) ? 200 : 500;
}

uint64_t SettingNumber(const Account& account, const std::string& key)
{
    const auto settings = ReadSettings(account);
    const auto it = settings.find(key);
    return it == settings.end() || it->second.empty() ? 0 : std::stoull(it->second);
}

void RequestGo(ScriptRequest& request, ScriptReply& reply)
{
    std::lock_guard<std::mutex> lock(AccountMutex());
    reply.Add("action", std::to_string(NextNumber(*request.call.account, "next_action")));
    if (request.Field("type_backup") == "10")
        NoteScheduledStart(*request.call.account, request.call.service.Now());
}

void Start(ScriptRequest& request, ScriptReply& reply)
{
    const Account& account = *request.call.account;
    const std::string size = request.Field("size");
    const uint64_t wanted = size.empty() ? 0 : std::stoull(size);
    if (StoredBytes(account) + wanted > SettingNumber(account, "maxsize")) {
        reply.result = "0";
        reply.Add("error", "espace insuffisant");
    }
}

void Accept(ScriptRequest&, ScriptReply&) {}

// The journal's result as the service keeps it, and the date of the last
// backup in the client's local time.
void EndOf(ScriptRequest& request, const std::string& result)
{
    const Account& account = *request.call.account;
    const std::string journal = account.folder + "journals/jnl." + request.Field("action") + ".jnl";
    std::string text;
    if (ReadFile(journal, text)) {
        const std::string from = "RESULTAT|JNL_PROCESSING\n";
        const size_t at = text.find(from);
        if (at != std::string::npos)
            WriteFileAtomic(journal, text.replace(at, from.size(), "RESULTAT|" + result + "\n"));
        request.call.service.logs().Invalidate(account.serial);
    }
    auto settings = ReadSettings(account);
    settings["last_backup"] = request.ClientNow().toString(QStringLiteral("dd/MM/yy HH:mm")).toStdString();
    WriteSettings(account, settings);
    // The versions beyond the account's count go once the backup is over; an
    // account without a count keeps them all.
    const int count = QString::fromStdString(settings["numversions"]).toInt();
    if (count > 0) {
        std::lock_guard<std::mutex> lock(AccountMutex());
        KeepNewestVersions(account, size_t(count));
    }
}

void End(ScriptRequest& request, ScriptReply&)
{
    EndOf(request, request.Field("canceled") == "1" ? "CANCELED_BYUSER" : "JNL_BACKUP_OK");
}

void ErrorEnd(ScriptRequest& request, ScriptReply&)
{
    const std::string code = request.Field("error_code");
    EndOf(request, code == "5" ? "JNL_SAVE_EMPTY" : code == "2" ? "JNL_BACKUP_REFUSED_OVERSIZE"
                   : code == "1" ? "JNL_BACKUP_ERRORS" : "JNL_BACKUP_FAILED");
}

void UserCancel(ScriptRequest& request, ScriptReply&)
{
    EndOf(request, "JNL_BACKUP_USER_CANCEL");
}

} // namespace

void RegisterBackup(ServiceStandIn& service)
{
    ScriptRegistry& script = service.script();
    script.On("BACKUP_REQUEST_GO", RequestGo);
    script.On("BACKUP_START", Start);
    script.On("BACKUP_FTP", Accept);
    script.On("NOOP", Accept);
    script.On("BACKUP_END", End);
    script.On("BACKUP_ERROR_END", ErrorEnd);
    script.On("BACKUP_USER_CANCEL", UserCancel);
    service.uploads().On("[0-9]+", TakeItem);
    service.uploads().On("pqt[0-9]*\\.tgz", TakePackage);
}

} // namespace svc
