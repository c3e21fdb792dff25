#include "data/ToolTar.h"

#include "base/Log.h"
#include "platform/ProgramFolder.h"
#include "tarlib/RJTar.h"

C_RJTarLibrary::C_RJTarLibrary()
{
    if (!m_library.Load(plat::ProgramFolder() + QStringLiteral("libRJTar.so")))
        LogText(1, QStringLiteral("-Error-Impossible de charger RJTar.dll"));
}

C_RJToolTar::C_RJToolTar()
    : m_addtar(reinterpret_cast<RJaddtarFn>(m_library.Bind("RJaddtar"))),
      m_tarFile(reinterpret_cast<RJtarFdFn>(m_library.Bind("RJtar_fd")))
{
}

bool C_RJToolTar::AddTar(const QString& archive, const QString& folder)
{
    return m_addtar && m_addtar(archive.toUtf8().constData(), folder.toUtf8().constData()) != 0;
}

bool C_RJToolTar::TarFile(int source, const QString& archive)
{
    return m_tarFile && m_tarFile(source, archive.toUtf8().constData()) != 0;
}

C_RJToolUnTar::C_RJToolUnTar()
    : m_untarFile(reinterpret_cast<RJuntarFdFn>(m_library.Bind("RJuntar_fd"))),
      m_untarBytes(reinterpret_cast<RJuntarBytesFdFn>(m_library.Bind("RJuntar_bytes_fd"))),
      m_untar(reinterpret_cast<RJuntarFn>(m_library.Bind("RJuntar")))
{
}

bool C_RJToolUnTar::UnTarFile(const QString& archive, int output, S_RJTarEntry& entry)
{
    unsigned int mode = 0;
    long long mtime = 0;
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
