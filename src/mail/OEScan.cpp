// The Outlook Express scanner's entries and its store walk.
#include "mail/MailScanners.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/StringFile.h"
#include "mail/DataMail.h"
#include "mail/MailCodes.h"
#include "mail/OEMessageLine.h"
#include "mail/OutlookExpress.h"
#include "platform/OEStore.h"

void C_RJOEScan::ScanAddressBook(int)
{
    if (IsCounting())
        return;
    AddRecord(AddressBookRecord(kMailOutlookExpress, C_RJOutlookExpress().GetWabFile()));
    CountEntry();
}

void C_RJOEScan::ScanConfiguration(int)
{
    AddConfiguration(kMailOutlookExpress);
}

// Works in two steps: ListMessages writes the folder's messages to a work file, then that file is
// read back into records. The listing also advances the totals, which is why it runs in the
// counting pass too, where no records are added.
void C_RJOEScan::ScanFolder(int i)
{
    bool storeListed = false;
    const qint32 folderId = C_RJOutlookExpress().GetFolderId(GetNames()[i], &storeListed);
    if (folderId < 0) {
        // A folder the store no longer has is gone; one the store could not
        // be asked about, or has under a name no path can tell, is not.
        if (!storeListed || HasUnnameable(i))
            FailEntry(i);
        return;
    }
    const QString listPath = WorkListPath(QStringLiteral("oemsg"));
    bool whole = true;
    if (!ListMessages(folderId, listPath, false, &whole)) {
        FailEntry(i);
        return;
    }
    StringFile list(listPath, false, true);
    for (quint32 j = 0; j < list.GetCount() && !IsCancelled(); ++j) {
        const QStringList fields = SplitEscaped(list.Get(j), QLatin1Char('|'));
        // The id, date, subject, sender, attachments and size make six fields; a shorter line is
        // passed over.
        if (fields.size() >= 6 && !IsCounting())
            AddRecord(C_RJDataMailInfo::ListedMessage(kMailOutlookExpress, GetFolders()[i], fields, folderId));
    }
    // The messages that could be listed keep their records; the entry is still marked as failed
    // for the rest.
    if (!whole)
        FailEntry(i);
    SendTotals(CMD_PROGRESS_MAILCOUNT);
}

bool C_RJOEScan::HasUnnameable(int i)
{
    return ListHasUnnameable(GetFolders()[i], QStringLiteral("tmpoefl"),
                             [](const QString& listPath) { return C_RJOutlookExpress().GetFolderList(listPath); });
}

bool C_RJOEScan::ListMessages(qint32 folderId, const QString& listPath, bool useAgent, bool* whole)
{
    // On this path whole is left as the caller set it, and a code other than 1 counts as a failed
    // listing.
    if (useAgent)
        return C_RJOutlookExpress::RunAgent({QStringLiteral("L"), QString::number(folderId), listPath}) == 1;
    const QString failure = QStringLiteral("-Error-Impossible d'etablir la liste des message Outlook Express, Folder ID: ")
                            + QString::number(folderId);
    if (!plat::CoInitialize()) {
        LogText(1, failure);
        return false;
    }
    std::unique_ptr<plat::OEStoreNamespace> store = plat::CreateOEStoreNamespace();
    std::unique_ptr<plat::OEStoreFolder> folder;
    plat::OEFolderProps props;
    if (!store || store->Initialize() != plat::kOEOk || store->OpenFolder(folderId, folder) != plat::kOEOk || !folder
        || store->GetFolderProperties(folderId, props) != plat::kOEOk) {
        // Both objects must be released before CoUninitialize ends the COM session they were made
        // in; the folder goes before the store that opened it.
        folder.reset();
        store.reset();
        plat::CoUninitialize();
        LogText(1, failure);
        return false;
    }
    {
        StringFile list(listPath, true, false);
        const bool listedAll = ListFolder(*folder, folderId, list);
        if (whole)
            *whole = listedAll;
    }
    folder.reset();
    store.reset();
    plat::CoUninitialize();
    return true;
}

// Lists the messages not marked deleted and adds them to m_count and m_total in both passes.
// Cancelling does not make the list incomplete: result is then still kOEOk, so the answer depends
// on the lines already formatted.
bool C_RJOEScan::ListFolder(plat::OEStoreFolder& folder, qint32 folderId, StringFile& list)
{
    StartSubjects();
    plat::OEMessageProps props;
    plat::OEEnumHandle handle = nullptr;
    QString line, reason;
    bool whole = true;
    int result = folder.GetFirstMessage(props, handle);
    for (; result == plat::kOEOk && !IsCancelled(); result = folder.GetNextMessage(handle, props)) {
        if (!(props.state & plat::kOEMessageDeleted)) {
            if (FormatOEMessageLine(props, line, reason)) {
                list.Add(line);
                ++m_count;
                m_total += props.size;
                // Counting reports progress message by message; the other pass notes the subject,
                // the third field of the line: "7|2009-01-02 10:00:00|Hello|..." gives "Hello".
                if (IsCounting())
                    SendTotals(CMD_PROGRESS_MAILCOUNT);
                else
                    NoteSubject(line.section(QLatin1Char('|'), 2, 2));
            } else {
                LogText(1, QStringLiteral("-Error-Error parsing OE folder Id ") + QString::number(folderId)
                               + QStringLiteral(" : ") + reason);
                whole = false;
            }
        }
        // Reached for deleted and rejected messages too, because the next call fills props again.
        folder.FreeMessageProps(props);
    }
    if (handle)
        folder.GetMessageClose(handle);
    // The loop also ends when the folder has no more messages; kOEFailed alone means that the
    // enumeration broke off.
    return whole && result != plat::kOEFailed;
}
