/*
 * Takes one item through tar, gzip, cipher and checksum, and builds the description that goes with
 * the result. Small data stays in `bytes`; larger data passes through files named after the item's
 * index, each removed once the next one is made. The description store is filled as the steps go,
 * so it states what was really done. The keys must be set before Prepare, which looks for a cancel
 * between its steps.
 */
#include "core/ItemPreparer.h"

#include "base/Command.h"
#include "base/ConfigFile.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "data/Data.h"
#include "data/FileIO.h"

#include <QDateTime>

namespace {

void LogError(const QString& text)
{
    LogText(1, QStringLiteral("-Error-C_RJActionBackup::backup_execute() > ") + text);
}

qint64 SizeOf(const QString& path)
{
    qint64 size = 0;
    FileSize(path, size);
    return size;
}

} // namespace

C_RJItemPreparer::C_RJItemPreparer()
{
    // The tools call back through this pointer, so the object must stay at one address; the pool
    // holds each preparer by unique_ptr.
    m_crypt.SetReceiver(this);
    m_gzip.SetReceiver(this);
    m_crc.SetReceiver(this);
}

void C_RJItemPreparer::SetKeys(const QString& key1, const QString& key2)
{
    m_key1 = key1;
    m_key2 = key2;
}

void C_RJItemPreparer::Cancel()
{
    // Set before the tools are told, so that when a tool gives up because of the cancel, the check
    // after it already sees the flag.
    m_cancelled = true;
    m_crypt.Cancel(0);
    m_gzip.Cancel(0);
    m_crc.Cancel(0);
}

void C_RJItemPreparer::ResetCancel()
{
    m_cancelled = false;
    m_crypt.ResetCancel();
    m_gzip.ResetCancel();
    m_crc.ResetCancel();
}

bool C_RJItemPreparer::IsCancelled() const
{
    return m_cancelled;
}

void C_RJItemPreparer::Record(S_RJPrepareEvent::E_Kind kind, quint32 id, quint64 first, quint64 second)
{
    // m_events is null outside Prepare, so a progress report that comes then is dropped.
    if (m_events)
        m_events->push_back({kind, id, first, second});
}

void C_RJItemPreparer::CommandReceive(I_RJCommand* command)
{
    quint64 done = 0, total = 0;
    if (command && command->GetCount() == 2 && command->GetUInt64(0, done) && command->GetUInt64(1, total))
        Record(S_RJPrepareEvent::E_Kind::Progress, command->GetId(), done, total);
}

bool C_RJItemPreparer::Prepare(I_RJData& item, quint32 i, const QString& backupFolder, S_RJPreparedItem& out)
{
    m_events = &out.events;
    // Each return below goes through here, so that m_events does not outlive the call and point to
    // an `out` the caller has since moved or destroyed.
    const auto done = [this](bool result) {
        m_events = nullptr;
        return result;
    };
    out.key = item.Describe(nullptr);

    Record(S_RJPrepareEvent::E_Kind::Step, kStepPrepare);
    // With the folder "B/" and i = 7 the names are "B/7", its tar "B/7t", the compressed tar
    // "B/7tgz" and the description "B/7.desc".
    const QString prepared = backupFolder + QString::number(i);
    // A small item goes from its tar to its prepared file in memory: no tar
    // or compressed copy on the disk to write, read back and remove.
    QByteArray bytes;
    // No value means that the item must be saved to a file instead; a value tells whether the save
    // to memory worked.
    const std::optional<bool> savedToBytes = item.SaveToBytes(bytes, C_RJToolGzip::kWholeSize);
    bool inMemory = savedToBytes.has_value();
    // The tar file of a larger item, and then its compressed copy.
    QString packed = inMemory ? QString() : prepared + QLatin1Char('t');
    // Captures `packed` by reference, so it removes the tar or its compressed copy, whichever the
    // name stands for by then.
    const auto removePacked = [&packed] {
        if (!packed.isEmpty())
            RemoveFile(packed);
    };
    if (!(inMemory ? *savedToBytes : item.Save(packed))) {
        removePacked();
        LogError(QStringLiteral("Impossible de preparer ") + out.name);
        return done(true);
    }
    if (IsCancelled()) {
        removePacked();
        return done(false);
    }
    // Described as saved: a file is stored with the size and date of the
    // bytes read, which may differ from what the scan found.
    C_RJConfigFile store;
    item.Describe(&store);
    store.Set(QStringLiteral("FCRC"), QStringLiteral("$1"));
    store.Set(QStringLiteral("FDCRE"), QStringLiteral(" "));
    store.Set(QStringLiteral("FDTRN"), CurrentDateTimeText());
    out.size = item.GetSize();
    out.stamp = item.ReadStamp();

    bool compressed = item.IsCompressible();
    Record(S_RJPrepareEvent::E_Kind::Upload, 0, compressed, out.alone);
    if (compressed) {
        Record(S_RJPrepareEvent::E_Kind::Step, kStepCompress);
        const QString gz = packed + QStringLiteral("gz");
        // A tar file up to kWholeLimit is compressed into memory as well, and
        // enciphered and checksummed there.
        const bool whole = inMemory || SizeOf(packed) <= C_RJToolGzip::kWholeLimit;
        QByteArray gzipped;
        const bool zipped = inMemory ? m_gzip.gzipBytes(bytes, gzipped, true)
                            : whole  ? m_gzip.gzipToBytes(packed, gzipped, true)
                                     : m_gzip.gzip(packed, gz, true);
        if (zipped) {
            if (whole) {
                bytes.swap(gzipped);
                inMemory = true;
            } else {
                RemoveFile(packed);
                packed = gz;
            }
            if (IsCancelled()) {
                removePacked();
                return done(false);
            }
            store.Set(QStringLiteral("AZIP"), QStringLiteral("1"));
        } else {
            // Sent as it is, without AZIP.
            if (!inMemory)
                RemoveFile(gz);
            compressed = false;
            Record(S_RJPrepareEvent::E_Kind::Upload, 0, compressed, out.alone);
        }
    }
    Record(S_RJPrepareEvent::E_Kind::Step, kStepEncipher);
    // Only an item sent alone needs its file here; one for a package stays in `bytes`. The write
    // is skipped when the cipher failed.
    bool enciphered = inMemory ? m_crypt.Crypt(bytes, m_key1, m_key2, true) && (!out.alone || WriteRunFile(prepared, bytes))
                               : m_crypt.Crypt(packed, prepared, m_key1, m_key2, true);
    removePacked();
    if (enciphered && !out.alone && !inMemory) {
        // An item for a package waits in memory, whichever way it was made.
        inMemory = enciphered = ReadRunFile(prepared, bytes);
        // After a failed read both flags are false, so the item is reported as a failure below.
        RemoveFile(prepared);
    }
    // Looked at before `enciphered`, so that a cipher ended by a cancel is not logged as an error.
    if (IsCancelled()) {
        RemoveFile(prepared);
        return done(false);
    }
    if (!enciphered) {
        LogError(QStringLiteral("Impossible de crypter ") + out.name + QStringLiteral(" in : ") + packed +
                 QStringLiteral(" out : ") + prepared);
        RemoveFile(prepared);
        return done(true);
    }

    const QString crc = inMemory ? m_crc.CRC(bytes, true) : m_crc.CRC(prepared, true);
    if (IsCancelled()) {
        RemoveFile(prepared);
        return done(false);
    }
    out.preparedSize = inMemory ? qint64(bytes.size()) : SizeOf(prepared);
    // Both values describe the enciphered bytes, so they can only be set now, before the store is
    // turned into text.
    store.Set(QStringLiteral("ACRC"), crc);
    store.Set(QStringLiteral("ASIZE"), QString::number(out.preparedSize));
    // Without its description the service could not take the item.
    QByteArray description;
    if (crc.isEmpty() || !store.ToBytes(description, false) ||
        (out.alone && !WriteRunFile(prepared + QStringLiteral(".desc"), description))) {
        LogError(QStringLiteral("Impossible d'écrire la description de ") + out.name);
        RemoveFile(prepared);
        RemoveFile(prepared + QStringLiteral(".desc"));
        return done(true);
    }
    if (out.alone) {
        out.prepared = prepared;
    } else {
        out.bytes = std::move(bytes);
        out.description = std::move(description);
    }
    out.madeAt = QDateTime::currentSecsSinceEpoch();
    // Set last: a true result with `ready` still false is how a failure reaches the caller.
    out.ready = true;
    return done(true);
}
