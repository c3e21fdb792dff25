// The items of the Outlook Express / Windows Mail store.
#include "mail/DataMail.h"

#include "base/Utils.h"
#include "data/StringFile.h"
#include "mail/BookFolder.h"
#include "mail/HeldMessages.h"
#include "mail/MailScanners.h"
#include "mail/OutlookExpress.h"

namespace {

// Windows Mail shares the address book of Outlook Express.
const QString kClient = QStringLiteral("Outlook Express");

} // namespace

C_RJDataMailOEStore::C_RJDataMailOEStore(std::unique_ptr<C_RJDataMailInfo> record, const QString& listBase)
    : C_RJDataMail(std::move(record)), m_listBase(listBase)
{
}

// Drops the part up to the first '/' and keeps the deeper ones: "A/B/C" gives "B/C", and a name
// without a slash stays whole.
QString C_RJDataMailOEStore::RelativeFolder() const
{
    const QString& folder = m_info->folder;
    const qsizetype slash = folder.indexOf(QLatin1Char('/'));
    return slash < 0 ? folder : folder.mid(slash + 1);
}

// The record's identity lets SaveMessage refuse an address book replaced since the scan; ordinary
// messages do not use it.
bool C_RJDataMailOEStore::Save(const QString& destination)
{
    return C_RJOutlookExpress().SaveMessage(m_info->folderId, m_info->messageId, destination, m_info->identity);
}

bool C_RJDataMailOEStore::Exists(const QString& destination)
{
    if (IsAddressBook())
        return IntoClient(destination) ? FileExists(C_RJOutlookExpress().GetWabFile())
                                       : C_RJBookFolder(destination, kClient).Exists();
    const bool ownFolder = destination.isEmpty();
    // No separator is added, so a destination has to bring its own closing '/': "X" and "Inbox"
    // would make the single name "XInbox".
    const QString folder = destination + RelativeFolder();
    // Writes the folder's message list through the agent. An absent folder succeeds with an empty
    // list as long as the folders could be listed; a store that could not be asked answers false,
    // so that its failure is not taken for absence.
    const auto write = [&folder](const QString& listPath) {
        bool listed = false;
        const qint32 folderId = C_RJOutlookExpress().GetFolderId(folder, &listed);
        if (folderId < 0) {
            // A folder the store does not have holds nothing.
            StringFile empty(listPath, true, false);
            return listed;
        }
        return C_RJOEScan().ListMessages(folderId, listPath, true);
    };
    const auto read = [this, ownFolder](const QString& listPath) {
        StringFile list(listPath, false, false);
        return ListHolds(list, *m_info, ownFolder);
    };
    return C_RJHeldMessages::Read(m_listBase + QLatin1Char('|') + folder, m_listBase, write, read);
}

QString C_RJDataMailOEStore::Restore(const QString& file, const QString& destination, bool preview)
{
    if (preview)
        return Preview(file, destination);
    // Checked before the folder lookup, so that a missing source file does not leave a new empty
    // folder in the store.
    if (!FileExists(file))
        return QString();
    C_RJOutlookExpress access;
    if (IsAddressBook()) {
        const bool restored = IntoClient(destination)
                                  ? access.RestoreAddressBook(file)
                                  : C_RJBookFolder(destination, kClient)
                                        .PutFile(file, QStringLiteral("Carnet d'adresses.wab"));
        return restored ? QStringLiteral("ok") : QString();
    }
    const QString target = destination + RelativeFolder();
    qint32 folderId = access.GetFolderId(target);
    if (folderId < 0)
        folderId = access.CreateFolder(target);
    // Ids below 1 are refused: -1 means that no folder was found or made, and 0 is the root's id
    // in the folder list.
    return folderId >= 1 && access.RestoreMessage(file, folderId) ? QStringLiteral("ok") : QString();
}
