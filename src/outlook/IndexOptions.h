#pragma once

// The library's settings that its caller may change for the rest of the
// process. Read and written under the export lock.

#include <string>

namespace outlook {

// The password of the contacts index; the build setting until it is set.
const std::string& ContactsIndexPassword();

// Takes the value of a known key ("contacts_index_password"); false for any
// other key.
bool SetOption(const std::string& key, const std::string& value);

} // namespace outlook
