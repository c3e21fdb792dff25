#include "mail/Eudora.h"

#include "base/Log.h"
#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "data/ToolTar.h"
#include "platform/DirLister.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>

namespace {

const QString kToc = QStringLiteral("NNdbase.toc");
const QString kTxt = QStringLiteral("NNdbase.txt");
const QString kNickNames = QStringLiteral("NickName/");

void LogError(const QString& text)
{
    LogText(1, QStringLiteral("-Error-") + text);
}

// Replaces `to` in one step, so a failure leaves the old file.
bool MoveOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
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

bool C_RJEudora::SaveEudoraAddressBook(const QString& archive, const C_RJSeenFiles& files)
{
    if (QFileInfo::exists(archive))
        QFile::remove(archive);
    const QString base = GetBaseDir();
    if (base.isEmpty()) {
        LogError(QStringLiteral("Unable to save Eudora address book"));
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
    const QString failure = QStringLiteral("Impossible de sauver le carnet d'adresses Eudora");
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
    // A book without files still gives an archive, the end block alone; a
    // failed write leaves none.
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
    const QString nickNames = base + kNickNames;
    MkPath(nickNames);
    C_RJToolUnTar untar;
    if (!untar.UnTar(archive, nickNames)) {
        LogError(QStringLiteral("C_RJEudora::RestoreEudoraAddressBook -> Unable to unpack ") + archive);
        return false;
    }
    if (!FileExists(nickNames + kToc) || !FileExists(nickNames + kTxt))
        return true;   // an incomplete pair stays where the archive put it
    if (!MoveOver(nickNames + kToc, base + kToc) || !MoveOver(nickNames + kTxt, base + kTxt)) {
        LogError(QStringLiteral("C_RJEudora::RestoreEudoraAddressBook -> Unable to replace the address book in ") + base);
        return false;
    }
    return true;
}
