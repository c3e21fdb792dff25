#pragma once

// The contacts as one tar archive: a file per contact of the default contacts
// folder, named by its position, and "contacts.toc" with a line per file.
// Both run in the work folder "<tempRoot>BackupTmp/OlContacts/", removed on
// every return.

#include "outlook/ContactsIndex.h"

#include <cstdint>
#include <string>

namespace outlook {

// Writes the archive beside `tarFile` and puts it in place once complete;
// answers the folder's item count read again (0 for an empty folder, which
// writes nothing). On failure the previous archive stays, the index is
// deleted so that the next compare answers "changed", and it throws.
int32_t SaveContacts(const std::string& tarFile, const std::string& tempRoot, const ContactsIndexFiles& index);

// Creates the archive's contacts whose full name Outlook does not hold yet;
// `created` counts them as they are saved. Only "contacts.toc" and entries
// named by digits are unpacked.
void RestoreContacts(const std::string& tarFile, const std::string& tempRoot, int32_t& created);

// Unpacks the archive's "contacts.toc" and entries named by digits into the
// work folder; any other entry is skipped without writing.
void UnpackContactsArchive(const std::string& tarFile, const std::string& work);

} // namespace outlook
