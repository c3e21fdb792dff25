/*
 * Puts a saved address book into its own folder below one the user chose. PutFile and PutArchive
 * differ only in the stage they pass to Put: a function that fills a staging folder and lists
 * pairs of staged name and final name. Put opens or makes the book's folder and holds it by
 * descriptor, then PutInto runs the stage and, once that has succeeded, puts the listed files in
 * place. Failures are logged where they occur and travel back as false.
 */
#include "mail/BookFolder.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/RestoredFile.h"
#include "mail/StagingFolder.h"
#include "platform/FileAt.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

C_RJBookFolder::C_RJBookFolder(const QString& chosen, const QString& client)
    : m_chosen(chosen), m_client(client), m_name(client + QStringLiteral(" - carnet d'adresses")),
      m_path(chosen + m_name + QLatin1Char('/'))
{
}

bool C_RJBookFolder::Exists() const
{
    // A missing folder lists nothing and so counts as no book, as does one that holds only
    // subfolders. Hidden files do count.
    return !QDir(m_path).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty();
}

bool C_RJBookFolder::PutFile(const QString& source, const QString& name)
{
    return Put([&](C_RJStagingFolder& staged, QList<QPair<QString, QString>>& names) {
        if (!staged.Copy(source, name))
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

bool C_RJBookFolder::Put(const Stage& stage)
{
    // The chosen folder is the user's choice, its path followed; the book's
    // folder in it is taken only as a folder, never through a link.
    const plat::UniqueFd chosen = plat::OpenPath(QFile::encodeName(m_chosen), O_PATH | O_DIRECTORY);
    if (!chosen)
        return Fail(QStringLiteral("impossible d'ecrire dans ") + m_chosen);
    const QByteArray name = QFile::encodeName(m_name);
    bool made = false;
    plat::UniqueFd folder = plat::OpenFolderBelow(chosen.Get(), name, false, false);
    // Only a missing folder is made. On EEXIST another process made it in between: it is opened
    // under the same rules, but made stays false, so a later failure does not remove it.
    if (!folder && errno == ENOENT) {
        made = ::mkdirat(chosen.Get(), name.constData(), 0777) == 0;
        if (made || errno == EEXIST)
            folder = plat::OpenFolderBelow(chosen.Get(), name, false, false);
    }
    if (!folder) {
        // Saved at once, since later calls may overwrite errno.
        const int error = errno;
        // A link could lead the files anywhere.
        if (error == ELOOP) {
            C_RJRestoredFile::LogLinkRefused(m_path.chopped(1));
            return false;
        }
        if (error == ENOTDIR)
            return Fail(QStringLiteral("ce n'est pas un dossier"));
        return Fail(QStringLiteral("dossier impossible a creer") + SystemReasonTail(error));
    }
    if (PutInto(folder.Get(), stage))
        return true;
    // The folder made for the book goes again (only while empty, never a link).
    if (made)
        ::unlinkat(chosen.Get(), name.constData(), AT_REMOVEDIR);
    return false;
}

bool C_RJBookFolder::PutInto(int folder, const Stage& stage)
{
    C_RJStagingFolder staged(folder, m_path);
    // An empty path means that the staging folder could not be made.
    if (staged.Folder().isEmpty())
        return Fail(QStringLiteral("impossible d'ecrire dans ") + m_path);
    QList<QPair<QString, QString>> names;
    if (!stage(staged, names))
        return false;
    if (!staged.PutInto(folder, names))
        return Fail(QStringLiteral("mise en place impossible") + SystemReasonTail(errno));
    return true;
}

bool C_RJBookFolder::Fail(const QString& why) const
{
    LogText(1, QStringLiteral("-Error-Impossible de restaurer le carnet d'adresses ") + m_client
                   + QStringLiteral(" dans ") + m_path + QStringLiteral(" : ") + why);
    return false;
}
