#pragma once

// The contacts as one tar archive: a file per contact of the default contacts
// folder, named by its position, and "contacts.toc" with a line per file.
// Both run in the work folder "<tempRoot>BackupTmp/OlContacts/", removed on
// every return.

#include "outlook/ContactsIndex.h"

#include <cstdint>
#include <string>
#include <vector>

namespace outlook {

// Writes the archive beside `tarFile` and puts it in place once complete;
// answers the folder's item count read again (0 for an empty folder, which
// writes nothing). On failure the previous archive stays, the index is
// deleted so that the next compare answers "changed", and it throws.
int32_t SaveContacts(const std::string& tarFile, const std::string& tempRoot, const ContactsIndexFiles& index);

// What a restore of the contacts did.
struct ContactsRestore {
    int32_t created = 0;
    std::vector<std::string> failed; // the full names of the contacts not written, in toc order
};

// Creates the archive's contacts that Outlook does not hold yet. A contact is
// held when an item of the folder has the same six fields and saves to the
// same file, each item standing for one contact of the archive at most: a
// deleted namesake comes back, a contact already there is not doubled. Only
// "contacts.toc" and entries named by digits are unpacked. Throws when the
// archive or its toc cannot be read, or Outlook cannot be reached.
ContactsRestore RestoreContacts(const std::string& tarFile, const std::string& tempRoot);

// Writes the names, one a line, to the file `path`.
void ListFailedContacts(const std::string& path, const std::vector<std::string>& names);

// Unpacks the archive's "contacts.toc" and entries named by digits into the
// work folder; any other entry is skipped without writing.
void UnpackContactsArchive(const std::string& tarFile, const std::string& work);

} // namespace outlook
