// The Eudora scanner's walk of the selected mailboxes and the address book.
#include "mail/MailScanners.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/StringFile.h"
#include "mail/DataMail.h"
#include "mail/Eudora.h"
#include "mail/MailCodes.h"
#include "mail/SeenFiles.h"

// Makes one record for the whole address book: the sizes of its files are summed, the newest file
// date becomes the record's date, and the list of seen files goes along because Save hands it to
// SaveEudoraAddressBook.
void C_RJEudoraScan::ScanAddressBook(int i)
{
    // A counting pass leaves here, so the address book adds neither a record nor an entry count in
    // it.
    if (IsCounting())
        return;
    C_RJSeenFiles files;
    if (!C_RJEudora::SeeAddressBook(C_RJEudora().GetBaseDir(), files)) {
        FailEntry(i);
        return;
    }
    qint64 size = 0;
    // Dates are compared as text, which gives time order only while FileDate writes this same
    // year-first form. A file without a readable date leaves the value as it stands.
    QString newest = QStringLiteral("1970-01-01 00:00:00");
    for (const C_RJSeenFiles::Entry& file : files.Entries()) {
        qint64 fileSize = 0;
        QString date;
        if (FileSize(file.path, fileSize))
            size += fileSize;
        if (FileDate(file.path, date) && date > newest)
            newest = date;
    }
    C_RJDataMailInfo record = C_RJDataMailInfo::AddressBook(kMailEudora, size, newest);
    record.mailbox = QStringLiteral(".");
    record.estimatedSize = record.size;
    record.seenFiles = files;
    AddRecord(record);
    CountEntry();
}

// Lists one selected mailbox into a work file and then turns each of its lines into a record. When
// the listing fails, the flags left in seen decide how the entry is reported.
void C_RJEudoraScan::ScanFolder(int i)
{
    const QString& folder = GetFolders()[i];
    const QString listPath = WorkListPath(QStringLiteral("eumsg"));
    S_RJMailboxSeen seen;
    if (!ListMessages(folder, listPath, &seen)) {
        // A mailbox there under a name no path can tell is a failed entry;
        // one removed since the selection is named, but no error.
        if (seen.unreadable || HasUnnameable(i))
            FailEntry(i);
        else if (seen.missing)
            LeaveGoneEntry(i);
        return;
    }
    {
        StringFile list(listPath, false, true);
        bool whole = true;
        // A counting pass adds no records: the listed hook in ListMessages has already raised the
        // totals. A cancel is looked for before each line.
        for (quint32 j = 0; j < list.GetCount() && !IsCounting() && !IsCancelled(); ++j) {
            const QStringList fields = SplitEscaped(list.Get(j), QLatin1Char('|'));
            // Fields 6 to 8 are read by index below, so a line needs at least nine. A shorter one
            // is passed over, the others still become records, and the entry is failed once after
            // the loop.
            if (fields.size() < 9) {
                whole = false; // a message the list does not describe
                continue;
            }
            C_RJDataMailInfo record = C_RJDataMailInfo::ListedMessage(kMailEudora, folder, fields, 0);
            record.mailbox = fields[6];
            record.estimatedSize = fields[7];
            record.mark = fields[8];
            record.identity = seen.identity;
            // Whatever follows the ninth field describes the seen files; a line of exactly nine
            // fields hands over an empty list.
            record.seenFiles = C_RJSeenFiles::FromFields(fields.mid(9));
            AddRecord(record);
        }
        if (!whole)
            FailEntry(i);
    }
    SendTotals(CMD_PROGRESS_MAILCOUNT);
}

// ScanFolder asks this only after a failed listing that did not mark the mailbox unreadable, so
// the folder list is not fetched for nothing.
bool C_RJEudoraScan::HasUnnameable(int i)
{
    return ListHasUnnameable(GetFolders()[i], QStringLiteral("eufolders"),
                             [](const QString& listPath) { return C_RJEudora().ListFolders(listPath); });
}

// Finds the mailbox file behind a folder path, checks it and parses its messages into the list at
// listPath. On false the caller must look at seen for the reason; a file that does not begin with
// a From line also gives false, but that check sets no flag.
bool C_RJEudoraScan::ListMessages(const QString& folderPath, const QString& listPath, S_RJMailboxSeen* seen)
{
    // A caller may pass no seen; the local one then takes the results, so the code below needs no
    // null tests.
    S_RJMailboxSeen unused;
    S_RJMailboxSeen& into = seen ? *seen : unused;
    C_RJEudora eudora;
    bool whole = false;
    const QString mailboxPath = eudora.EudoraFolderToMBOXFile(folderPath, false, &whole);
    // A folder the maps name whole is a folder, not a mailbox gone.
    into.missing = mailboxPath.isEmpty() || !whole;
    if (!mailboxPath.endsWith(QLatin1String(".mbx"))
        || !SeeRegularFile(mailboxPath, into.identity, into.unreadable))
        return false;
    C_RJEudoraMailbox mailbox(mailboxPath, eudora.GetBaseDir(), m_fileSizes);
    if (!mailbox.Open()) {
        LogText(1, QStringLiteral("-Error-Error parsing Eudora folder, can't open ") + mailboxPath
                       + QStringLiteral(" as read only"));
        into.unreadable = true;
        return false;
    }
    // Replaces the identity SeeRegularFile filled in with that of the opened mailbox, which is the
    // one the records carry.
    into.identity = mailbox.Identity();
    if (!mailbox.BeginsWithFrom())
        return false;
    // The hooks refer to this call's folderPath and to the scanner, so they must not be used after
    // this function returns.
    S_RJMailboxHooks hooks;
    hooks.cancelled = [this] { return IsCancelled(); };
    hooks.subjectParsed = [&](const QString& subject) { NoteSubject(folderPath + subject); };
    // The totals grow with each listed message in both passes, but are sent from here only while
    // counting; ScanFolder sends them again at its end.
    hooks.listed = [this](qint64 estimated) {
        ++m_count;
        m_total += quint64(estimated);
        if (IsCounting())
            SendTotals(CMD_PROGRESS_MAILCOUNT);
    };
    StartSubjects();
    StringFile list(listPath, true, false);
    mailbox.Parse(list, hooks);
    return true;
}
