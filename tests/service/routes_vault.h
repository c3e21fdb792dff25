#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace svc {

// The sessions, shared links and given replies of the vault endpoint "/vault/".
class VaultControl {
public:
    // A fresh session token of the account.
    std::string NewToken(const std::string& serial);
    bool IsLive(const std::string& serial, const std::string& token) const;
    // Every session runs out: the next request is answered code 29.
    void ExpireTokens();

    // The next request with `command` gets `raw` as it stands (several calls queue up).
    void ReplyOnce(const std::string& command, const std::string& raw);
    bool TakeReply(const std::string& command, std::string& raw);

    std::string NewLinkKey();
    bool IsLinkKey(const std::string& key) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_tokens;   // token -> serial
    std::map<std::string, std::deque<std::string>> m_replies;
    std::set<std::string> m_links;
};

// The vault's error line: "ERROR:RJVDP1:<code>\n".
std::string VaultError(int code);

} // namespace svc
