// Restoring Eudora messages, and the Eudora mail item's save and restore.
#include "mail/Eudora.h"
#include "mail/EudoraStub.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "mail/BookFolder.h"
#include "mail/DataMail.h"

#include <QFile>
#include <QFileInfo>

namespace {

void LogError(const QString& text)
{
    LogText(1, QStringLiteral("-Error-C_RJEudora::RestoreEudoraMessage -> ") + text);
}

bool Taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Copies the message beside Eudora's attachments under the first free name;
// the copy is checked against the message's size.
bool CopyToAttachments(const QString& message, const QString& folder, const QString& name, QString& copy)
{
    copy = folder + name + QStringLiteral(".eml");
    for (int n = 1; Taken(copy); ++n)
        copy = folder + name + QLatin1Char('(') + QString::number(n) + QStringLiteral(").eml");
    if (CopyFile(message, copy) && QFileInfo(copy).size() == QFileInfo(message).size())
        return true;
    QFile::remove(copy);
    return false;
}

// Appends the stub, on a line of its own; a failed write takes the mailbox
// back to its old length.
bool AppendStub(QFile& mailbox, const QByteArray& stub)
{
    const qint64 length = mailbox.size();
    bool written = mailbox.seek(length);
    if (written && length > 0) {
        char last = 0;
        written = mailbox.seek(length - 1) && mailbox.getChar(&last)
                  && (last == '\n' || mailbox.write("\r\n", 2) == 2);
    }
    written = written && mailbox.write(stub) == stub.size() && mailbox.flush();
    if (!written)
        mailbox.resize(length);
    return written;
}

}  // namespace

bool C_RJEudora::RestoreEudoraMessage(const QString& folderPath, const QString& messageFile)
{
    if (!QFileInfo(messageFile).isFile())
        return false;
    // checked first: without it nothing is made
    const QString attach = GetAttachDir();
    if (attach.isEmpty()) {
        LogError(QStringLiteral("no attachment folder"));
        return false;
    }
    const QString mailboxPath = EudoraFolderToMBOXFile(folderPath, true);
    if (!QFileInfo(mailboxPath).isFile()) {
        LogText(1, QStringLiteral("-Error-Unable to restore Eudora message, can't resolve ") + folderPath
                       + QStringLiteral(" folder"));
        return false;
    }
    QFile mailbox(mailboxPath);
    // unbuffered: a failed write must not come back when the file closes
    if (!mailbox.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        LogError(QStringLiteral("can't open MBox for writting"));
        return false;
    }
    QFile message(messageFile);
    if (!message.open(QIODevice::ReadOnly)) {
        LogError(QStringLiteral("can't open source message for reading"));
        return false;
    }
    C_RJEudoraStub stub;
    stub.ReadHeader(message);
    message.close();

    QString copy;
    if (!CopyToAttachments(messageFile, attach, stub.CopyName(), copy)) {
        LogError(QStringLiteral("can't copy the message to ") + copy);
        return false;
    }
    if (!AppendStub(mailbox, stub.Bytes(copy))) {
        QFile::remove(copy);
        LogError(QStringLiteral("can't write to ") + mailboxPath);
        return false;
    }
    mailbox.close();
    QFile::remove(messageFile);
    const QString toc = mailboxPath.chopped(3) + QStringLiteral("toc");
    if (QFileInfo::exists(toc))
        QFile::remove(toc);
    return true;
}

// ---------------------------------------------------------------------------

namespace {

const QString kClient = QStringLiteral("Eudora");

}  // namespace

bool C_RJDataMailEudora::Save(const QString& destination)
{
    const C_RJDataMailInfo& r = *m_info;
    C_RJEudora eudora;
    if (IsAddressBook())
        return eudora.SaveEudoraAddressBook(destination, r.seenFiles);
    return eudora.SaveEudoraMessage(r.mailbox, r.identity, r.seenFiles, destination, r.messageId,
                                    StringToInt64(r.size), r.mark);
}

bool C_RJDataMailEudora::Exists(const QString& destination)
{
    if (!IsAddressBook())
        return false;
    return IntoClient(destination) ? C_RJEudora().HasAddressBook() : C_RJBookFolder(destination, kClient).Exists();
}

QString C_RJDataMailEudora::Restore(const QString& file, const QString& destination, bool preview)
{
    if (preview)
        return Preview(file, destination);
    if (!FileExists(file))
        return QString();
    C_RJEudora eudora;
    if (IsAddressBook()) {
        // In a chosen folder the book's files lie side by side, as archived.
        const bool restored = IntoClient(destination)
                                  ? eudora.RestoreEudoraAddressBook(file)
                                  : C_RJBookFolder(destination, kClient)
                                        .PutArchive(file, [](const QString& entry) { return entry; });
        return restored ? QStringLiteral("ok") : QString();
    }
    // The record's folder keeps its doubled '/', a '/' inside a display name;
    // only the place chosen is tidied before the folder joins it.
    QString target = m_info->folder;
    if (!destination.isEmpty()) {
        QString place = destination;
        while (place.contains(QLatin1String("//")))
            place.replace(QLatin1String("//"), QLatin1String("/"));
        if (place.endsWith(QLatin1Char('/')))
            place.chop(1);
        target = place + QLatin1Char('/') + target;
    }
    return eudora.RestoreEudoraMessage(target, file) ? QStringLiteral("ok") : QString();
}
