#include "mail/Eudora.h"

#include "base/Log.h"
#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "data/ToolTar.h"
#include "mail/StagingFolder.h"
#include "platform/DirLister.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

namespace {

const QString kToc = QStringLiteral("NNdbase.toc");
const QString kTxt = QStringLiteral("NNdbase.txt");
const QString kNickNames = QStringLiteral("NickName/");

void LogError(const QString& text)
{
    LogText(1, QStringLiteral("-Error-") + text);
}

// Adds the file at `path` when it is a regular one. False (logged) when
// something is there that cannot be looked at.
bool SeeFile(const QString& path, C_RJSeenFiles& files)
{
    plat::FileIdentity identity;
    bool unexaminable = false;
    if (SeeRegularFile(path, identity, unexaminable))
        files.Add(path, identity);
    return !unexaminable;
}

}  // namespace

bool C_RJEudora::SeeAddressBook(const QString& baseDir, C_RJSeenFiles& files)
{
    if (baseDir.isEmpty())
        return true;
    const QString nickNames = baseDir + kNickNames;
    plat::DirLister lister(QFile::encodeName(nickNames));
    QStringList names;
    plat::DirLister::Entry entry;
    while (lister.OpenError() == 0 && lister.Next(entry)) {
        const QByteArray name(entry.name, qsizetype(entry.length));
        if (name.contains('.'))
            names.append(QFile::decodeName(name));
    }
    // Without the folder there are no nickname files; a folder that cannot
    // be listed may hold some.
    const int error = lister.OpenError() ? lister.OpenError() : lister.Error();
    if (error != 0 && error != ENOENT && error != ENOTDIR) {
        LogError(QStringLiteral("Impossible de lire le dossier ") + nickNames + SystemReasonTail(error));
        return false;
    }
    for (const QString& name : names)
        if (!SeeFile(nickNames + name, files))
            return false;
    return SeeFile(baseDir + kToc, files) && SeeFile(baseDir + kTxt, files);
}

bool C_RJEudora::HasAddressBook()
{
    const QString base = GetBaseDir();
    C_RJSeenFiles files;
    return !base.isEmpty() && (!SeeAddressBook(base, files) || !files.Entries().isEmpty());
}

bool C_RJEudora::SaveEudoraAddressBook(const QString& archive, const C_RJSeenFiles& files)
{
    if (QFileInfo::exists(archive))
        QFile::remove(archive);
    const QString base = GetBaseDir();
    if (base.isEmpty()) {
        LogError(QStringLiteral("Unable to save Eudora address book"));
        return false;
    }
    const QString failure = QStringLiteral("Impossible de sauver le carnet d'adresses Eudora");
    if (files.Entries().isEmpty()) {
        // Nothing to store: an empty archive would stand for a book that is gone.
        LogError(failure + QStringLiteral(", aucun fichier dans ") + base);
        return false;
    }
    MkPath(base + kNickNames);
    const QString tmp = GetTmpPath();
    if (tmp.isEmpty()) {
        LogError(QStringLiteral("Unable to save Eudora address book"));
        return false;
    }
    // a fresh folder for each save, so nothing left by an earlier one is packed
    QTemporaryDir staging(tmp + QStringLiteral("eud_contacts-XXXXXX"));
    if (!staging.isValid()) {
        LogError(QStringLiteral("Unable to save Eudora address book"));
        return false;
    }
    const QString stage = staging.path() + QLatin1Char('/');
    for (const C_RJSeenFiles::Entry& file : files.Entries()) {
        const QString staged = stage + QFileInfo(file.path).fileName();
        // a nickname file of the same name as the pair is seen first and is the one kept
        if (QFileInfo::exists(staged))
            continue;
        if (!plat::CopySeenFile(file.path, file.identity, staged)) {
            const int error = errno;
            LogError(error == ESTALE
                         ? failure + QStringLiteral(" > Fichier remplace depuis l'analyse : ") + file.path
                         : failure + QStringLiteral(", impossible de copier ") + file.path
                               + SystemReasonTail(error));
            return false;
        }
    }
    // A failed write leaves no archive.
    C_RJToolTar tar;
    tar.AddTar(archive, stage);
    if (!QFileInfo(archive).isFile()) {
        LogError(failure + QStringLiteral(" dans ") + archive);
        return false;
    }
    return true;
}

bool C_RJEudora::RestoreEudoraAddressBook(const QString& archive)
{
    const QString base = GetBaseDir();
    if (base.isEmpty()) {
        LogError(QStringLiteral("C_RJEudora::RestoreEudoraAddressBook -> Unable to find Eudora base folder"));
        return false;
    }
    C_RJStagingFolder staged(base);
    if (staged.Folder().isEmpty()) {
        LogError(QStringLiteral("C_RJEudora::RestoreEudoraAddressBook -> Unable to write in ") + base);
        return false;
    }
    if (!staged.Unpack(archive)) {
        LogError(QStringLiteral("C_RJEudora::RestoreEudoraAddressBook -> Unable to unpack ") + archive);
        return false;
    }
    const QStringList names = staged.Names();
    // An incomplete pair stays with the nickname files, where the archive put it.
    const bool pair = names.contains(kToc) && names.contains(kTxt);
    const QString nickNames = base + kNickNames;
    QList<QPair<QString, QString>> moves;
    for (const QString& name : names)
        moves.append({name, (pair && (name == kToc || name == kTxt) ? base : nickNames) + name});
    if (!MkPath(nickNames) || !staged.Put(moves)) {
        LogError(QStringLiteral("C_RJEudora::RestoreEudoraAddressBook -> Unable to replace the address book in ")
                 + base + SystemReasonTail(errno));
        return false;
    }
    return true;
}
