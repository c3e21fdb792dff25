#pragma once

#include "data/StringFile.h"

#include <QStringList>

// The chosen-list file of a page ("torestore", "todelete"): a kept string
// list of listing lines, each copied unchanged, line feed included.
inline void WriteChoiceList(const QString& path, const QStringList& lines)
{
    StringFile list(path, true, false);
    for (const QString& line : lines)
        list.Add(line);
}
