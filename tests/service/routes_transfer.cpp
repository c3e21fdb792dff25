// The transfer scripts: "uploadv4.cgi" (files in), "download.cgi" (stored
// packages out) and "getlist.cgi" (the listing of everything stored).
#include "routes_transfer.h"

#include "Files.h"
#include "ServiceStandIn.h"
#include "routes.h"
#include "routes_logs.h"
#include "routes_script.h"

#include <QDir>
#include <QFile>

#include <zlib.h>

namespace svc {

namespace {

// Moves files in and out of an account's folder. An upload is renamed into incoming/ and handed to
// UploadIntake, which picks a handler by the file's name; a journal is unpacked into journals/ and
// the cached log archive dropped. Downloads stream one package from store/, and the listing is
// streamed from a gzip copy that is renewed when listing.txt changes. ForAccount wraps the three
// routes, so their handlers use the account without a check of their own.
bool IsBareName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Passes over parts without a file name or a stored file. The pointer leads into record.parts and
// is valid only as long as that vector is unchanged.
const Part* FilePart(const RequestRecord& record, const std::string& name)
{
    for (const Part& part : record.parts)
        if (part.name == name && !part.fileName.empty() && !part.storedPath.empty())
            return &part;
    return nullptr;
}

// jnl.<N>.jnl.gz: unpacked as journals/jnl.<N>.jnl; the log archive follows.
int TakeJournal(ServiceStandIn& service, const Account& account, const std::string& storedPath,
                const std::smatch& match)
{
    std::string packed, plain;
    if (!ReadFile(storedPath, packed) || !Gunzip(packed, plain))
        return 500;
    if (!WriteFileAtomic(account.folder + "journals/jnl." + match[1].str() + ".jnl", plain))
        return 500;
    // Follows the write: dropped earlier, the archive could be rebuilt from the old journals
    // before the new one is there.
    service.logs().Invalidate(account.serial);
    return 200;
}

void Upload(Call& call, httplib::Response& res)
{
    const std::string name = call.Field("nom");
    const Part* file = FilePart(call.record, "fichier");
    if (!IsBareName(name) || !file) {
        SetStatusPage(res, 400);
        return;
    }
    const std::string incoming = call.account->folder + "incoming/";
    const std::string stored = incoming + name;
    // The upload must lie on the same file system as incoming/, or the rename fails. An earlier
    // file of the same name is replaced.
    if (std::rename(file->storedPath.c_str(), stored.c_str()) != 0) {
        SetStatusPage(res, 500);
        return;
    }
    // Moved before the intake runs, so a handler can find the description beside the file.
    if (const Part* desc = FilePart(call.record, "desc"))
        std::rename(desc->storedPath.c_str(), (stored + ".desc").c_str());
    const int status = call.service.uploads().Take(call.service, *call.account, name, stored);
    if (status != 200) {
        SetStatusPage(res, status);
        return;
    }
    res.set_content("OK", "text/plain");
}

void Download(Call& call, httplib::Response& res)
{
    static const std::regex reference("[A-Za-z0-9_]+\\.enc");
    const Pairs fields = DecodeForm(call.record.body);
    std::string wanted;
    for (const auto& f : fields)
        if (f.first == "fichier")
            wanted = f.second;
    // The last "fichier" field counts. The pattern admits no slash and only the dot of the suffix,
    // which keeps the path inside store/: "p_1.enc" passes, "../p.enc" gets 400.
    if (!std::regex_match(wanted, reference)) {
        SetStatusPage(res, 400);
        return;
    }
    StreamFile(call, res, call.account->folder + "store/" + wanted, "application/octet-stream");
    if (const auto damage = call.service.damage().Take(wanted))
        ServedDamage::Apply(call, *damage);
}

// listing.txt gzip-compressed once into listing.gz, again when it changes.
std::mutex g_listingMutex;

bool PackListing(const std::string& plainPath, const std::string& packedPath)
{
    // Written aside and then renamed, so a reader that has the old listing.gz open keeps a whole
    // file.
    const std::string temp = packedPath + ".tmp";
    gzFile out = gzopen(temp.c_str(), "wb6");
    if (!out)
        return false;
    bool ok = true;
    // A missing listing.txt is no error: nothing is written, and gzclose still leaves a valid gzip
    // file with empty content.
    if (FILE* in = std::fopen(plainPath.c_str(), "rb")) {
        std::vector<char> buffer(1 << 20);
        size_t n;
        while (ok && (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
            ok = gzwrite(out, buffer.data(), static_cast<unsigned>(n)) == static_cast<int>(n);
        std::fclose(in);
    }
    // Closing writes out what zlib still holds, so its result counts. It stands before `ok` so
    // that it also runs after a failed write.
    ok = gzclose(out) == Z_OK && ok;
    return ok && std::rename(temp.c_str(), packedPath.c_str()) == 0;
}

void GetList(Call& call, httplib::Response& res)
{
    const std::string plain = call.account->folder + "listing.txt";
    const std::string packed = call.account->folder + "listing.gz";
    const std::string stampFile = packed + ".stamp";
    {
        std::lock_guard<std::mutex> lock(g_listingMutex);
        // Taken before packing, so a change during the packing shows as a difference at the next
        // request. The stamp file is written last; a failed packing is therefore tried again.
        const std::string stamp = FileStamp(plain);
        std::string kept;
        if (!ReadFile(stampFile, kept) || kept != stamp || FileStamp(packed).empty()) {
            if (!PackListing(plain, packed) || !WriteFileAtomic(stampFile, stamp)) {
                SetStatusPage(res, 500);
                return;
            }
        }
    }
    StreamFile(call, res, packed, "application/x-gzip");
}

// Every route here works on an account.
ServiceStandIn::Handler ForAccount(void (*handler)(Call&, httplib::Response&))
{
    return [handler](Call& call, httplib::Response& res) {
        if (!call.account) {
            SetStatusPage(res, 403);
            return;
        }
        handler(call, res);
    };
}

} // namespace

// The order of registration is the order in which Take tries the patterns.
void UploadIntake::On(const std::string& pattern, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back({std::regex(pattern), std::move(handler)});
}

int UploadIntake::Take(ServiceStandIn& service, const Account& account, const std::string& name,
                       const std::string& storedPath)
{
    Handler handler;
    // Refers to positions inside `name` and holds no copy, so `name` must stay alive until the
    // handler returns.
    std::smatch match;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Entry& entry : m_entries) {
            if (std::regex_match(name, match, entry.pattern)) {
                handler = entry.handler;
                break;
            }
        }
    }
    // Called after the lock is released, so a long unpacking does not hold up other uploads.
    return handler ? handler(service, account, storedPath, match) : 200;
}

void RegisterTransfer(ServiceStandIn& service)
{
    service.uploads().On("jnl\\.(.*)\\.jnl\\.gz", TakeJournal);
    service.Route("POST", "/cgi/uploadv4.cgi", ForAccount(Upload));
    service.Route("POST", "/cgi/download.cgi", ForAccount(Download));
    service.Route("", "/cgi/getlist.cgi", ForAccount(GetList));
}

} // namespace svc
