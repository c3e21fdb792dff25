/*
 * Turns a client's selection lines into names, folders and entries, three lists that share one
 * index, then walks that index and hands each entry to the derived scanner's virtual methods.
 * ReadSelection has to run before Scan, which otherwise finds nothing to walk. An entry that fails
 * or whose folder is gone is set aside for the journal and does not stop the walk. The derived
 * scanners also draw on the helpers here for records, counts, progress and work list names.
 */
#include "mail/MailScan.h"

#include "base/Log.h"
#include "base/Translator.h"
#include "base/Utils.h"
#include "data/RJFile.h"
#include "data/StringFile.h"
#include "mail/DataMail.h"
#include "mail/DataMailContainer.h"
#include "mail/MailClientFolders.h"
#include "mail/MailFolderPaths.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>

#include <sys/stat.h>

namespace {

bool isRecordBreaker(QChar c)
{
    // A '\' counts too: the listing reads it back as '/', so the folder would return under another
    // path.
    return c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\\');
}

// The journal keys of selection entries "code|text".
QStringList journalKeys(const QStringList& entries)
{
    QStringList keys;
    for (const QString& entry : entries)
        keys.append(QStringLiteral("1|") + entry);
    return keys;
}

} // namespace

C_RJMailScan::C_RJMailScan(const QString& className, Layout layout) : m_className(className), m_layout(layout)
{
    m_container.reset(new C_RJDataMailContainer());
}

C_RJMailScan::~C_RJMailScan() = default;

QStringList C_RJMailScan::GetSkippedKeys() const
{
    return journalKeys(m_skipped);
}

QStringList C_RJMailScan::GetGoneKeys() const
{
    return journalKeys(m_gone);
}

bool C_RJMailScan::IsAddressBookName(const QString& name)
{
    return name == RJT::tr("Carnet d'adresses") || name == QLatin1String("Carnet d'adresses");
}

bool C_RJMailScan::IsConfigurationName(const QString& name)
{
    return name == RJT::tr("Configuration") || name == QLatin1String("Configuration");
}

void C_RJMailScan::ReadSelection(const QString& path, const QStringList& keys, const QString& openFailure)
{
    C_RJFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LogText(1, QStringLiteral("-Error-") + openFailure);
        return;
    }
    // The tag is not looked at: the selection trees always write it.
    file.read(4);
    QString line;
    while (file.ReadTextLine(line)) {
        // "-1|6|Local/Inbox" gives the key "1|6|" and the rest "Local/Inbox"; without the '-' both
        // cuts start one character earlier.
        const bool excluded = line.startsWith(QLatin1Char('-'));
        const QString key = line.mid(excluded ? 1 : 0, 4);
        if (!keys.contains(key))
            continue;
        const QString rest = line.mid(excluded ? 5 : 4);
        QHash<QString, bool>& named = m_named[key];
        const QString path = FolderPathOf(rest);
        // The first line for a path decides what holds for the folders below it; a later duplicate
        // does not change that.
        if (!named.contains(path))
            named.insert(path, !excluded);
        if (!excluded)
            AddEntry(key, rest);
    }
    // Has to wait for the whole file: a line that leaves a folder out may come after the ticked
    // line above it.
    for (const QString& key : keys)
        AddCoveredFolders(key);
}

QString C_RJMailScan::FolderPathOf(const QString& rest)
{
    // "Local/Inbox" and "Local/Inbox/" become the same key of m_named; an empty rest stays empty,
    // since it stands for the whole client.
    return rest.isEmpty() || rest.endsWith(QLatin1Char('/')) ? rest : rest + QLatin1Char('/');
}

void C_RJMailScan::AddCoveredFolders(const QString& key)
{
    const QHash<QString, bool> named = m_named.value(key);
    // With no ticked line nothing can be covered, so the client's folders are not even listed.
    if (std::none_of(named.begin(), named.end(), [](bool included) { return included; }))
        return;
    QSet<QString> added;
    for (const C_RJMailClientFolders::Folder& folder : C_RJMailClientFolders::Folders(key.mid(2, 1))) {
        // A folder with a line of its own was taken (or left out) by it.
        if (folder.path.isEmpty() || !folder.selectable || named.contains(folder.path)
            || added.contains(folder.path))
            continue;
        // Otherwise the nearest line above it decides (no name of a
        // selectable folder holds '/').
        QString above = folder.path;
        // Searching from -2 steps over the closing '/': "A/B/C/" becomes "A/B/", then "A/", then
        // "". The loop ends at the first path with a line, or at "", the client itself.
        do {
            above.truncate(above.lastIndexOf(QLatin1Char('/'), -2) + 1);
        } while (!above.isEmpty() && !named.contains(above));
        // False both for a line that leaves the folder out and for a client that has no line.
        if (named.value(above, false)) {
            added.insert(folder.path);
            AddEntry(key, folder.path);
        }
    }
}

void C_RJMailScan::AddEntry(const QString& key, const QString& rest)
{
    if (std::any_of(rest.begin(), rest.end(), isRecordBreaker)) {
        QString safe = rest;
        // The skipped entry is itself joined with '|', so a '|' left in the text would add a field
        // to its key.
        std::replace_if(safe.begin(), safe.end(), isRecordBreaker, QLatin1Char('?'));
        LogText(1, QStringLiteral("-Error-") + m_className + QStringLiteral("::Init() > Dossier non pris en charge : ")
                       + safe);
        m_skipped.append(key.mid(2, 1) + QLatin1Char('|') + safe);
        return;
    }
    QString root, name;
    if (m_layout == Layout::Path) {
        name = rest;
    } else {
        // With Root, "Local/Inbox/Sub" gives root "Local" and name "Inbox/Sub", while "Inbox"
        // alone gives "Inbox" for both. "In/" has an empty name: Root drops it, RootKeepsEmpty
        // keeps it with the folder text "In/".
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        root = slash < 0 ? rest : rest.left(slash);
        name = slash < 0 ? rest : rest.mid(slash + 1);
    }
    if (name.isEmpty() && (m_layout != Layout::RootKeepsEmpty || root.isEmpty()))
        return;
    // The three lists must grow together, because FailEntry and LeaveGoneEntry look up the entry
    // by the index Scan passes out.
    m_names.append(name);
    m_folders.append(root + QLatin1Char('/') + name);
    m_entries.append(key.mid(2, 1) + QLatin1Char('|') + rest);
}

void C_RJMailScan::Scan()
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (IsCancelled())
            return;
        // The comparison takes the whole name, so one that ends in '/' matches neither special
        // entry and is scanned as a folder.
        if (IsAddressBookName(m_names[i]))
            ScanAddressBook(i);
        else if (IsConfigurationName(m_names[i]))
            ScanConfiguration(i);
        else
            ScanFolder(i);
    }
}

void C_RJMailScan::AddRecord(const C_RJDataMailInfo& record)
{
    m_container->Add(&record);
}

void C_RJMailScan::FailEntry(int i)
{
    LogText(1, QStringLiteral("-Error-") + m_className + QStringLiteral("::Scan() > Dossier illisible : ")
                   + m_entries[i]);
    m_skipped.append(m_entries[i]);
}

void C_RJMailScan::LeaveGoneEntry(int i)
{
    LogText(1, QStringLiteral("-Error-") + m_className
                   + QStringLiteral("::Scan() > Dossier de messagerie introuvable : ") + m_folders[i]);
    m_gone.append(m_entries[i]);
}

bool C_RJMailScan::ListHasUnnameable(const QString& path, const QString& listBase,
                                     const std::function<bool(const QString&)>& writeList)
{
    const QString listPath = WorkListPath(listBase);
    const bool listed = writeList(listPath);
    StringFile list(listPath, false, true); // removed at close, also when not written
    // A list that could not be written is not searched; the answer is then false, the same as for
    // a folder that is not found.
    return listed && C_RJMailFolderPaths(list).HasUnnameable(path);
}

C_RJDataMailInfo C_RJMailScan::AddressBookRecord(int code, const QString& file)
{
    const QString epoch = QStringLiteral("1970-01-01 00:00:00");
    struct stat st;
    // A directory at that path is treated like a missing file, and the record returned here gets
    // no file identity.
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return C_RJDataMailInfo::AddressBook(code, 0, epoch);
    QString date;
    // Size and identity come from the same stat call, so they describe one state of the file. If
    // only the date cannot be read, the size stays and the epoch stands in.
    C_RJDataMailInfo record = C_RJDataMailInfo::AddressBook(code, qint64(st.st_size),
                                                            FileDate(file, date) ? date : epoch);
    // The save copies this very file.
    record.identity = plat::FileIdentity::Of(st);
    return record;
}

void C_RJMailScan::CountEntry()
{
    ++m_count;
    SendTotals(CMD_PROGRESS_MAILCOUNT);
}

void C_RJMailScan::AddConfiguration(int code)
{
    if (!IsCounting())
        AddRecord(C_RJDataMailInfo::Configuration(code));
    CountEntry();
}

QString C_RJMailScan::WorkListPath(const QString& base)
{
    // The serial number separates the lists of one process, even across threads, and the process
    // id separates processes, as in "outmsg-4711-0". The loop passes over names left behind by an
    // earlier process with the same id. The file is not created here.
    static std::atomic<quint32> serial{0};
    const QString folder = StringFile::TempFolder();
    QString path;
    do {
        path = folder + base + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid())
               + QLatin1Char('-') + QString::number(serial.fetch_add(1));
    } while (QFileInfo::exists(path));
    return path;
}

void C_RJMailScan::StartSubjects()
{
    m_subjects = 0;
    // Starts the one-second rule from now, not from the last report of the previous mailbox.
    m_lastSubjectReport = plat::MonotonicMs();
}

void C_RJMailScan::NoteSubject(const QString& text)
{
    if (IsCounting())
        return;
    const qint64 now = plat::MonotonicMs();
    // The counter moves first, so it grows whichever rule decides. Subject 11 leaves remainder 1
    // and is reported at once; subject 15 only when over 1000 ms have passed.
    if (++m_subjects % 10 != 1 && now - m_lastSubjectReport <= 1000)
        return;
    m_lastSubjectReport = now;
    StartProgress(CMD_PROGRESS_MAIL).AddQString(text);
    SendProgress();
}
