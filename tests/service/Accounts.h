#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace svc {

// An account of the stand-in: D/accounts/<serial>/account.cfg (UTF-8 key=value
// lines, split at the first '='). The folder holds the account's other data.
struct Account {
    std::string serial;
    std::string folder;                        // D/accounts/<serial>/
    std::map<std::string, std::string> values;

    std::string Value(const std::string& key) const;
};

// True for a serial that can name a folder: letters, digits, '-' and '_', 1-64 characters.
bool IsValidSerial(const std::string& serial);

std::optional<Account> ReadAccount(const std::string& dir, const std::string& serial);

// The settings the service hands out for an account: settings.cfg in its folder,
// the same format as account.cfg (which keeps what is private to the service).
std::map<std::string, std::string> ReadSettings(const Account& account);
bool WriteSettings(const Account& account, const std::map<std::string, std::string>& settings);
// The bytes the account's store holds ("usedsize").
uint64_t StoredBytes(const Account& account);
// Writes account.cfg (temporary name, then rename); creates the folder.
bool WriteAccount(const std::string& dir, const Account& account);
// The account with provision=1, if any (the lowest serial when several).
std::optional<Account> ProvisionAccount(const std::string& dir);

// Who may speak to the stand-in: the CN of the client certificate picks the
// account. CN = serial of an existing account: that account; CN "service": the
// provision account, or none when there is no such account (still allowed).
// Anything else is refused.
struct Peer {
    bool allowed = false;
    std::optional<Account> account;
};
Peer IdentifyPeer(const std::string& dir, const std::string& cn);

} // namespace svc
