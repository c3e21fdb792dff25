/*
 * Loads a set of keys from a text file at construction, lets callers change it in memory, and
 * touches the disk again only in Save.
 */
#include "data/ResendList.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "platform/AtomicFile.h"

#include <QFile>

C_RJResendList::C_RJResendList(QString path) : m_path(std::move(path))
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Save ends the last key with a newline, so the split yields an empty last piece that must not
    // become a key.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            m_keys.insert(QString::fromUtf8(line));
}

void C_RJResendList::Add(const QStringList& keys)
{
    for (const QString& key : keys)
        m_keys.insert(key);
}

bool C_RJResendList::Save() const
{
    if (m_keys.isEmpty())
        return !FileExists(m_path) || RemoveFile(m_path);
    QStringList keys(m_keys.begin(), m_keys.end());
    // A QSet has no stable order; sorting gives equal sets equal files.
    keys.sort();
    const bool written = plat::WriteFileAtomically(m_path,
                                                   (keys.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!written)
        LogText(1, QStringLiteral("-Error-Impossible d'écrire ") + m_path);
    return written;
}
