#pragma once

#include <QString>

// The interface's texts in the current language. Until a translation is
// loaded every text is its French source.
class RJT {
public:
    static QString tr(const char* source) { return QString::fromUtf8(source); }
};
