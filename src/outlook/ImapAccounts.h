#pragma once

// Outlook's IMAP accounts, whose folders the library never lists nor
// searches. Each account is one key of a mail profile in the registry:
// HKEY_CURRENT_USER "Software\Microsoft\Windows NT\CurrentVersion\Windows
// Messaging Subsystem\Profiles\Outlook", a profile key, then the account's
// key, holding a value whose name contains "Account Name" (its data UTF-16LE
// text) and one whose name contains "IMAP Server".

#include "platform/RegistryStore.h"

#include <string>
#include <utility>
#include <vector>

namespace outlook {

using RegistryValues = std::vector<std::pair<QString, plat::RegistryValue>>;

// The IMAP account names in registry order (UTF-8); empty when the registry
// cannot be read.
std::vector<std::string> GetImapAccountNames(plat::RegistryStore& registry);

// The IMAP account of one key's values, in their order: the name of its
// "Account Name" value (the last, when there are several) when an "IMAP
// Server" value stands beside it, before or after; "" when the key names no
// IMAP account or the name is empty.
std::string ImapAccountOfKey(const RegistryValues& values);

// UTF-16LE text up to its first NUL or its end, as UTF-8; an odd last byte is
// ignored.
std::string DecodeAccountName(const QByteArray& data);

} // namespace outlook
