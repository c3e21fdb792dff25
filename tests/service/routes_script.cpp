// The command script "gonogo.cgi": INIT and GET_CONFIG here; other words are
// registered by their endpoint groups through ServiceStandIn::script().
#include "routes_script.h"

#include "Files.h"
#include "Schedule.h"
#include "ServiceStandIn.h"
#include "routes.h"
#include "routes_logs.h"

#include <QDateTime>
#include <QString>

namespace svc {

namespace {

// Answers the command script: a posted form is decoded into fields, its "commande" field picks the
// word, and the reply goes back as key=value lines. RegisterScript first asks TakeStatus for a
// waiting HTTP status, then calls Answer, which prefers a waiting override to the word's handler.
// Handlers only fill a ScriptReply; WriteScriptReply does the escaping and the change to Latin-1.
// Handlers and overrides share one mutex, which is not held while a handler runs.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Works byte by byte: "a%2Bb+c" becomes "a+b c". A '%' too near the end to have two digits is
// kept.
std::string DecodeFormText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

bool IsCertificateKey(const std::string& key)
{
    return key == "cert_public" || key == "cert_private";
}

// The base URL goes in first, so an '=' inside it is doubled as well. The text "x=1", a line feed
// and "y" comes out as "x==1|y".
std::string ValueText(const std::string& value, const std::string& baseUrl)
{
    std::string out;
    for (char c : ReplaceAll(value, "{base}", baseUrl)) {
        if (c == '=')
            out += "==";
        else if (c == '\r' || c == '\n')
            out += '|';
        else
            out += c;
    }
    return out;
}

// Settings are UTF-8 on disk; the reply is Latin-1.
std::string ToLatin1(const std::string& utf8)
{
    return QString::fromStdString(utf8).toLatin1().toStdString();
}

// Carriage returns are dropped, so a file with CRLF line ends gives one bar per line, not two. An
// unreadable file gives an empty text.
std::string PemAsLine(const std::string& path)
{
    std::string pem;
    if (!ReadFile(path, pem))
        return {};
    for (char& c : pem)
        if (c == '\n')
            c = '|';
    return ReplaceAll(pem, "\r", "");
}

// The account's settings, then what the service works out at each request:
// the space its store takes, its clock and the minutes to the next scheduled
// backup, both in the client's local time (never what the account holds for
// these keys).
void AddSettings(const ScriptRequest& request, ScriptReply& reply)
{
    const Account& account = *request.call.account;
    auto settings = ReadSettings(account);
    // Erased before the loop, so a stored value cannot add a second line with the key of a
    // computed one.
    for (const char* worked : {"usedsize", "system_date", "cron_config"})
        settings.erase(worked);
    for (const auto& [key, value] : settings)
        reply.Add(key, value);
    reply.Add("usedsize", std::to_string(StoredBytes(account)));
    reply.Add("system_date", request.ClientNow().toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")).toStdString());
    const auto schedule = settings.find("cron_schedule");
    // Without a schedule the reply has no cron_config line at all.
    if (schedule != settings.end())
        reply.Add("cron_config",
                  CronConfig(account, schedule->second, request.call.service.Now(), request.GmtBias()));
}

// Uses the account unchecked: Answer calls a handler only when there is one. The crc_stats line
// may make this request build the log archive.
void Init(ScriptRequest& request, ScriptReply& reply)
{
    const Account& account = *request.call.account;
    ServiceStandIn& service = request.call.service;
    reply.result = "1";
    // Both conditions must hold for the serial, the certificates and the clef values to be sent;
    // otherwise the reply has only the settings and crc_stats.
    if (request.call.record.peerCn == "service" && account.Value("provision") == "1") {
        const std::string certs = service.options().certsDir + "/user_" + account.serial;
        reply.Add("serial", account.serial);
        reply.Add("cert_public", PemAsLine(certs + "_pub.pem"));
        reply.Add("cert_private", PemAsLine(certs + "_priv.pem"));
        reply.Add("clef1", account.Value("clef1"));
        reply.Add("clef2", account.Value("clef2"));
    }
    AddSettings(request, reply);
    reply.Add("crc_stats", service.logs().Crc(account));
}

void GetConfig(ScriptRequest& request, ScriptReply& reply)
{
    reply.result = "1";
    AddSettings(request, reply);
}

} // namespace

// Splitting comes before decoding, so an encoded '&' or '=' stays inside its text. Order and
// duplicates are kept and empty items skipped: "a=1&&b" gives a with "1" and b with an empty
// value.
Pairs DecodeForm(const std::string& body)
{
    Pairs pairs;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string item = body.substr(start, end - start);
        if (!item.empty()) {
            const size_t eq = item.find('=');
            pairs.emplace_back(DecodeFormText(item.substr(0, eq)),
                               eq == std::string::npos ? std::string() : DecodeFormText(item.substr(eq + 1)));
        }
        start = end + 1;
    }
    return pairs;
}

// Of several fields with the same key, the first one counts.
std::string ScriptRequest::Field(const std::string& key) const
{
    for (const auto& f : fields)
        if (f.first == key)
            return f.second;
    return {};
}

int ScriptRequest::GmtBias() const
{
    bool ok = false;
    const int bias = QString::fromStdString(Field("gmt_bias")).toInt(&ok);
    // Qt gives the offset in seconds, positive east of UTC, hence the sign and the division: one
    // hour ahead is 3600, which gives -60.
    return ok ? bias : -call.service.Now().toLocalTime().offsetFromUtc() / 60;
}

QDateTime ScriptRequest::ClientNow() const
{
    return ClientClock(call.service.Now(), GmtBias());
}

// Escaping runs on the UTF-8 text and the conversion comes last. The bytes of a multi-byte
// character all have the high bit set, so none is taken for '=' or a line break.
std::string WriteScriptReply(const ScriptReply& reply, const std::string& baseUrl)
{
    std::string out = "result=" + ValueText(reply.result, baseUrl) + "\n";
    for (const auto& [key, value] : reply.lines) {
        const std::string text = IsCertificateKey(key) ? ReplaceAll(value, "\n", "|") : ValueText(value, baseUrl);
        out += key + "=" + text + "\n";
    }
    return ToLatin1(out);
}

// A second handler for the same word replaces the first.
void ScriptRegistry::On(const std::string& word, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handlers[word] = std::move(handler);
}

// A word has one override at a time: setting another, of whatever kind, drops the one still
// waiting.
void ScriptRegistry::ReplyOnce(const std::string& word, const std::string& rawText)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_overrides[word] = {Override::Kind::Raw, rawText, 1};
}

void ScriptRegistry::Refuse(const std::string& word, int count, const std::string& message3)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_overrides[word] = {Override::Kind::Refuse, message3, count};
}

void ScriptRegistry::ErrorCode(const std::string& word, int code, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_overrides[word] = {Override::Kind::ErrorCode, std::to_string(code), count};
}

void ScriptRegistry::StatusOnce(const std::string& word, int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_overrides[word] = {Override::Kind::Status, std::to_string(status), 1};
}

// Removes only an override of kind Status; the other kinds stay in place for Answer.
std::optional<int> ScriptRegistry::TakeStatus(const std::string& word)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto over = m_overrides.find(word);
    if (over == m_overrides.end() || over->second.kind != Override::Kind::Status)
        return std::nullopt;
    const int status = std::stoi(over->second.text);
    m_overrides.erase(over);
    return status;
}

std::string ScriptRegistry::Answer(ScriptRequest& request, const std::string& baseUrl)
{
    Handler handler;
    ScriptReply reply;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto over = m_overrides.find(request.word);
        if (over != m_overrides.end()) {
            // A copy, because the entry may be erased just below. With a count of 2, the first
            // request leaves 1 and the second removes the entry.
            const Override taken = over->second;
            if (--over->second.count <= 0)
                m_overrides.erase(over);
            if (taken.kind == Override::Kind::Raw)
                return taken.text;
            reply.result = "0";
            if (taken.kind == Override::Kind::Refuse) {
                reply.Add("message1", "1");
                reply.Add("message3", taken.text);
            } else {
                reply.Add("error_code", taken.text);
            }
            return WriteScriptReply(reply, baseUrl);
        }
        // The handler is copied out to run without the lock: it may take long, and a call from it
        // into this registry would block on the mutex.
        const auto it = m_handlers.find(request.word);
        if (it != m_handlers.end())
            handler = it->second;
    }
    // Overrides have already answered by this point, even for a request without an account. An
    // unknown word is reported before a missing account.
    if (!handler) {
        reply.result = "0";
        reply.Add("error", "commande inconnue");
    } else if (!request.call.account) {
        reply.result = "0";
        reply.Add("error", "compte inconnu");
    } else {
        handler(request, reply);
    }
    return WriteScriptReply(reply, baseUrl);
}

void RegisterScript(ServiceStandIn& service)
{
    service.script().On("INIT", Init);
    service.script().On("GET_CONFIG", GetConfig);
    service.Route("POST", "/cgi/gonogo.cgi", [](Call& call, httplib::Response& res) {
        ScriptRequest request{call, {}, DecodeForm(call.record.body)};
        request.word = request.Field("commande");
        // Comes before Answer, which returns only a body and cannot set an HTTP status.
        if (const std::optional<int> status = call.service.script().TakeStatus(request.word)) {
            SetStatusPage(res, *status);
            return;
        }
        const std::string body = call.service.script().Answer(request, call.service.BaseUrl());
        res.set_content(body, "text/plain; charset=ISO-8859-1");
    });
}

} // namespace svc
