#pragma once

#include <QString>
#include <QStringList>

class StringFile;

// The lines of the Thunderbird lists ("tfl" and the message lists): fields
// joined by '|', a '|' inside a field doubled (SplitEscaped reads them back).
// Only the last field may be empty: "a||b" reads as one field.
QString JoinListFields(const QStringList& fields);

// Whether an account or folder name can stand in a list line and in a folder
// path: not empty, no line break (the selection file holds one path a line),
// and not beginning with '|' (after a separator, the doubled '|' would read
// as an escaped one and move the fields).
bool ListCarriesName(const QString& name);

// Walks the lines of a folder list, building each line's folder path from its
// parent's ("Local Folders/Inbox/"), until the line of `folderPath`. True when
// that line is found; `mailbox` is then its field 3.
bool FindInFolderList(StringFile& list, const QString& folderPath, QString& mailbox);
