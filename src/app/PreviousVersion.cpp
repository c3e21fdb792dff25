/*
 * Reads old settings from a registry key and turns stored secrets into clear text through a
 * function looked up in a shared library. Constructors report no failure; a missing key or library
 * shows later as a false or empty result.
 */
#include "app/PreviousVersion.h"

C_RJOldSettings::C_RJOldSettings()
{
    m_registry.OpenKeyRead(Registry::HiveKey(QStringLiteral("HKEY_CURRENT_USER")),
                           QStringLiteral("SOFTWARE\\Rojanvel\\rjback\\"), m_key);
}

C_RJOldSettings::~C_RJOldSettings()
{
    if (m_key.IsOpen())
        m_registry.CloseKey(m_key);
}

bool C_RJOldSettings::Read(const char* name, QByteArray& value)
{
    if (!m_key.IsOpen())
        return false;
    bool found = false;
    const std::unique_ptr<char[]> data = m_registry.ReadValue(m_key, QLatin1String(name), found);
    // `value` keeps what the caller passed when the name is absent.
    if (found)
        value = QByteArray(data.get());
    return found;
}

C_RJCryptString::C_RJCryptString(const QString& installPath)
{
    // The file name is appended directly, so `installPath` must end with '/'.
    if (m_library.Load(installPath + QStringLiteral("libRJDCrypt.so")))
        m_cryptString = reinterpret_cast<CryptStringFunction>(m_library.Symbol("cryptstring"));
}

QByteArray C_RJCryptString::Clear(const QByteArray& stored) const
{
    if (!m_cryptString)
        return {};
    const char* clear = m_cryptString(0, stored.constData());
    return clear ? QByteArray(clear) : QByteArray();
}
