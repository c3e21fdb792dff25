#pragma once

#include "data/FileTool.h"

#include <QString>

// Expands a gzip file; members written one after another expand one after
// another, as `gzip -dc` does.
class C_RJToolUnGzip : public C_RJFileTool {
public:
    // True when the whole source was valid gzip data and the destination holds
    // its expansion. A truncated or damaged source, an empty one or data that
    // is not gzip fail and leave no destination. Sends CMD_PROGRESS_GUNZIP
    // (bytes written, expected size) after every 128 KiB written and at the end.
    bool ungzip(const QString& source, const QString& destination, int64_t expectedSize);

private:
    int64_t m_expectedSize = 0;
};
