#include "outlook/ContactLine.h"

#include "outlook/ModelCalls.h"

#include <algorithm>

namespace outlook {

namespace {

constexpr plat::OutlookContactField kFields[] = {
    plat::OutlookContactField::FullName,   plat::OutlookContactField::CompanyName,
    plat::OutlookContactField::IMAddress,  plat::OutlookContactField::Department,
    plat::OutlookContactField::Title,      plat::OutlookContactField::Suffix,
};

} // namespace

ContactFields ReadContactFields(plat::OutlookContactWrapper& contact)
{
    ContactFields fields;
    for (size_t i = 0; i < fields.size(); ++i)
        Check(contact.Get(kFields[i], fields[i]));
    return fields;
}

void WriteContactFields(plat::OutlookContactWrapper& contact, const ContactFields& fields)
{
    for (size_t i = 0; i < fields.size(); ++i)
        Check(contact.Set(kFields[i], fields[i]));
}

std::string ContactLine(const ContactFields& fields, const std::string& fileNumber)
{
    std::string line = fields[0];
    for (size_t i = 1; i < fields.size(); ++i)
        line += '|' + fields[i];
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    if (!fileNumber.empty())
        line += '|' + fileNumber;
    return line + "\r\n";
}

} // namespace outlook
