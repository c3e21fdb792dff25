#pragma once

#include <QString>

// The service is reached over verified TLS only: an address the program calls,
// whether built in, stored or handed out by a reply, is taken only when it
// starts with "https://". Anything else would send commands, listings,
// journals and keys in clear.
bool IsHttpsAddress(const QString& address);
