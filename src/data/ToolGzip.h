#pragma once

#include "data/FileTool.h"

#include <QString>

// Compresses a file into the gzip format at the highest level.
class C_RJToolGzip : public C_RJFileTool {
public:
    // True when the destination holds the compressed source. With `progress`,
    // sends CMD_PROGRESS_GZIP (bytes read, source size) after each chunk.
    bool gzip(const QString& source, const QString& destination, bool progress);
};
