#pragma once

#include "data/FileTool.h"

#include <QByteArray>
#include <QString>

// Two-key Triple-DES in ECB mode over every whole 8-byte block of a file; the
// bytes of a last incomplete block are combined with key 1, so the output is
// as long as the input. Key byte i is character i of its text (0 beyond
// Latin-1, a filler byte beyond the text's end).
class C_RJToolCipher : public C_RJFileTool {
protected:
    enum class Direction { Encipher, Decipher };
    bool Run(Direction direction, const QString& source, const QString& destination,
             const QString& key1, const QString& key2, bool progress, const char* where);
    // The same over bytes in memory, in place.
    bool Run(Direction direction, QByteArray& data, const QString& key1, const QString& key2, bool progress);

private:
    class Keys;
    bool Chunk(Keys& keys, unsigned char* data, size_t count, uint32_t progressId, uint64_t& done, uint64_t total,
               bool progress);
};

class C_RJToolCrypt : public C_RJToolCipher {
public:
    // Refuses empty key texts. Sends CMD_PROGRESS_CRYPT per 32 KiB chunk.
    bool Crypt(const QString& source, const QString& destination, const QString& key1,
               const QString& key2, bool progress);
    // The same over bytes in memory, enciphered in place.
    bool Crypt(QByteArray& data, const QString& key1, const QString& key2, bool progress);
};

class C_RJToolDeCrypt : public C_RJToolCipher {
public:
    // Accepts empty key texts, so that old items can still be restored.
    // Sends CMD_PROGRESS_DECRYPT per 32 KiB chunk.
    bool DeCrypt(const QString& source, const QString& destination, const QString& key1,
                 const QString& key2, bool progress);
    // The same over bytes in memory, deciphered in place.
    bool DeCrypt(QByteArray& data, const QString& key1, const QString& key2, bool progress);
};
