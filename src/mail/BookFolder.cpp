#include "mail/BookFolder.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "mail/StagingFolder.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

C_RJBookFolder::C_RJBookFolder(const QString& chosen, const QString& client)
    : m_chosen(chosen), m_client(client), m_path(chosen + client + QStringLiteral(" - carnet d'adresses/"))
{
}

bool C_RJBookFolder::Exists() const
{
    return !QDir(m_path).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty();
}

bool C_RJBookFolder::PutFile(const QString& source, const QString& name)
{
    return Put([&](C_RJStagingFolder& staged, QList<QPair<QString, QString>>& names) {
        if (!CopyFile(source, staged.Folder() + name))
            return Fail(QStringLiteral("copie impossible de ") + source);
        names.append({name, name});
        return true;
    });
}

bool C_RJBookFolder::PutArchive(const QString& archive, const std::function<QString(const QString&)>& nameOf)
{
    return Put([&](C_RJStagingFolder& staged, QList<QPair<QString, QString>>& names) {
        if (!staged.Unpack(archive))
            return Fail(QStringLiteral("impossible de desarchiver ") + archive);
        for (const QString& entry : staged.Names()) {
            const QString name = nameOf(entry);
            if (!name.isEmpty())
                names.append({entry, name});
        }
        return true;
    });
}

bool C_RJBookFolder::Put(
    const std::function<bool(C_RJStagingFolder& staged, QList<QPair<QString, QString>>& names)>& stage)
{
    // A link there could lead the files anywhere.
    const QFileInfo folder(m_path.chopped(1));
    if (folder.isSymLink() || (folder.exists() && !folder.isDir()))
        return Fail(QStringLiteral("ce n'est pas un dossier"));
    C_RJStagingFolder staged(m_chosen);
    if (staged.Folder().isEmpty())
        return Fail(QStringLiteral("impossible d'ecrire dans ") + m_chosen);
    QList<QPair<QString, QString>> names;
    if (!stage(staged, names))
        return false;
    const bool made = !folder.exists();
    if (made && !QDir().mkdir(m_path))
        return Fail(QStringLiteral("dossier impossible a creer") + SystemReasonTail(errno));
    QList<QPair<QString, QString>> moves;
    for (const auto& [staging, name] : names)
        moves.append({staging, m_path + name});
    if (!staged.Put(moves)) {
        const int error = errno;
        if (made)
            QDir().rmdir(m_path);
        return Fail(QStringLiteral("mise en place impossible") + SystemReasonTail(error));
    }
    return true;
}

bool C_RJBookFolder::Fail(const QString& why) const
{
    LogText(1, QStringLiteral("-Error-Impossible de restaurer le carnet d'adresses ") + m_client
                   + QStringLiteral(" dans ") + m_path + QStringLiteral(" : ") + why);
    return false;
}
