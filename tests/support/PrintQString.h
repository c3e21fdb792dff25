#pragma once

#include <QString>

#include <ostream>

// Lets gtest show texts in failures rather than their bytes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
