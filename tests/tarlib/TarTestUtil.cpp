/*
 * Builds the header and data blocks from which the tests assemble archives by hand.
 */
#include "TarTestUtil.h"

#include "tarlib/TarRecord.h"

#include <cstdio>

QByteArray HeaderBlock(const std::string& name, int64_t size, char kind, int64_t mtime)
{
    TTarDirRec rec;
    rec.Name = name;
    rec.Size = size;
    rec.MTime = mtime;
    rec.Permissions = 0777;
    rec.Magic = "ustar";
    unsigned char block[kTarBlock];
    BuildTarHeader(rec, block);
    block[156] = static_cast<unsigned char>(kind);
    // Recompute the checksum after the kind change.
    unsigned sum = 0;
    // The sum can stop at 345 because the writer leaves the rest of the block zero.
    for (int i = 0; i < 345; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : block[i];
    std::snprintf(reinterpret_cast<char*>(block + 148), 8, "%6o ", sum);
    return QByteArray(reinterpret_cast<const char*>(block), kTarBlock);
}

QByteArray DataBlocks(const QByteArray& data)
{
    QByteArray out = data;
    // The outer remainder keeps full blocks unpadded: 600 bytes get 424 zeros, 512 get none.
    out.append(QByteArray((512 - data.size() % 512) % 512, '\0'));
    return out;
}
