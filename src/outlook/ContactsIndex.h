#pragma once

// The contacts index: one line per contact of the default contacts folder,
// kept enciphered in "<dataRoot>data/OlContact.toc", so that a backup can ask
// whether the contacts changed since the index was written.

#include <string>

namespace outlook {

// The index's files below a data root ending with '/'.
struct ContactsIndexFiles {
    explicit ContactsIndexFiles(const std::string& dataRoot);
    std::string folder; // "<dataRoot>data/"
    std::string index;  // the enciphered index
    std::string plain;  // its plain copy, present only during a call
};

// True when the index is missing, cannot be read or deciphered, or differs
// from the contacts; the index is then written anew. Lines are compared in
// any order and without regard to letter case. ModelFailure when Outlook
// cannot be reached; std::runtime_error when the new index cannot be written.
bool CompareContacts(const ContactsIndexFiles& files);

// Writes the index of the current contacts; an empty folder leaves any
// index as it is.
void WriteContactsIndex(const ContactsIndexFiles& files);

} // namespace outlook
