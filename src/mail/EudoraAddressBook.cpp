#include "mail/Eudora.h"

#include "base/Log.h"
#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "data/ToolTar.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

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

}  // namespace

QStringList C_RJEudora::AddressBookFiles(const QString& baseDir)
{
    if (baseDir.isEmpty())
        return {};
    QStringList files;
    for (const QFileInfo& file :
         QDir(baseDir + kNickNames).entryInfoList({QStringLiteral("*.*")}, QDir::Files | QDir::Hidden))
        files.append(file.filePath());
    return files << baseDir + kToc << baseDir + kTxt;
}

bool C_RJEudora::SaveEudoraAddressBook(const QString& archive)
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
    // a nickname file of the same name as the pair is staged first and is the one kept
    for (const QString& file : AddressBookFiles(base))
        CopyFile(file, stage + QFileInfo(file).fileName());

    C_RJToolTar tar;
    tar.AddTar(archive, stage);
    return QFileInfo(archive).isFile();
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
