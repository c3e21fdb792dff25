#pragma once

#include "data/DataLVFormat.h"
#include "data/Tool.h"
#include "data/ToolCRC.h"
#include "data/ToolCipher.h"
#include "data/ToolUnGzip.h"
#include "platform/SharedLibrary.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Turns a downloaded stored item back into the file that its item restores
// from: checked against the size and CRC-32 the listing gives, deciphered,
// then expanded when the listing says it is compressed.
// Items of record version 1 are deciphered by the outside library
// "libRJDCrypt.so" of the program folder, all others by our own decipherer.
class C_RJRestoreUnpack : public I_RJTool {
public:
    // Without the outside library, items of record version 1 fail to decipher.
    explicit C_RJRestoreUnpack(bool outsideLibrary = true);
    void SetReceiver(I_RJCommandReceive* receiver) override;
    void Cancel(int32_t code) override;
    void ResetCancel() override;

    // Whether the downloaded item has the listed size and CRC-32: an item
    // stored without compression has no gzip check of its own, so damaged
    // bytes would otherwise be deciphered and restored. False with the
    // reason in `why`.
    bool Verify(const QString& source, const S_RJStoredCheck& check, QString& why);
    bool Decipher(const QString& source, const QString& destination, int version, const QString& key1,
                  const QString& key2);
    // gunzip with the whole stream checked. A version-1 item whose deciphered
    // data does not start as gzip is moved over unchanged (old address-book
    // items are listed as compressed whatever they hold); for other versions
    // that is a failure.
    bool Expand(const QString& source, const QString& destination, qint64 size, int version);

    // The same steps over an item held in memory, for items of the later
    // record versions; an expansion beyond `limit` bytes stops (TooLarge).
    bool Verify(const QByteArray& source, const S_RJStoredCheck& check, QString& why);
    bool Decipher(QByteArray& data, const QString& key1, const QString& key2);
    C_RJToolUnGzip::E_Result Expand(const QByteArray& source, QByteArray& destination, qint64 size, qint64 limit,
                                    const QString& name);

private:
    // Compares what was received with the listing; `crc` is only read when the size matches.
    static bool Matches(qint64 size, const std::function<QString()>& crc, const S_RJStoredCheck& check, QString& why);

    using DCryptFn = unsigned char (*)(const char* source, const char* destination, const char* key1,
                                       const char* key2);

    C_RJToolCRC m_crc;
    C_RJToolDeCrypt m_decrypt;
    C_RJToolUnGzip m_ungzip;
    plat::SharedLibrary m_library;
    DCryptFn m_dcrypt = nullptr;
};
