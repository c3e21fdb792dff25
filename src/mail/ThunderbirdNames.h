#pragma once

#include <QString>

// Whether a regular file of this name beside Thunderbird's mailboxes is a
// mail folder. Every file is one, whatever dots its name holds ("Factures.2024",
// "example.org"), except the files Thunderbird keeps beside its mailboxes and
// never shows as folders: names that begin with '.' or end with '~', and the
// summary, state, filter and feed files, told by their suffix in any letter
// case (".msf", ".dat", ".json"... see the table in the source).
bool IsMailFolderFile(const QString& name);
