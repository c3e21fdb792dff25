/*
 * Packs and unpacks tar archives through functions bound by name from a shared library. Each call
 * tests its function pointer first, so a function that could not be bound makes the method return
 * false. An archive in memory is built by one AppendEntry per entry and then EndArchive, which
 * must come last.
 */
#include "data/ToolTar.h"

#include "base/Log.h"
#include "platform/ProgramFolder.h"
#include "tarlib/RJTar.h"

C_RJTarLibrary::C_RJTarLibrary()
{
    // The file name is joined on directly, so the folder text must end with a separator. A failed
    // load is only logged, and the object still exists.
    if (!m_library.Load(plat::ProgramFolder() + QStringLiteral("libRJTar.so")))
        LogText(1, QStringLiteral("-Error-Impossible de charger RJTar.dll"));
}

C_RJToolTar::C_RJToolTar()
    : m_addtar(reinterpret_cast<RJaddtarFn>(m_library.Bind("RJaddtar"))),
      m_header(reinterpret_cast<RJtarHeaderFn>(m_library.Bind("RJtar_header")))
{
}

bool C_RJToolTar::AddTar(const QString& archive, const QString& folder)
{
    // The toUtf8 temporaries live until the whole expression ends, so both pointers stay valid
    // during the call.
    return m_addtar && m_addtar(archive.toUtf8().constData(), folder.toUtf8().constData()) != 0;
}

namespace {
constexpr qsizetype kBlock = 512;
}

// The reference to an array of 512 lets the compiler reject a buffer of another size.
bool C_RJToolTar::EntryHeader(const QString& name, qint64 size, qint64 mtime, unsigned mode, char (&block)[512])
{
    return m_header
           && m_header(name.toUtf8().constData(), size, mtime, mode, reinterpret_cast<unsigned char*>(block)) != 0;
}

bool C_RJToolTar::AppendEntry(QByteArray& archive, const QString& name, const QByteArray& data, qint64 mtime,
                              unsigned mode)
{
    char header[kBlock];
    // Made before anything is appended, so a failure leaves the archive unchanged.
    if (!EntryHeader(name, data.size(), mtime, mode, header))
        return false;
    archive.append(header, kBlock);
    archive.append(data);
    // Fills up to a whole block: 700 bytes of data get 324 zeros. The outer remainder turns 512
    // into 0 when the data is empty or already a multiple.
    archive.append((kBlock - data.size() % kBlock) % kBlock, '\0');
    return true;
}

void C_RJToolTar::EndArchive(QByteArray& archive)
{
    archive.append(kBlock, '\0');
}

C_RJToolUnTar::C_RJToolUnTar()
    : m_untarFile(reinterpret_cast<RJuntarFdFn>(m_library.Bind("RJuntar_fd"))),
      m_untarBytes(reinterpret_cast<RJuntarBytesFdFn>(m_library.Bind("RJuntar_bytes_fd"))),
      m_untar(reinterpret_cast<RJuntarFn>(m_library.Bind("RJuntar"))),
      m_untarAt(reinterpret_cast<RJuntarAtFn>(m_library.Bind("RJuntar_at")))
{
}

bool C_RJToolUnTar::UnTarFile(const QString& archive, int output, S_RJTarEntry& entry)
{
    unsigned int mode = 0;
    long long mtime = 0;
    // The entry is filled only after success; on false the caller's values stay as they were.
    if (!m_untarFile || m_untarFile(archive.toUtf8().constData(), output, &mode, &mtime) == 0)
        return false;
    entry.mode = mode;
    entry.mtime = mtime;
    return true;
}

bool C_RJToolUnTar::UnTarBytes(const QByteArray& archive, int output, S_RJTarEntry& entry)
{
    unsigned int mode = 0;
    long long mtime = 0;
    // The size is passed along because tar data contains zero bytes and so cannot be read as a
    // terminated string.
    if (!m_untarBytes || m_untarBytes(reinterpret_cast<const unsigned char*>(archive.constData()),
                                      static_cast<unsigned long long>(archive.size()), output, &mode, &mtime) == 0)
        return false;
    entry.mode = mode;
    entry.mtime = mtime;
    return true;
}

bool C_RJToolUnTar::UnTar(const QString& archive, const QString& folder)
{
    return m_untar && m_untar(archive.toUtf8().constData(), folder.toUtf8().constData()) != 0;
}

bool C_RJToolUnTar::UnTarAt(const QString& archive, int folder)
{
    return m_untarAt && m_untarAt(archive.toUtf8().constData(), folder) != 0;
}
