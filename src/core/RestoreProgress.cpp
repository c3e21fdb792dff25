/*
 * Places the done/total of one restore stage on a single scale from 0 to 100.
 */
#include "core/RestoreProgress.h"

#include "data/Tool.h"

quint16 RestorePercent(quint32 commandId, bool compressed, quint64 done, quint64 total)
{
    quint64 start = 0, end = 100;
    switch (commandId) {
    case CMD_PROGRESS_DOWNLOAD:
        end = compressed ? 70 : 80;
        break;
    case CMD_PROGRESS_DECRYPT:
        start = compressed ? 70 : 80;
        end = compressed ? 90 : 100;
        break;
    case CMD_PROGRESS_GUNZIP:
        start = compressed ? 90 : 0;
        end = compressed ? 100 : 0;
        break;
    default:
        break;
    }
    // An empty stage counts as finished, which also avoids a division by zero.
    if (total == 0 || done >= total)
        return quint16(end);
    // In 128 bits, so that no size overflows the product.
    const auto part = static_cast<quint64>((unsigned __int128)(end - start) * done / total);
    // Compressed item, a quarter deciphered: 70 + 20 * 1 / 4 = 75.
    return quint16(start + part);
}
