#pragma once

#include <QDateTime>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace svc {

struct Call;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Splits a form body at '&', then at the first '=', and decodes each side:
// '+' is a blank, %XX a byte (a '%' without two hex digits stays as it is).
Pairs DecodeForm(const std::string& body);

// One request to the command script: the command word and the decoded fields.
struct ScriptRequest {
    Call& call;
    std::string word;
    Pairs fields;

    std::string Field(const std::string& key) const;   // "" when absent
    // The client's "gmt_bias" (the minutes it adds to its local time to get
    // UTC); without a readable one, this machine's own.
    int GmtBias() const;
    // The service's clock in the client's local time (ClientClock).
    QDateTime ClientNow() const;
};

// The answer of the command script: "result" first, then the lines in order.
struct ScriptReply {
    std::string result = "1";
    Pairs lines;

    void Add(const std::string& key, const std::string& value) { lines.emplace_back(key, value); }
};

// The reply as the client reads it: Latin-1 lines "key=value", '=' inside a
// value written "==" (certificate lines excepted: the client takes them whole),
// line breaks inside a value written '|', "{base}" replaced by `baseUrl`; no
// empty line.
std::string WriteScriptReply(const ScriptReply& reply, const std::string& baseUrl);

// The command words of "gonogo.cgi" and, for tests, replies that replace
// theirs. An unknown word gets result=0 and error=commande inconnue.
class ScriptRegistry {
public:
    using Handler = std::function<void(ScriptRequest&, ScriptReply&)>;

    void On(const std::string& word, Handler handler);
    // The next request with `word` gets `rawText` as it stands.
    void ReplyOnce(const std::string& word, const std::string& rawText);
    // The next `count` requests get result=0, message1=1, message3=`message3`.
    void Refuse(const std::string& word, int count, const std::string& message3);
    // The next `count` requests get result=0 and error_code=`code`.
    void ErrorCode(const std::string& word, int code, int count);
    // The next request with `word` gets the HTTP status `status` and its small page.
    void StatusOnce(const std::string& word, int status);

    // The HTTP status that answers a request with `word` in place of the
    // script, once; none when the script answers.
    std::optional<int> TakeStatus(const std::string& word);

    // The body that answers `request`.
    std::string Answer(ScriptRequest& request, const std::string& baseUrl);

private:
    struct Override {
        enum class Kind { Raw, Refuse, ErrorCode, Status } kind = Kind::Raw;
        std::string text;
        int count = 1;
    };

    std::mutex m_mutex;
    std::map<std::string, Handler> m_handlers;
    std::map<std::string, Override> m_overrides;
};

} // namespace svc
