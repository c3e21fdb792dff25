/*
 * Checks a downloaded item, deciphers it and expands it, either from file to file or in memory.
 * The steps are separate calls: the caller runs Verify, then Decipher, then Expand, and stops at
 * the first failure. Both Verify forms share Matches, and differ only in where the size and the
 * CRC come from. Only the file forms take a record version, and version 1 changes both the
 * decipherer and the handling of data that is not gzip.
 */
#include "core/RestoreUnpack.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "platform/ProgramFolder.h"

#include <QFile>

namespace {

bool StartsAsGzip(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(2);
    // A file shorter than two bytes is no gzip. The casts matter where char is signed: 0x8B would
    // otherwise compare as a negative number.
    return head.size() == 2 && uchar(head[0]) == 0x1F && uchar(head[1]) == 0x8B;
}

} // namespace

C_RJRestoreUnpack::C_RJRestoreUnpack(bool outsideLibrary)
{
    if (!outsideLibrary)
        return;
    if (m_library.Load(plat::ProgramFolder() + QStringLiteral("libRJDCrypt.so")))
        m_dcrypt = reinterpret_cast<DCryptFn>(m_library.Symbol("RJDCrypt"));
    if (!m_dcrypt)
        LogText(1, QStringLiteral("-Error-Impossible de charger RJDCrypt.dll"));
}

void C_RJRestoreUnpack::SetReceiver(I_RJCommandReceive* receiver)
{
    m_decrypt.SetReceiver(receiver);
    m_ungzip.SetReceiver(receiver);
}

void C_RJRestoreUnpack::Cancel(int32_t code)
{
    m_crc.Cancel(code);
    m_decrypt.Cancel(code);
    m_ungzip.Cancel(code);
}

void C_RJRestoreUnpack::ResetCancel()
{
    m_crc.ResetCancel();
    m_decrypt.ResetCancel();
    m_ungzip.ResetCancel();
}

bool C_RJRestoreUnpack::Verify(const QString& source, const S_RJStoredCheck& check, QString& why)
{
    // An unreadable size is reported as -1, whatever the failed call left in the variable.
    qint64 size = -1;
    if (!FileSize(source, size))
        size = -1;
    return Matches(size, [&] { return m_crc.CRC(source, false); }, check, why);
}

bool C_RJRestoreUnpack::Verify(const QByteArray& source, const S_RJStoredCheck& check, QString& why)
{
    return Matches(source.size(), [&] { return m_crc.CRC(source, false); }, check, why);
}

bool C_RJRestoreUnpack::Matches(qint64 size, const std::function<QString()>& crc, const S_RJStoredCheck& check,
                                QString& why)
{
    if (size != check.size) {
        why = QStringLiteral("taille %1 au lieu de %2").arg(size).arg(check.size);
        return false;
    }
    // Compared as text, so letter case and leading zeros must agree with the listing.
    const QString received = crc();
    if (received != check.crc) {
        why = QStringLiteral("CRC %1 au lieu de %2").arg(received, check.crc);
        return false;
    }
    return true;
}

bool C_RJRestoreUnpack::Decipher(const QString& source, const QString& destination, int version,
                                 const QString& key1, const QString& key2)
{
    if (version != 1)
        return m_decrypt.DeCrypt(source, destination, key1, key2, true);
    if (!m_dcrypt)
        return false;
    // The temporaries live until the end of this whole expression, so the four pointers stay valid
    // during the call but not after it.
    return m_dcrypt(NewUtf8String(source).get(), NewUtf8String(destination).get(), NewUtf8String(key1).get(),
                    NewUtf8String(key2).get()) != 0;
}

bool C_RJRestoreUnpack::Expand(const QString& source, const QString& destination, qint64 size, int version)
{
    if (version == 1 && !StartsAsGzip(source)) {
        // The old destination is removed first to make room for the rename; the source no longer
        // exists under its own name afterwards.
        if (FileExists(destination))
            RemoveFile(destination);
        return RenameFile(source, destination);
    }
    return m_ungzip.ungzip(source, destination, size);
}

bool C_RJRestoreUnpack::Decipher(QByteArray& data, const QString& key1, const QString& key2)
{
    return m_decrypt.DeCrypt(data, key1, key2, true);
}

C_RJToolUnGzip::E_Result C_RJRestoreUnpack::Expand(const QByteArray& source, QByteArray& destination, qint64 size,
                                                   qint64 limit, const QString& name)
{
    return m_ungzip.ungzip(source, destination, size, limit, name);
}
