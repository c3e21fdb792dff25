#pragma once

#include <QString>

// Whether a regular file of this name beside Thunderbird's mailboxes is a
// mail folder. Every file is one, whatever its name ends with ("Factures.2024",
// "Voyages.json", "Site.html"), except those Thunderbird itself never shows as
// folders: its own state, filter, log and feed files by their exact names, the
// summary and folder files by their suffix (".msf", ".sbd"...), names that
// begin with '.' or '#' and names that end with '~'; letter case is ignored.
bool IsMailFolderFile(const QString& name);
