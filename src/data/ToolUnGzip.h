#pragma once

#include "data/FileTool.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Expands a gzip file; members written one after another expand one after
// another, as `gzip -dc` does.
class C_RJToolUnGzip : public C_RJFileTool {
public:
    // True when the whole source was valid gzip data and the destination holds
    // its expansion. A truncated or damaged source, an empty one or data that
    // is not gzip fail and leave no destination. Sends CMD_PROGRESS_GUNZIP
    // (bytes written, expected size) after every 128 KiB written and at the end.
    bool ungzip(const QString& source, const QString& destination, int64_t expectedSize);
    // The system's error number of the destination's failed opening, write or
    // commit in the last file expansion; 0 when the failure was elsewhere.
    int WriteError() const { return m_writeError; }

    enum class E_Result { Done, Failed, TooLarge };
    // The same from bytes into bytes (`name` in the log lines). An expansion
    // of more than `limit` bytes stops there, with `destination` partial:
    // TooLarge.
    E_Result ungzip(const QByteArray& source, QByteArray& destination, int64_t expectedSize, qint64 limit,
                    const QString& name);

private:
    // Reads the compressed data through `read` (bytes read, 0 at the end, -1
    // on an error) and hands the expansion to `write` chunk by chunk, with the
    // progress commands. False on a cancel, on data that are not whole gzip
    // data or a read error (both logged with `name`), or a false from `write`.
    bool Expand(const std::function<int64_t(void*, size_t)>& read,
                  const std::function<bool(const unsigned char*, size_t)>& write, const QString& name);

    int64_t m_expectedSize = 0;
    int m_writeError = 0;
};
