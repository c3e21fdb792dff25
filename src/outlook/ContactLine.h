#pragma once

// The line of one contact, shared by the contacts index and "contacts.toc":
// the six properties (and the toc's file number) joined by '|', in UTF-8,
// ending in CR LF.

#include "platform/OutlookModel.h"

#include <array>
#include <string>
#include <vector>

namespace outlook {

using ContactFields = std::array<std::string, 6>;

// FullName, CompanyName, IMAddress, Department, Title and Suffix of the
// wrapper's item; ModelFailure when one cannot be read.
ContactFields ReadContactFields(plat::OutlookContactWrapper& contact);
// Sets the six properties on the wrapper's item where they differ from what it
// holds (a property that holds line breaks where the fields have blanks is
// kept as it is), so that an item whose file already has them saves as that
// file; ModelFailure when one cannot be read or is refused.
void WriteContactFields(plat::OutlookContactWrapper& contact, const ContactFields& fields);

// CR and LF inside a property become blanks, so a contact is always one line.
// The file number is left out when empty.
std::string ContactLine(const ContactFields& fields, const std::string& fileNumber = std::string());

// One line of "contacts.toc" as the restore takes it.
struct TocLine {
    ContactFields fields;  // empty when the line has more than seven fields
    bool setFields = true; // false then: the imported file holds them
    std::string file;      // the contact file, decimal digits; empty when it has none
};
// The fields split at '|'; a line of more than seven fields names its file in
// the last one. A file that is not decimal digits only is left out.
TocLine ParseTocLine(const std::string& line);
// The toc's text as UTF-8: as it is when valid, else read as Windows-1252.
std::string TocText(const std::string& bytes);
// True for the names the restore unpacks: "contacts.toc" and decimal digits.
bool IsContactsEntryName(const std::string& name);

} // namespace outlook
