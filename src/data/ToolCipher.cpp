/*
 * Enciphers or deciphers a file or a byte array in 32 KiB chunks. The public Crypt and DeCrypt
 * calls choose the direction and go to one of the two Run overloads, which builds the Keys once
 * and hands each chunk to Chunk. Chunk changes the buffer in place, so the file Run writes that
 * same buffer out afterwards, and it returns true only once the output is committed.
 */
#include "data/ToolCipher.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/CipherFillers.h"
#include "data/Des3.h"
#include "data/FileIO.h"

#include <mbedtls/platform_util.h>

#include <array>
#include <new>
#include <vector>

namespace {

// A multiple of kBlock, so a full chunk is 4096 whole blocks and leaves no incomplete one.
constexpr size_t kChunk = 32768;
constexpr size_t kBlock = 8;

// Takes exactly eight bytes: "abc" gives three character bytes and five fillers, and characters
// after the eighth are not used. U+00E9 gives 0xE9, while U+20AC lies beyond Latin-1 and gives 0.
std::array<unsigned char, kBlock> KeyBytes(const QString& text, unsigned char filler)
{
    std::array<unsigned char, kBlock> key;
    for (size_t i = 0; i < kBlock; ++i) {
        const int at = static_cast<int>(i);
        if (at >= text.size())
            key[i] = filler;
        else
            key[i] = text[at].unicode() <= 0xFF ? static_cast<unsigned char>(text[at].unicode()) : 0;
    }
    return key;
}

// An empty key would encipher the upload under the public filler bytes.
bool KeysGiven(const QString& key1, const QString& key2)
{
    if (key1.isEmpty() || key2.isEmpty()) {
        LogText(1, QStringLiteral("-Error-C_RJToolCrypt::Crypt() > Clé de chiffrement vide"));
        return false;
    }
    return true;
}

} // namespace

// Key 1 for the last incomplete block and the cipher's schedule, wiped when
// the run ends.
class C_RJToolCipher::Keys {
public:
    // The temporary BothKeys lives until m_des3 is constructed, so its data pointer is valid for
    // that call, and it is wiped straight after.
    Keys(bool encipher, const QString& key1, const QString& key2)
        : m_key1(KeyBytes(key1, kCipherFiller1))
        , m_des3(BothKeys(m_key1, KeyBytes(key2, kCipherFiller2)).data(), encipher)
    {
    }
    ~Keys() { mbedtls_platform_zeroize(m_key1.data(), m_key1.size()); }
    void Blocks(unsigned char* blocks, size_t count) const { m_des3.Crypt(blocks, count); }
    unsigned char Key1(size_t i) const { return m_key1[i]; }

private:
    // K1 then K2, wiped once the schedule is made from them.
    class BothKeys : public std::array<unsigned char, 2 * kBlock> {
    public:
        // k2 is taken by value so that this copy can be wiped here; k1 refers to m_key1, which is
        // still needed for the last bytes.
        BothKeys(const std::array<unsigned char, kBlock>& k1, std::array<unsigned char, kBlock> k2)
        {
            std::copy(k1.begin(), k1.end(), begin());
            std::copy(k2.begin(), k2.end(), begin() + kBlock);
            mbedtls_platform_zeroize(k2.data(), k2.size());
        }
        ~BothKeys() { mbedtls_platform_zeroize(data(), size()); }
    };

    // Must stay declared before m_des3: members are initialised in this order, and the cipher's
    // schedule is made from m_key1.
    std::array<unsigned char, kBlock> m_key1;
    C_RJDes3 m_des3;
};

// Enciphers or deciphers one chunk read, then shows the bytes done; false
// on a cancel. The whole blocks go through the cipher, the bytes of a last
// incomplete block are combined with key 1.
bool C_RJToolCipher::Chunk(Keys& keys, unsigned char* data, size_t count, uint32_t progressId,
                           uint64_t& done, uint64_t total, bool progress)
{
    if (IsCancelled())
        return false;
    // For a count of 20 this is 16: two blocks go through the cipher and bytes 16 to 19 are left
    // for key 1.
    const size_t whole = count / kBlock * kBlock;
    keys.Blocks(data, count / kBlock);
    done += count;
    if (progress)
        SendProgress(progressId, done, total);
    // `whole` is a multiple of 8, so the first leftover byte meets key byte 0. XOR undoes itself,
    // so the same step serves both directions.
    for (size_t p = whole; p < count; ++p)
        data[p] ^= keys.Key1(p % kBlock);
    return true;
}

bool C_RJToolCipher::Run(Direction direction, const QString& source, const QString& destination,
                         const QString& key1, const QString& key2, bool progress, const char* where)
{
    const auto logError = [where](const QString& text) {
        LogText(1, QStringLiteral("-Error-") + QLatin1String(where) + QStringLiteral(" > ") + text);
    };
    try {
        // Serves only the progress reports; the reading loop does not depend on it.
        qint64 total = 0;
        FileSize(source, total);
        Keys keys(direction == Direction::Encipher, key1, key2);
        const uint32_t progressId =
            direction == Direction::Encipher ? CMD_PROGRESS_CRYPT : CMD_PROGRESS_DECRYPT;

        // Removed before the source is opened, so source and destination must be different files.
        if (FileExists(destination))
            RemoveFile(destination);
        C_RJInputFile in;
        C_RJOutputFile out;
        if (!in.Open(source) || !out.Open(destination))
            return false;

        std::vector<unsigned char> buffer(kChunk);
        uint64_t done = 0;
        const E_ReadEnd end = ReadChunks(in, buffer.data(), buffer.size(), [&](size_t count) {
            if (!Chunk(keys, buffer.data(), count, progressId, done, static_cast<uint64_t>(total), progress))
                return false;
            // Logged here, because the end state tested after the loop singles out only read
            // errors.
            if (!out.Write(buffer.data(), count)) {
                logError(QStringLiteral("Erreur d'écriture ") + destination);
                return false;
            }
            return true;
        });
        if (end == E_ReadEnd::ReadError)
            logError(QStringLiteral("Erreur de lecture ") + source);
        if (end != E_ReadEnd::End)
            return false;
        if (!out.Commit()) {
            logError(QStringLiteral("Erreur d'écriture ") + destination);
            return false;
        }
        return true;
    } catch (const std::bad_alloc& e) {
        logError(QString::fromLatin1(e.what()));
        return false;
    }
}

// A cancel between chunks leaves the earlier chunks already converted, so on false the caller must
// not use the data as either plain or enciphered bytes.
bool C_RJToolCipher::Run(Direction direction, QByteArray& data, const QString& key1, const QString& key2,
                         bool progress)
{
    Keys keys(direction == Direction::Encipher, key1, key2);
    const uint32_t progressId = direction == Direction::Encipher ? CMD_PROGRESS_CRYPT : CMD_PROGRESS_DECRYPT;
    // The non-const data() detaches the array first, so other QByteArray copies that shared these
    // bytes keep their content.
    auto* bytes = reinterpret_cast<unsigned char*>(data.data());
    const size_t total = static_cast<size_t>(data.size());
    uint64_t done = 0;
    // In the chunks a file is read in: the same progress, the same last block.
    for (size_t at = 0; at < total; at += kChunk) {
        // 70001 bytes make chunks of 32768, 32768 and 4465; the last holds 558 whole blocks and
        // one byte for key 1.
        if (IsCancelled() || !Chunk(keys, bytes + at, std::min(kChunk, total - at), progressId, done, total, progress))
            return false;
    }
    return true;
}

bool C_RJToolCrypt::Crypt(const QString& source, const QString& destination, const QString& key1,
                          const QString& key2, bool progress)
{
    // The keys are tested first, so a refused call never reaches Run, which would remove the old
    // destination.
    return KeysGiven(key1, key2) &&
           Run(Direction::Encipher, source, destination, key1, key2, progress, "C_RJToolCrypt::Crypt()");
}

bool C_RJToolCrypt::Crypt(QByteArray& data, const QString& key1, const QString& key2, bool progress)
{
    return KeysGiven(key1, key2) && Run(Direction::Encipher, data, key1, key2, progress);
}

// True says that all the bytes went through, not that the keys match those used to encipher.
bool C_RJToolDeCrypt::DeCrypt(const QString& source, const QString& destination, const QString& key1,
                              const QString& key2, bool progress)
{
    return Run(Direction::Decipher, source, destination, key1, key2, progress, "C_RJToolDeCrypt::DeCrypt()");
}

bool C_RJToolDeCrypt::DeCrypt(QByteArray& data, const QString& key1, const QString& key2, bool progress)
{
    return Run(Direction::Decipher, data, key1, key2, progress);
}
