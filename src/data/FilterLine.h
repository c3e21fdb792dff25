#pragma once

#include <QString>
#include <QStringList>

// One line of the filter file: a group of extensions, each with its state
// (0 no rule, 1 include everywhere, 2 exclude).
//   <group state><name>|<state>.<extension>|<state>.<extension>...
// A '|' inside the name is written doubled.
class FilterLine {
public:
    explicit FilterLine(const QString& line);
    // A built-in group of one extension, lower-cased, with no rule.
    FilterLine(const QString& name, const QString& extension);
    FilterLine(const FilterLine&) = default;
    FilterLine& operator=(const FilterLine&) = default;

    // At least one extension was read.
    bool IsValid() const { return valid; }

    QString name;
    QStringList excluded;   // state 2
    QStringList included;   // state 1
    QStringList others;     // state 0
    bool valid = false;
};

// True when the filter file adds no extension: it is missing, or no line holds
// an extension of state 1. False when it exists but cannot be read.
bool IsFilterSelectionEmpty(const QString& path);
