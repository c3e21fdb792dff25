#pragma once

#include <QString>

#include <limits>

// One progress report of the core for the footer. A number left at its
// "not given" value (all bits set) leaves its display as it is.
struct C_RJProgressInfo {
    static constexpr quint64 kNoSize = std::numeric_limits<quint64>::max();
    static constexpr quint32 kNoNumber = std::numeric_limits<quint32>::max();
    static constexpr quint16 kNoPercent = std::numeric_limits<quint16>::max();

    QString text;
    QString text2;
    quint64 sizeDone = kNoSize;
    quint64 itemSize = kNoSize;
    quint64 sizeTotal = kNoSize;
    quint32 itemNumber = kNoNumber;
    quint32 itemCount = kNoNumber;
    quint16 percent = kNoPercent;
};
