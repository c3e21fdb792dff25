#pragma once

#include <QString>

// Copies the service's listing from `source` to `target`, line by line as
// bytes, turning the file line of a Windows address book (a "0|" line with a
// mailer code in field 1 and a stored path ending in "#mailwab" + that code +
// ".w$$") into the mail-item line the restore and delete trees show under the
// address book. Every written line ends with "\n". False when either file
// does not open or the target cannot be written; `error` then gets the
// system's error number of the failure (0 when there was none).
bool RewriteListing(const QString& source, const QString& target, int* error = nullptr);
