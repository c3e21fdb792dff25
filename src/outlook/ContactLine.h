#pragma once

// The line of one contact, shared by the contacts index and "contacts.toc":
// the six properties (and the toc's file number) joined by '|', in UTF-8,
// ending in CR LF.

#include "platform/OutlookModel.h"

#include <array>
#include <string>

namespace outlook {

using ContactFields = std::array<std::string, 6>;

// FullName, CompanyName, IMAddress, Department, Title and Suffix of the
// wrapper's item; ModelFailure when one cannot be read.
ContactFields ReadContactFields(plat::OutlookContactWrapper& contact);
// Sets the six properties on the wrapper's item; ModelFailure when one is refused.
void WriteContactFields(plat::OutlookContactWrapper& contact, const ContactFields& fields);

// CR and LF inside a property become blanks, so a contact is always one line.
// The file number is left out when empty.
std::string ContactLine(const ContactFields& fields, const std::string& fileNumber = std::string());

} // namespace outlook
