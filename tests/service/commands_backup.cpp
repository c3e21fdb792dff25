// The backup's words of "gonogo.cgi" and the intake of what a backup uploads:
// items with their descriptions, and packages of them.
#include "Files.h"
#include "ServiceStandIn.h"
#include "routes.h"
#include "routes_logs.h"
#include "routes_script.h"
#include "routes_transfer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <zlib.h>

#include <cstdio>
#include <iostream>
#include <map>

namespace svc {

namespace {

std::map<std::string, std::string> ReadDesc(const std::string& path)
{
    std::map<std::string, std::string> values;
    std::string text;
    if (!ReadFile(path, text))
        return values;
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

// An uploaded item and its description, checked before anything is stored.
struct Item {
    std::string path;
    std::map<std::string, std::string> desc;
};

bool CheckItem(const std::string& path, Item& item)
{
    std::string bytes;
    item.path = path;
    item.desc = ReadDesc(path + ".desc");
    if (!ReadFile(path, bytes) || item.desc.empty()) {
        std::cerr << "backup intake: " << path << " without its description\n";
        return false;
    }
    if (item.desc["ACRC"] != CrcText(bytes) || item.desc["ASIZE"] != std::to_string(bytes.size())) {
        std::cerr << "backup intake: " << path << " does not match its description (ACRC "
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

// store/r<N>.enc and its listing line.
bool StoreItems(const Account& account, const std::vector<Item>& items)
{
    std::lock_guard<std::mutex> lock(AccountMutex());
    QDir().mkpath(QString::fromStdString(account.folder + "store"));
    std::string lines;
    for (const Item& item : items) {
        const std::string ref = "r" + std::to_string(NextNumber(account, "next_item"));
        if (std::rename(item.path.c_str(), (account.folder + "store/" + ref + ".enc").c_str()) != 0)
            return false;
        std::rename((item.path + ".desc").c_str(), (account.folder + "store/" + ref + ".desc").c_str());
        lines += ListingLine(item, ref);
    }
    std::string listing;
    ReadFile(account.folder + "listing.txt", listing);
    return WriteFileAtomic(account.folder + "listing.txt", listing + lines);
}

int TakeItem(ServiceStandIn&, const Account& account, const std::string& storedPath, const std::smatch&)
{
    Item item;
    if (!CheckItem(storedPath, item))
        return 500;
    return StoreItems(account, {item}) ? 200 : 500;
}

// Runs GNU tar with an argument list; its standard output, or false.
bool RunTar(const QStringList& arguments, QByteArray& out)
{
    QProcess tar;
    tar.start(QStringLiteral("tar"), arguments);
    if (!tar.waitForFinished(120000) || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0)
        return false;
    out = tar.readAllStandardOutput();
    return true;
}

// A package: regular files under bare names only, each item with its description.
int TakePackage(ServiceStandIn&, const Account& account, const std::string& storedPath, const std::smatch&)
{
    const QString archive = QString::fromStdString(storedPath);
    QByteArray names, verbose;
    if (!RunTar({QStringLiteral("-tzf"), archive}, names) || !RunTar({QStringLiteral("-tvzf"), archive}, verbose))
        return 500;
    const QList<QByteArray> nameList = names.split('\n');
    const QList<QByteArray> typeList = verbose.split('\n');
    QTemporaryDir unpacked(QString::fromStdString(account.folder + "unpack-XXXXXX"));
    std::vector<std::string> itemNames;
    for (int k = 0; k < nameList.size(); ++k) {
        const QByteArray& name = nameList[k];
        if (name.isEmpty())
            continue;
        if (name.contains('/') || name.contains("..") || k >= typeList.size() || !typeList[k].startsWith('-')) {
            std::cerr << "backup intake: refused entry " << name.toStdString() << " in " << storedPath << "\n";
            return 500;
        }
        if (!name.endsWith(".desc"))
            itemNames.push_back(name.toStdString());
    }
    QByteArray ignored;
    if (!unpacked.isValid() || !RunTar({QStringLiteral("-xzf"), archive, QStringLiteral("-C"), unpacked.path(),
                                        QStringLiteral("--no-same-owner"), QStringLiteral("--no-same-permissions")},
                                       ignored))
        return 500;
    std::vector<Item> items(itemNames.size());
    for (size_t k = 0; k < itemNames.size(); ++k)
        if (!CheckItem(unpacked.path().toStdString() + "/" + itemNames[k], items[k]))
            return 500;
    return StoreItems(account, items) ? 200 : 500;
}

uint64_t StoredBytes(const Account& account)
{
    uint64_t total = 0;
    const QDir store(QString::fromStdString(account.folder + "store"));
    for (const QFileInfo& file : store.entryInfoList({QStringLiteral("*.enc")}, QDir::Files))
        total += uint64_t(file.size());
    return total;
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
}

void Start(ScriptRequest& request, ScriptReply& reply)
{
    const Account& account = *request.call.account;
    const std::string size = request.Field("size");
    const uint64_t wanted = size.empty() ? 0 : std::stoull(size);
    if (SettingNumber(account, "usedsize") + wanted > SettingNumber(account, "maxsize")) {
        reply.result = "0";
        reply.Add("error", "espace insuffisant");
    }
}

void Accept(ScriptRequest&, ScriptReply&) {}

// The journal's result as the service keeps it, the date of the last backup
// and the space in use.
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
    settings["last_backup"] =
        QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).toStdString();
    settings["usedsize"] = std::to_string(StoredBytes(account));
    WriteSettings(account, settings);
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
