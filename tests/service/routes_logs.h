#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace svc {

struct Account;

// The log archive "logs.tgz" of an account: its journals (journals/jnl.*.jnl)
// packed by GNU tar and gzip, rebuilt when a journal changes. Tests may have
// given bytes served instead.
class LogArchive {
public:
    // The bytes served to the account; empty when the archive cannot be built.
    std::shared_ptr<const std::string> Bytes(const Account& account);
    // "$" and the eight upper-case hex digits of the CRC-32 of Bytes().
    std::string Crc(const Account& account);
    // From now on every account gets the bytes of `file` ("" goes back to the journals).
    bool ServeRaw(const std::string& file);
    // Forgets the account's archive: the next request rebuilds it.
    void Invalidate(const std::string& serial);

private:
    struct Built {
        std::string stamp;
        std::shared_ptr<const std::string> bytes;
    };

    std::mutex m_mutex;
    std::shared_ptr<const std::string> m_raw;
    std::map<std::string, Built> m_built;
};

} // namespace svc
