#pragma once

#include <QString>
#include <QStringList>

// The GUI's proxy text "on,host ,port ,user ,password": true with exactly
// five values (the flag as it stands, the others without trailing blanks),
// false and nothing for any other text, and for one holding a line break or a
// NUL.
bool ReadProxyText(const QString& text, QStringList& values);
