#pragma once

#include <QString>

// Whether the program can read the value that a reply of the service gives a
// core setting, as that setting's readers read it: numbers as integers in
// their readers' range, flags as the values the readers know, lists and dates
// in the form their readers split or parse, addresses as https addresses, the
// account's identifier and the drive kinds with no path in them. Any other setting takes one line of text
// without control characters. A value a reader cannot read is never stored.
bool IsReadableServiceValue(const QString& key, const QString& value);
