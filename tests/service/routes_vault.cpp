// The vault endpoint "/vault/": a file store per account under
// D/accounts/<serial>/vault/, driven by multipart commands. Errors are answered
// with HTTP 200 and "ERROR:RJVDP1:<code>\n": 2 not found, 3 exists, 4 refused
// path, 5 bad request, 29 no live session.
#include "routes_vault.h"

#include "Files.h"
#include "ServiceStandIn.h"
#include "routes.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>

#include <sys/stat.h>
#include <utime.h>

namespace svc {

namespace fs = std::filesystem;

namespace {

// Left unscoped so that a code converts by itself to the int that Error() and VaultError() take.
enum : int { kNotFound = 2, kExists = 3, kRefused = 4, kBadRequest = 5, kNoSession = 29 };

// Used both ways: ListLine() prints modification times with it and Put() parses the upload's time
// with it. Both work in local time, so a listed time can be sent back unchanged.
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

// Each digit carries 4 random bits, so the 32 digits of a session token hold 128 bits and the 16
// of a link key 64.
std::string FreshHex(int digits)
{
    std::random_device random;
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < digits; ++i)
        text += hex[random() % 16];
    return text;
}

// A path inside the vault, as components under its root ("" is the root).
struct VaultPath {
    // Holds no empty and no "." component either, so two spellings of one path compare equal and
    // Copy() can test prefixes on the text.
    std::string rel;   // "a/b/c", no leading or trailing '/'

    // The form the listing prints: a '|' is doubled because it separates the fields, and a folder
    // ends in '/'. Folder "a|b" becomes "/a||b/"; the root stays a single "/".
    std::string Listed(bool folder) const
    {
        std::string text = "/" + rel + (folder && !rel.empty() ? "/" : "");
        std::string escaped;
        for (char c : text)
            escaped += c == '|' ? std::string("||") : std::string(1, c);
        return escaped;
    }
};

// folder + "/" + name as a path under the root; nullopt for "..", a NUL or a '\'.
std::optional<VaultPath> Resolve(const std::string& folder, const std::string& name)
{
    // Folder "/a//b/" with name "./c.txt" joins to "/a//b//./c.txt" and comes out as "a/b/c.txt".
    // Two empty arguments join to "/" and give the root.
    const std::string joined = folder + "/" + name;
    // The search is for the two characters anywhere, so a plain name such as "a..b" is refused as
    // well.
    if (joined.find("..") != std::string::npos || joined.find('\0') != std::string::npos ||
        joined.find('\\') != std::string::npos)
        return std::nullopt;
    VaultPath path;
    size_t start = 0;
    // `start` may equal the size after a trailing '/', where substr() still gives an empty part.
    // One step further substr() would throw, which the condition prevents.
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos)
            end = joined.size();
        const std::string part = joined.substr(start, end - start);
        if (!part.empty() && part != ".")
            path.rel += (path.rel.empty() ? "" : "/") + part;
        start = end + 1;
    }
    return path;
}

// One command on one account's tree, with the account's side tree of extras
// ("n1,n2" of an upload), which follows every rename, copy and delete.
class VaultRequest {
public:
    // Needs a call with an account, which Vault() checks first. The root is created here so that
    // listing a new account's vault gives an empty list instead of code 2.
    VaultRequest(Call& call, httplib::Response& res)
        : m_call(call), m_res(res), m_root(call.account->folder + "vault"),
          m_extras(call.account->folder + "vault-extra")
    {
        std::error_code ec;
        fs::create_directories(m_root, ec);
    }

    void Answer(const std::string& text) { m_res.set_content(text, "text/plain"); }
    void Error(int code) { Answer(VaultError(code)); }
    std::string Param(int n) const { return m_call.Field("param" + std::to_string(n)); }
    std::string Option(int n) const { return m_call.Field("option" + std::to_string(n)); }

    // The root is handled apart because joining an empty path would leave a trailing separator,
    // and parent_path() would then name the vault itself instead of the folder above.
    fs::path File(const VaultPath& p) const { return p.rel.empty() ? fs::path(m_root) : m_root / fs::path(p.rel); }
    // Extras lie under the same relative path as their file: those of "a/b.txt" are in
    // "vault-extra/a/b.txt".
    fs::path Extra(const VaultPath& p) const { return m_extras / fs::path(p.rel); }

    // The path of parameters a and b, answering code 4 when it is refused.
    std::optional<VaultPath> Path(int a, int b)
    {
        // On nullopt the error is already answered, so a caller has only to return.
        auto path = Resolve(Param(a), Param(b));
        if (!path)
            Error(kRefused);
        return path;
    }

    // Whether the entry exists as the kind the flag names ("F" file, "D" folder).
    bool IsKind(const VaultPath& p, const std::string& flag) const
    {
        // Anything but "D", even an empty flag, asks for a regular file. A missing entry is
        // neither kind and gives false without throwing.
        std::error_code ec;
        return flag == "D" ? fs::is_directory(File(p), ec) : fs::is_regular_file(File(p), ec);
    }

    void List();
    void Put();
    void Get();
    void GetSize();
    void Rename();
    void Delete();
    // Serves both COPY and MOVE; `move` only decides how Transfer() carries the entry over.
    void Copy(bool move);
    void Create();
    void Info();

private:
    // For a folder, the sum of the regular files at every depth: files of 10 and 5 bytes give 15,
    // and subfolders add nothing themselves. An error while walking ends the loop with the sum so
    // far.
    static uint64_t SizeOf(const fs::path& p)
    {
        std::error_code ec;
        if (fs::is_regular_file(p, ec))
            return fs::file_size(p, ec);
        uint64_t sum = 0;
        for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file(ec))
                sum += it->file_size(ec);
        return sum;
    }

    // One entry as kind, path, size, "RW", time, extras and a fixed number. A 12-byte file
    // "a/b.txt" without extras gives "F|/a/b.txt|12|RW|<time>|0,0|123456789". Folders are listed
    // with size 0.
    std::string ListLine(const fs::directory_entry& entry) const
    {
        std::error_code ec;
        const bool folder = entry.is_directory(ec);
        // Taken relative to the vault root, not to the listed folder, so entries of a subfolder
        // still show their full path.
        const VaultPath path{fs::relative(entry.path(), m_root, ec).generic_string()};
        struct stat st {};
        ::stat(entry.path().c_str(), &st);
        // The listing has no way to write an empty field ("||" is a '|' inside one).
        std::string extra = "0,0";
        if (!folder)
            ReadFile(Extra(path).string(), extra);
        const std::string time =
            QDateTime::fromSecsSinceEpoch(st.st_mtime).toString(QString::fromLatin1(kTimeFormat)).toStdString();
        return std::string(folder ? "D" : "F") + "|" + path.Listed(folder) + "|" +
               std::to_string(folder ? 0 : uint64_t(st.st_size)) + "|RW|" + time + "|" + extra + "|123456789\n";
    }

    // Moves or copies an entry and its extras.
    bool Transfer(const VaultPath& from, const VaultPath& to, bool move)
    {
        // The result speaks for the entry alone; trouble with the extras does not undo or fail it.
        // Callers check beforehand that `to` does not exist, since a rename would replace a file
        // there.
        std::error_code ec;
        // Without the recursive option a copied folder would arrive without its subfolders.
        const auto apply = [&](const fs::path& a, const fs::path& b) {
            std::error_code e;
            if (move)
                fs::rename(a, b, e);
            else
                fs::copy(a, b, fs::copy_options::recursive, e);
            return !e;
        };
        if (!apply(File(from), File(to)))
            return false;
        // A folder from Create() has no counterpart among the extras until something is uploaded
        // below it. For the same reason the target's parent may be missing there and is made
        // first.
        if (fs::exists(Extra(from), ec)) {
            fs::create_directories(Extra(to).parent_path(), ec);
            apply(Extra(from), Extra(to));
        }
        return true;
    }

    Call& m_call;
    httplib::Response& m_res;
    fs::path m_root;
    fs::path m_extras;
};

// Option 1 is a set of letters: 'F' files, 'D' folders, 'R' all depths. "DR" lists every folder of
// the subtree; "R" or an empty option names no kind and so gets both.
void VaultRequest::List()
{
    const auto folder = Resolve(Param(1), "");
    if (!folder)
        return Error(kRefused);
    if (!IsKind(*folder, "D"))
        return Error(kNotFound);
    const std::string letters = Option(1);
    const bool recursive = letters.find('R') != std::string::npos;
    bool files = letters.find('F') != std::string::npos;
    bool folders = letters.find('D') != std::string::npos;
    if (!files && !folders)
        files = folders = true;
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    // Has its own error code, so a failed query of one entry's kind does not end the walk, which
    // stops on `ec`.
    const auto keep = [&](const fs::directory_entry& e) {
        std::error_code k;
        if (e.is_directory(k) ? folders : files)
            entries.push_back(e);
    };
    if (recursive) {
        for (auto it = fs::recursive_directory_iterator(File(*folder), ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            keep(*it);
    } else {
        for (auto it = fs::directory_iterator(File(*folder), ec); !ec && it != fs::directory_iterator();
             it.increment(ec))
            keep(*it);
    }
    // Directory iteration has no fixed order. Sorting makes the answer repeatable and puts a
    // folder ahead of its contents.
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    // The same four bytes that Vault() demands in the "OSTRIK" field of a command. An empty folder
    // is answered with just these.
    std::string listing("RJ\x05\x03", 4);
    for (const auto& entry : entries)
        listing += ListLine(entry);
    m_res.set_content(listing, "application/octet-stream");
}

// Parameters 1 and 2 are the folder and name; option 1 is "O" to overwrite, 2 the file's time, 3
// and 4 its extras. The content already lies on disk at the part's storedPath and is moved into
// the tree.
void VaultRequest::Put()
{
    // When several parts qualify, the last one is taken.
    const Part* upload = nullptr;
    for (const Part& part : m_call.record.parts)
        if (part.name == "file" && !part.storedPath.empty())
            upload = &part;
    const auto path = Path(1, 2);
    if (!path)
        return;
    std::error_code ec;
    // A missing upload or name counts before a missing target folder: the first gives code 5, the
    // second code 2.
    if (!upload || Param(2).empty() || !fs::is_directory(File(*path).parent_path(), ec))
        return Error(!upload || Param(2).empty() ? kBadRequest : kNotFound);
    if (fs::exists(File(*path), ec) && Option(1) != "O")
        return Error(kExists);
    // With "O" an existing folder gets past the check above, so it is refused here. The rename
    // replaces an existing file in one step, and it leaves nothing at storedPath for the cleanup
    // at the end of Vault() to delete.
    if (fs::is_directory(File(*path), ec) || std::rename(upload->storedPath.c_str(), File(*path).c_str()) != 0)
        return Error(kRefused);
    // With an empty or unreadable time the file keeps the one it has.
    const QDateTime date = QDateTime::fromString(QString::fromStdString(Option(2)), QString::fromLatin1(kTimeFormat));
    if (date.isValid()) {
        const utimbuf times{time_t(date.toSecsSinceEpoch()), time_t(date.toSecsSinceEpoch())};
        ::utime(File(*path).c_str(), &times);
    }
    // The side folder may not exist yet, even where the vault folder does. Options "7" and "9" are
    // stored as "7,9", which ListLine() prints back as they are.
    fs::create_directories(Extra(*path).parent_path(), ec);
    WriteFileAtomic(Extra(*path).string(), Option(3) + "," + Option(4));
    Answer("OK");
}

void VaultRequest::Get()
{
    const auto path = Path(1, 2);
    if (!path)
        return;
    if (!IsKind(*path, "F"))
        return Error(kNotFound);
    StreamFile(m_call, m_res, File(*path).string(), "application/octet-stream");
}

// Works on folders too when parameter 3 is "D", answering the sum from SizeOf(), such as
// "SIZE=15".
void VaultRequest::GetSize()
{
    const auto path = Path(1, 2);
    if (!path)
        return;
    if (!IsKind(*path, Param(3)))
        return Error(kNotFound);
    Answer("SIZE=" + std::to_string(SizeOf(File(*path))));
}

// Old and new name are both resolved against the folder in parameter 1, so the entry stays where
// it is.
void VaultRequest::Rename()
{
    const auto from = Path(1, 2);
    // The second path is tried only if the first was accepted, so at most one refusal is answered.
    const auto to = from ? Path(1, 3) : std::nullopt;
    if (!to)
        return;
    std::error_code ec;
    if (!IsKind(*from, Param(4)))
        return Error(kNotFound);
    // A '/' would turn the rename into a move to another folder, and an empty name would resolve
    // to the containing folder.
    if (Param(3).empty() || Param(3).find('/') != std::string::npos)
        return Error(kBadRequest);
    if (fs::exists(File(*to), ec))
        return Error(kExists);
    Transfer(*from, *to, true) ? Answer("OK") : Error(kRefused);
}

void VaultRequest::Delete()
{
    const auto path = Path(1, 2);
    if (!path)
        return;
    // An empty path is the vault itself, which remove_all() would take away with everything in it.
    if (path->rel.empty())
        return Error(kRefused);
    if (!IsKind(*path, Param(3)))
        return Error(kNotFound);
    std::error_code ec;
    fs::remove_all(File(*path), ec);
    // Extras left behind would be listed for a file later copied or moved to this path without any
    // of its own.
    fs::remove_all(Extra(*path), ec);
    Answer("OK");
}

// The entry keeps its name: folder "/a", name "x.txt" and target "/b" lead to "b/x.txt". The check
// against copying into itself compares with a '/' added, so "a" may go to "ab/a" but not to "a/a".
void VaultRequest::Copy(bool move)
{
    const auto from = Path(1, 2);
    const auto to = from ? Path(3, 2) : std::nullopt;
    if (!to)
        return;
    std::error_code ec;
    // The root itself cannot be copied or moved; it gets code 2, like a missing source or target
    // folder.
    if (from->rel.empty() || !IsKind(*from, Param(4)) || !fs::is_directory(File(*to).parent_path(), ec))
        return Error(kNotFound);
    // Comes before the nesting check, so copying an entry onto itself gives code 3.
    if (fs::exists(File(*to), ec))
        return Error(kExists);
    // A folder cannot go into itself.
    if (to->rel.rfind(from->rel + "/", 0) == 0)
        return Error(kRefused);
    Transfer(*from, *to, move) ? Answer("OK") : Error(kRefused);
}

void VaultRequest::Create()
{
    const auto path = Path(1, 2);
    if (!path)
        return;
    std::error_code ec;
    // The root always counts as existing.
    if (path->rel.empty() || fs::exists(File(*path), ec))
        return Error(kExists);
    // Only one level is created per request, so the parent must already be there.
    if (!fs::is_directory(File(*path).parent_path(), ec))
        return Error(kNotFound);
    fs::create_directory(File(*path), ec) ? Answer("Dossier cr\xC3\xA9\xC3\xA9") : Error(kRefused);
}

void VaultRequest::Info()
{
    // Counts the bytes of the stored files only; the extras lie outside m_root and are left out.
    Answer("SPACE_MAX=" + m_call.account->Value("vault_max") + "|SPACE_USED=" + std::to_string(SizeOf(m_root)));
}

// The tag field of a link request: "RJ\x05\x02", an optional blank,
// "command=<word>", then sections "#<name>=" of values "<length>|<text>|"
// (length in characters), ended by "#;".
struct LinkRequest {
    std::string command;
    // Values keep their order. A section without values is still entered, and a name that occurs
    // twice collects the values of both.
    std::map<std::string, std::vector<QString>> sections;
};

// A field with "#options=1|x|#comment=0||#;" after the command gives options ["x"] and comment
// [""]. Any departure from the format rejects the whole field.
std::optional<LinkRequest> ParseLinkField(const std::string& field)
{
    if (field.compare(0, 4, std::string("RJ\x05\x02", 4)) != 0)
        return std::nullopt;
    // Lengths are counted in QString units, not bytes: an accented letter such as "é" counts 1
    // here but takes two bytes in UTF-8.
    const QString text = QString::fromStdString(field.substr(4));
    qsizetype at = text.startsWith(QLatin1Char(' ')) ? 1 : 0;
    if (text.mid(at, 8) != QLatin1String("command="))
        return std::nullopt;
    at += 8;
    const qsizetype hash = text.indexOf(QLatin1Char('#'), at);
    if (hash < 0)
        return std::nullopt;
    LinkRequest link;
    link.command = text.mid(at, hash - at).toStdString();
    at = hash;
    // At the top of each round `at` lies inside the text; the check at the end of the loop keeps
    // this true, so text.at(at) is in range.
    while (text.mid(at, 2) != QLatin1String("#;")) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), at);
        if (text.at(at) != QLatin1Char('#') || eq < 0)
            return std::nullopt;
        auto& values = link.sections[text.mid(at + 1, eq - at - 1).toStdString()];
        at = eq + 1;
        // A digit starts another value. Any other character ends the section, and the outer loop
        // then accepts only '#'.
        while (at < text.size() && text.at(at).isDigit()) {
            const qsizetype bar = text.indexOf(QLatin1Char('|'), at);
            bool ok = false;
            const qsizetype length = bar < 0 ? -1 : text.mid(at, bar - at).toLongLong(&ok);
            // bar + 1 + length is the place of the closing '|'. For "2|hi|" starting at 0 the
            // first bar is at 1 and the closing one at 4, and the next value starts at 5.
            if (!ok || length < 0 || bar + 1 + length >= text.size() || text.at(bar + 1 + length) != QLatin1Char('|'))
                return std::nullopt;
            values.push_back(text.mid(bar + 1, length));
            at = bar + 2 + length;
        }
        if (at >= text.size())
            return std::nullopt;
    }
    // Nothing may follow the closing "#;".
    if (at + 2 != text.size())
        return std::nullopt;
    return link;
}

// Checks the shape of the request and keeps only the new key; ids, types, options and comment are
// not stored. LINK_CREATE needs as many types as ids, and at least one.
void Link(Call& call, httplib::Response& res, const LinkRequest& link)
{
    VaultControl& vault = call.service.vault();
    // A missing section counts as 0, the same as an empty one.
    const auto count = [&](const char* name) {
        const auto it = link.sections.find(name);
        return it == link.sections.end() ? size_t(0) : it->second.size();
    };
    const bool common = count("options") == 1 && count("comment") == 1;
    if (link.command == "LINK_CREATE" && common && count("id") > 0 && count("id") == count("type")) {
        res.set_content(call.service.BaseUrl() + "/vault/link/|" + vault.NewLinkKey(), "text/plain");
    } else if (link.command == "LINK_UPDATE" && common && count("link") == 1) {
        const bool known = vault.IsLinkKey(link.sections.at("link")[0].toStdString());
        res.set_content(known ? "OK" : VaultError(kNotFound), "text/plain");
    } else {
        res.set_content(VaultError(kBadRequest), "text/plain");
    }
}

// Built before any request thread runs (a function-local table would be
// built by the first request while another may already read it, as far as the
// thread checker, which does not see into this uninstrumented code, can tell).
const std::map<std::string, void (*)(VaultRequest&)> kCommands{
    {"LIST", [](VaultRequest& r) { r.List(); }},
    {"PUT", [](VaultRequest& r) { r.Put(); }},
    {"GET", [](VaultRequest& r) { r.Get(); }},
    {"GETSIZE", [](VaultRequest& r) { r.GetSize(); }},
    {"RENAME", [](VaultRequest& r) { r.Rename(); }},
    {"DELETE", [](VaultRequest& r) { r.Delete(); }},
    {"COPY", [](VaultRequest& r) { r.Copy(false); }},
    {"MOVE", [](VaultRequest& r) { r.Copy(true); }},
    {"CREATE", [](VaultRequest& r) { r.Create(); }},
    {"INFO", [](VaultRequest& r) { r.Info(); }},
};

// The order of the checks matters: account, given reply, format, login, session, then the command.
// Login comes ahead of the session check because it is what opens a session.
void Vault(Call& call, httplib::Response& res)
{
    if (!call.account) {
        SetStatusPage(res, 403);
        return;
    }
    VaultControl& vault = call.service.vault();
    const std::string serial = call.account->serial;
    // Without a "command" field the request is a link request, whose command word is inside
    // "OSTRIK".
    const bool isLink = !call.HasField("command");
    const std::optional<LinkRequest> link = isLink ? ParseLinkField(call.Field("OSTRIK")) : std::nullopt;
    const std::string command = isLink ? (link ? link->command : std::string()) : call.Field("command");

    std::string raw;
    // A given reply goes out even for a malformed request or one without a session, and the
    // command itself is not carried out.
    if (vault.TakeReply(command, raw)) {
        res.set_content(raw, "text/plain");
    } else if ((isLink && !link) || (!isLink && call.Field("OSTRIK") != std::string("RJ\x05\x03", 4))) {
        res.set_content(VaultError(kBadRequest), "text/plain");
    } else if (command == "CHECK_LOGIN") {
        // An account without a vault login accepts nobody; otherwise an empty param1 could match
        // it.
        const bool accepted = !call.account->Value("vault_login").empty() &&
                              call.Field("param1") == call.account->Value("vault_login") &&
                              call.Field("param2") == call.account->Value("vault_password");
        if (accepted)
            res.set_header("Set-Cookie", "PHPSESSID=" + vault.NewToken(serial) + "; path=/");
        res.set_content(accepted ? "1" : "0", "text/plain");
    } else if (!vault.IsLive(serial, call.Field("PHPSESSID"))) {
        res.set_content(VaultError(kNoSession), "text/plain");
    } else if (isLink) {
        Link(call, res, *link);
    } else {
        // Built only after the session check, so a request turned away earlier creates no vault
        // folder.
        VaultRequest request(call, res);
        const auto it = kCommands.find(command);
        if (it == kCommands.end())
            request.Error(kBadRequest);
        else
            it->second(request);
    }
    // An upload that was not taken into the tree is dropped.
    for (const Part& part : call.record.parts)
        if (!part.storedPath.empty())
            std::remove(part.storedPath.c_str());
}

} // namespace

std::string VaultError(int code)
{
    return "ERROR:RJVDP1:" + std::to_string(code) + "\n";
}

// Earlier tokens of the account stay live, so it can have several sessions at once.
std::string VaultControl::NewToken(const std::string& serial)
{
    const std::string token = FreshHex(32);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tokens[token] = serial;
    return token;
}

// The token must have been given to this very account; one issued for another serial is not live.
bool VaultControl::IsLive(const std::string& serial, const std::string& token) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_tokens.find(token);
    return it != m_tokens.end() && it->second == serial;
}

// Link keys and queued replies are kept.
void VaultControl::ExpireTokens()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tokens.clear();
}

void VaultControl::ReplyOnce(const std::string& command, const std::string& raw)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies[command].push_back(raw);
}

// Hands out the oldest queued reply and removes it: after "A" and "B" were queued for a command,
// its third request is handled normally. `raw` is untouched on false.
bool VaultControl::TakeReply(const std::string& command, std::string& raw)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_replies.find(command);
    if (it == m_replies.end() || it->second.empty())
        return false;
    raw = it->second.front();
    it->second.pop_front();
    return true;
}

std::string VaultControl::NewLinkKey()
{
    const std::string key = FreshHex(16);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_links.insert(key);
    return key;
}

// Keys are not tied to an account, so one created under one serial is known under all.
bool VaultControl::IsLinkKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_links.count(key) > 0;
}

void RegisterVault(ServiceStandIn& service)
{
    service.Route("POST", "/vault/", Vault);
}

} // namespace svc
