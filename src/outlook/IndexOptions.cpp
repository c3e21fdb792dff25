/*
 * Keeps the index password, which starts as the build setting and can be replaced while the
 * process runs.
 */
#include "outlook/IndexOptions.h"

#include "solvanta_build_settings.h"

namespace outlook {

namespace {

std::string& password()
{
    static std::string value = SOLVANTA_OUTLOOK_INDEX_PASS;
    return value;
}

} // namespace

// The reference is to the live setting: a later SetOption changes the text under a caller that
// kept it.
const std::string& ContactsIndexPassword()
{
    return password();
}

bool SetOption(const std::string& key, const std::string& value)
{
    if (key != "contacts_index_password")
        return false;
    password() = value;
    return true;
}

} // namespace outlook
