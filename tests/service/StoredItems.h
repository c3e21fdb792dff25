#pragma once

#include "Accounts.h"

#include <cstddef>
#include <set>
#include <string>

namespace svc {

// The account's stored items (store/<reference>.enc and .desc) and their
// listing, listing.txt, one line an item in the order they were stored.
// Call these under AccountMutex().

// Removes the items from the store and their lines from the listing.
bool ForgetItems(const Account& account, const std::set<std::string>& references);
// Keeps the `count` last stored versions of each file (same category and
// path) and forgets the older ones. Mail lines stay: each is a message of its own.
bool KeepNewestVersions(const Account& account, size_t count);

} // namespace svc
