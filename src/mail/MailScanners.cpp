/*
 * Ties each mail client to its selection key and name layout, and builds its scanner by slot
 * number for the backup and the size calculation. Outlook's scan is carried out here: the library
 * writes a folder's messages to a work list, and each line that can be read becomes a record and
 * adds to the totals. The factory calls Init before it hands a scanner out, so Scan finds its
 * entries ready.
 */
#include "mail/MailScanners.h"

#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "data/MailScannerFactory.h"
#include "data/RJBackVaultFile.h"
#include "mail/DataMail.h"
#include "mail/MailCodes.h"
#include "mail/MailFolderPaths.h"
#include "mail/OutlookAccess.h"

namespace {

QString openFailure(const QString& path)
{
    return QStringLiteral("scan - Impossible d'ouvrir le fichier ") + path;
}

} // namespace

C_RJOEScan::C_RJOEScan() : C_RJMailScan(QStringLiteral("C_RJOEScan"), Layout::Root) {}

void C_RJOEScan::Init(const QString& selectionPath, bool windowsMail)
{
    ReadSelection(selectionPath, {windowsMail ? QStringLiteral("1|5|") : QStringLiteral("1|6|")},
                  openFailure(selectionPath));
}


// ---------------------------------------------------------------------------

C_RJOutlookScan::C_RJOutlookScan() : C_RJMailScan(QStringLiteral("C_RJOutlookScan"), Layout::Path) {}

void C_RJOutlookScan::Init(const QString& selectionPath)
{
    ReadSelection(selectionPath, {QStringLiteral("1|7|")}, openFailure(selectionPath));
}

void C_RJOutlookScan::ScanAddressBook(int i)
{
    // Counting mode leaves before Outlook is asked, so the contacts are neither saved nor added to
    // that mode's count.
    if (IsCounting())
        return;
    I_RJOutlookAccess& outlook = OutlookAccess();
    const QString package = GetUserDataPath() + QStringLiteral("#mailwab7.w$$");
    switch (outlook.CompareContacts()) {
    case I_RJOutlookAccess::E_Contacts::Unreachable:
        FailEntry(i);
        break;
    // The save comes first because the record takes its size and date from the saved package. A
    // positive result gives a record, a negative one fails the entry, and zero does neither.
    case I_RJOutlookAccess::E_Contacts::Changed:
        // An empty folder saves nothing and has nothing to store.
        if (const int saved = outlook.SaveContacts(package); saved > 0)
            AddRecord(AddressBookRecord(kMailOutlook, package));
        else if (saved < 0)
            FailEntry(i);
        break;
    case I_RJOutlookAccess::E_Contacts::Unchanged:
        break;
    }
    CountEntry();
}

void C_RJOutlookScan::ScanFolder(int i)
{
    const QString folder = GetFolders()[i];
    const QString listPath = WorkListPath(QStringLiteral("outmsg"));
    if (!OutlookAccess().GetMessageList(folder, listPath)) {
        // A failed call may have left a partial list behind, and no list object is opened on this
        // path.
        RemoveFile(listPath);
        FailEntry(i);
        return;
    }
    RJBackVaultFile list(listPath, true);
    bool whole = true;
    for (quint32 j = 0; j < list.GetCount() && !IsCancelled(); ++j) {
        // Counted before the line is split, so a message with too few fields is still in the
        // count, though it adds no size and no record.
        ++m_count;
        const QStringList fields = SplitEscaped(list.Get(j), QLatin1Char('|'));
        if (fields.size() < 6) {
            whole = false; // a message the list does not describe
            continue;
        }
        // Built in counting mode as well, because the total needs the record's size.
        const C_RJDataMailInfo record = C_RJDataMailInfo::ListedMessage(kMailOutlook, folder, fields, 0);
        m_total += quint64(StringToInt64(record.size));
        if (!IsCounting())
            AddRecord(record);
        if (j % 20 != 0)
            continue;
        if (IsCounting()) {
            SendTotals(CMD_PROGRESS_MAILCOUNT);
        } else {
            StartProgress(CMD_PROGRESS_MAIL).AddQString(record.subject);
            SendProgress();
        }
    }
    // The library lists a folder it cannot find as empty.
    if (!whole || (list.GetCount() == 0 && HasUnnameable(i)))
        FailEntry(i);
    // Brings the totals up to date after the last report: with 45 messages, the loop's last one in
    // counting mode came at the 41st.
    SendTotals(CMD_PROGRESS_MAILCOUNT);
}

bool C_RJOutlookScan::HasUnnameable(int i)
{
    const QString listPath = WorkListPath(QStringLiteral("outfolders"));
    if (!OutlookAccess().GetFolderList(listPath)) {
        RemoveFile(listPath);
        // Without a folder list nothing can be shown, so the caller takes the folder as empty and
        // does not fail it.
        return false;
    }
    RJBackVaultFile list(listPath, true);
    // The Path layout keeps the whole text after the key as the name, so this is the full folder
    // path.
    return C_RJMailFolderPaths(list).HasUnnameable(GetNames()[i]);
}

// ---------------------------------------------------------------------------

C_RJThunderbirdScan::C_RJThunderbirdScan() : C_RJMailScan(QStringLiteral("C_RJThunderbirdScan"), Layout::Root) {}

void C_RJThunderbirdScan::Init(const QString& selectionPath)
{
    ReadSelection(selectionPath, {QStringLiteral("1|8|")}, openFailure(selectionPath));
}

void C_RJThunderbirdScan::ScanConfiguration(int)
{
    AddConfiguration(kMailThunderbird);
}

// ---------------------------------------------------------------------------

C_RJEudoraScan::C_RJEudoraScan() : C_RJMailScan(QStringLiteral("C_RJEudoraScan"), Layout::RootKeepsEmpty) {}

void C_RJEudoraScan::Init(const QString& selectionPath)
{
    ReadSelection(selectionPath, {QStringLiteral("1|9|")},
                  QStringLiteral("C_RJEudoraScan::Init -> can't open selection file for reading"));
}

// ---------------------------------------------------------------------------

namespace {

std::unique_ptr<C_RJToolScan> MakeScanner(int slot, const QString& selectionPath)
{
    // Slots 1 and 2 share a class and differ in the flag: slot 2 reads the "1|5|" lines, slot 1
    // the "1|6|" lines. Init is called on the concrete type because its parameters differ between
    // scanners. A slot outside 1 to 5 gives null.
    switch (slot) {
    case 1:
    case 2: {
        auto scanner = std::make_unique<C_RJOEScan>();
        scanner->Init(selectionPath, slot == 2);
        return scanner;
    }
    case 3: {
        auto scanner = std::make_unique<C_RJOutlookScan>();
        scanner->Init(selectionPath);
        return scanner;
    }
    case 4: {
        auto scanner = std::make_unique<C_RJThunderbirdScan>();
        scanner->Init(selectionPath);
        return scanner;
    }
    case 5: {
        auto scanner = std::make_unique<C_RJEudoraScan>();
        scanner->Init(selectionPath);
        return scanner;
    }
    default:
        return nullptr;
    }
}

} // namespace

void InstallMailScannerFactory()
{
    // Only the function is registered; a scanner comes into being when the factory is called.
    SetMailScannerFactory(&MakeScanner);
}
