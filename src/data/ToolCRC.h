#pragma once

#include "data/FileTool.h"

#include <QByteArray>
#include <QString>

// The CRC-32 of a file (as zlib and IEEE 802.3 compute it) as text.
class C_RJToolCRC : public C_RJFileTool {
public:
    // "$" and eight upper-case hexadecimal digits; "0" when the file does not
    // exist; a null text when it cannot be read or the tool is cancelled.
    // With `progress`, sends CMD_PROGRESS_CRC (bytes done, file size) per chunk.
    QString CRC(const QString& path, bool progress);
    // The same for bytes in memory.
    QString CRC(const QByteArray& bytes, bool progress);
};
