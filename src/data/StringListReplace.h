#pragma once

#include <QString>

#include <functional>

class StringFile;

// Writes a kept string list whole under a temporary name, then puts it in
// place: the data file over `target`, then its index over `target`.idx.
// `fill` adds the strings and returns how many it added. False, with a log
// line, when a file cannot be written or a rename fails; the target is then
// left as it was unless the data file was already replaced.
bool ReplaceStringList(const QString& target, const QString& temp, const std::function<quint32(StringFile&)>& fill);
