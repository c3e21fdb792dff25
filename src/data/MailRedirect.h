#pragma once

#include <QChar>
#include <QString>

// Sends the mail of a restore choice file (listing lines) into another mail
// client: every mail line ("1" first) that is not an address book gets the
// client's digit at index 2. The lines are written whole under `temp`, then
// renamed over the choice file. False, the choice file unchanged, when it is
// missing or the new list cannot be put in place.
bool RedirectMailLines(const QString& choiceFile, const QString& temp, QChar client);
