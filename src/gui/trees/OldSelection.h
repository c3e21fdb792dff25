#pragma once

#include <QByteArray>
#include <QStringList>

// The selection file of the previous version: lines "f0|f1|path|kind" in the
// Windows ANSI code page (a byte-order mark says otherwise), '\' separators.
class C_RJOldSelection {
public:
    // The entries of the current format, in order, without line ends: a file
    // (kind "0") or a whole top row (empty path) as it stands, a folder with
    // its final '/'. Lines of another number of fields, or holding a carriage
    // return inside, are dropped.
    static QStringList Convert(const QByteArray& bytes);
    // The file's text: UTF-8 or UTF-16 after their byte-order mark, else
    // Windows-1252.
    static QString Decode(const QByteArray& bytes);
};
