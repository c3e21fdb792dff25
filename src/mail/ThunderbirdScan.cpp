// The Thunderbird scanner's walk of the selected folders and its message cache.
#include "mail/MailScanners.h"

#include "base/ConfigFile.h"
#include "base/Log.h"
#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "data/StringFile.h"
#include "mail/DataMail.h"
#include "mail/MailCodes.h"
#include "mail/SeenFiles.h"
#include "mail/Thunderbird.h"
#include "mail/ThunderbirdFolderList.h"
#include "mail/ThunderbirdMailbox.h"

#include <QFileInfo>
#include <QMutex>

namespace {

// One listing of a mailbox at a time (its cache entry and its list): a size
// calculation and a backup may scan together.
QMutex g_listMutex;

QString cacheFolder()
{
    return GetUserDataPath() + QStringLiteral("MailsData/");
}

// The first "ThI<n>" of the cache folder whose data file does not exist.
QString freeListPath()
{
    MkPath(cacheFolder());
    for (quint64 n = 0;; ++n) {
        const QString path = cacheFolder() + QStringLiteral("ThI") + QString::number(n);
        if (!QFileInfo::exists(path))
            return path;
    }
}

// The settings store cannot hold such a key: its folder is parsed each time.
bool isCacheKey(const QString& key)
{
    return !key.contains(QLatin1Char('=')) && !key.contains(QLatin1Char('\n')) && !key.contains(QLatin1Char('\r'));
}

} // namespace

void C_RJThunderbirdScan::ScanAddressBook(int)
{
    if (IsCounting())
        return;
    AddRecord(AddressBookRecord(kMailThunderbird, C_RJThunderbird().GetAddressBookFile()));
    CountEntry();
}

void C_RJThunderbirdScan::ScanFolder(int i)
{
    QString folder = GetFolders()[i];
    QString listPath;
    S_RJMailboxSeen seen;
    if (!ListMessages(folder, listPath, &seen) || !FileExists(listPath)) {
        if (seen.unreadable)
            FailEntry(i);
        else if (seen.missing)
            LeaveGoneEntry(i);
        return;
    }
    if (!IsCounting()) {
        StringFile list(listPath, false, false);
        bool whole = true;
        for (quint32 j = 0; j < list.GetCount() && !IsCancelled(); ++j) {
            const QStringList fields = SplitEscaped(list.Get(j), QLatin1Char('|'));
            if (fields.size() < 8) {
                whole = false; // a message the list does not describe
                continue;
            }
            C_RJDataMailInfo record = C_RJDataMailInfo::ListedMessage(kMailThunderbird, folder, fields, 0);
            // A list kept from an earlier scan names the mailbox where it was
            // then (a profile moves): the messages are read where it is now.
            record.mailbox = seen.path;
            record.mark = fields[7];
            record.identity = seen.identity;
            AddRecord(record);
        }
        if (!whole)
            FailEntry(i);
    }
    SendTotals(CMD_PROGRESS_MAILCOUNT);
}

bool C_RJThunderbirdScan::ListMessages(QString& folderPath, QString& listPath, S_RJMailboxSeen* seen)
{
    S_RJMailboxSeen unused;
    S_RJMailboxSeen& into = seen ? *seen : unused;
    const QString mailbox = C_RJThunderbird().GetMboxFile(folderPath, false);
    into.missing = mailbox.isEmpty();
    into.path = mailbox;
    if (!SeeRegularFile(mailbox, into.identity, into.unreadable))
        return false;
    QMutexLocker lock(&g_listMutex);
    return ListMailbox(folderPath, mailbox, listPath, into);
}

void C_RJThunderbirdScan::ForgetList(const QString& folderPath)
{
    QMutexLocker lock(&g_listMutex);
    C_RJConfigFile store(cacheFolder() + QStringLiteral("ThIdx.dat"));
    if (!isCacheKey(folderPath) || !QFileInfo::exists(store.FileName()) || !store.Load(true))
        return;
    const QStringList entry = SplitEscaped(store.Get(folderPath), QLatin1Char('|'));
    if (entry.size() < 3 || entry[0].isEmpty())
        return;
    StringFile::Remove(entry[2]);
    store.Set(folderPath, QString());
    store.Save(true);
}

bool C_RJThunderbirdScan::ListMailbox(const QString& folderPath, const QString& mailboxPath, QString& listPath,
                                      S_RJMailboxSeen& seen)
{
    C_RJThunderbirdMailbox mailbox(mailboxPath);
    if (!mailbox.Open()) {
        LogText(1, QStringLiteral("-Error-Error parsing Thunderbird folder, can't open ") + mailboxPath
                       + QStringLiteral(" as read only"));
        seen.unreadable = true;
        return false;
    }
    seen.identity = mailbox.Identity();
    if (!mailbox.BeginsWithFrom())
        return false;

    // Taken before the parse: a change made while it reads is seen next time.
    const QFileInfo info(mailboxPath);
    const qint64 size = info.size();
    const QString modified = info.lastModified().toString(Qt::TextDate);
    const QString modifiedNs = QString::number(mailbox.ModifiedNs());
    const std::function<bool()> cancelled = [this] { return IsCancelled(); };
    const bool cached = isCacheKey(folderPath);
    C_RJConfigFile store(cacheFolder() + QStringLiteral("ThIdx.dat"));
    if (cached && QFileInfo::exists(store.FileName()))
        store.Load(true);   // a store that does not load counts as empty

    quint32 count = 0;
    quint64 sum = 0;
    qint64 resume = 0;
    bool append = false;
    // The entry: size, modification time (in Qt's text form, to the second),
    // list, count, sum, and the modification time in nanoseconds. An entry
    // without the last field names a list whose lines carry no marks: it is
    // replaced like a list that no longer fits.
    const QStringList entry = SplitEscaped(store.Get(folderPath), QLatin1Char('|'));
    if (cached && entry.size() >= 5 && !entry[0].isEmpty()) {
        const QString& list = entry[2];
        const bool marked = entry.size() >= 6;
        if (marked && entry[0] == QString::number(size) && entry[1] == modified && entry[5] == modifiedNs
            && FileExists(list)) {
            m_count += quint32(StringToInt64(entry[3]));
            m_total += quint64(StringToInt64(entry[4]));
            if (IsCounting())
                SendTotals(CMD_PROGRESS_MAILCOUNT);
            listPath = list;
            return true;
        }
        // Grown: the listed messages are checked and only what follows them
        // is parsed. Of the same size but changed (Thunderbird rewrites a
        // message's flags in place), the mailbox is parsed again from its
        // start, so that a message no longer marked deleted is listed.
        if (marked && size > StringToInt64(entry[0]) && FileExists(list)) {
            StringFile cachedList(list, false, false);
            append = mailbox.CheckList(cachedList, cancelled, resume, count, sum);
        }
        if (IsCancelled()) {
            listPath = list;
            return true;
        }
        if (append) {
            listPath = list;
            m_count += count;
            m_total += sum;
        } else {
            StringFile::Remove(list);
            store.Set(folderPath, QString());
            store.Save(true);
            count = 0;
            sum = 0;
            resume = 0;
        }
    }
    if (!append)
        listPath = cached ? freeListPath() : WorkListPath(QStringLiteral("thmsg"));

    S_RJMailboxHooks hooks;
    hooks.cancelled = cancelled;
    hooks.subjectParsed = [&](const QString& subject) { NoteSubject(folderPath + subject); };
    hooks.listed = [this](qint64 messageSize) {
        ++m_count;
        m_total += quint64(messageSize);
        if (IsCounting())
            SendTotals(CMD_PROGRESS_MAILCOUNT);
    };
    StartSubjects();
    bool written = false;
    {
        StringFile list(listPath, !append, false);
        mailbox.Parse(resume, list, hooks, count, sum);
        written = list.Flush();
    }
    // A list that lost messages would leave them out of every backup while
    // the mailbox stays as it is: the folder fails until a list is whole.
    if (!written) {
        LogText(1, QStringLiteral("-Error-C_RJThunderbirdScan::ListMailbox() > liste des messages incomplete : ")
                       + listPath);
        StringFile::Remove(listPath);
        if (cached) {
            store.Set(folderPath, QString());
            store.Save(true);
        }
        seen.unreadable = true;
        return false;
    }
    if (cached && !IsCancelled()) {
        store.Set(folderPath, JoinListFields({QString::number(size), modified, listPath, QString::number(count),
                                              QString::number(sum), modifiedNs}));
        store.Save(true);
    }
    return true;
}
