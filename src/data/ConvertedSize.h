#pragma once

#include <QString>

// Tells how many bytes a file counts for in a scan's total.
class I_RJConvertedSize {
public:
    virtual ~I_RJConvertedSize();
    virtual qint64 GetConvertedSize(const QString& path) = 0;
};
