/*
 * Lists, finds and creates folders of the Outlook Express store, and moves messages and the
 * address book in and out. Folders are read through store objects into a text list of
 * "id|name|parent" rows, and paths are resolved by walking that list. Messages go through the
 * RJMailAgent process, which RunAgent starts and waits for. The address book is a file whose path
 * comes from the registry. Store objects must live between CoInitialize and CoUninitialize, which
 * callers of ListSubFolders and CreateOneFolder have to provide.
 */
#include "mail/OutlookExpress.h"

#include "base/Log.h"
#include "base/Registry.h"
#include "base/Utils.h"
#include "data/RestoredFile.h"
#include "data/StringFile.h"
#include "mail/MailScan.h"
#include "platform/OEStore.h"
#include "platform/ProgramFolder.h"
#include "platform/RegistryStore.h"

#include <QProcess>

#include <cerrno>

namespace {

const QString kHive = QStringLiteral("HKEY_CURRENT_USER");
// A store deeper than this holds a loop: its listing stops there.
constexpr int kMaxFolderDepth = 64;

void logError(const QString& text)
{
    LogText(1, QStringLiteral("-Error-") + text);
}

// A name such as "A|B" is written "A||B", which SplitEscaped can tell from a separator.
QString doubledBars(QString text)
{
    return text.replace(QLatin1Char('|'), QStringLiteral("||"));
}

// A namespace object of the store, initialised; null when either step fails.
std::unique_ptr<plat::OEStoreNamespace> openStore()
{
    std::unique_ptr<plat::OEStoreNamespace> store = plat::CreateOEStoreNamespace();
    if (store && store->Initialize() != plat::kOEOk)
        store.reset();
    return store;
}

// Walks depth first, so a folder's row comes before those of its subfolders. A level has its own
// handle and props, because its enumeration goes on after the recursive call returns. With a null
// list the walk writes no rows.
void listFolders(C_RJOutlookExpress& access, plat::OEStoreNamespace& store, qint32 parent, StringFile* list,
                 int depth)
{
    access.DisableCompaction();
    plat::OEFolderProps props;
    plat::OEEnumHandle handle = nullptr;
    for (int result = store.GetFirstSubFolder(parent, props, handle); result == plat::kOEOk && handle;
         result = store.GetNextSubFolder(handle, props)) {
        const QString name = QString::fromLatin1(props.name.data(), qsizetype(props.name.size()));
        if (list)
            list->Add(QStringLiteral("%1|%2|%3").arg(props.id).arg(doubledBars(name)).arg(parent));
        // The children of the starting folder are at depth 0. Folders met at depth 64 are still
        // listed but no longer entered.
        if (depth < kMaxFolderDepth)
            listFolders(access, store, props.id, list, depth + 1);
    }
    if (handle)
        store.GetSubFolderClose(handle);
}

} // namespace

bool C_RJOutlookExpress::GetFolderList(const QString& listPath)
{
    DisableCompaction();
    StringFile list(listPath, true, false);
    if (!plat::CoInitialize()) {
        logError(QStringLiteral("Impossible d'etablir la liste des dossiers Outlook Express, probleme CoInitialize"));
        return false;
    }
    std::unique_ptr<plat::OEStoreNamespace> store = openStore();
    if (!store) {
        plat::CoUninitialize();
        logError(QStringLiteral("Impossible d'etablir la liste des dossiers Outlook Express, impossible "
                                "d'initialiser m_pStoreNameSpace"));
        return false;
    }
    // The enumeration starts below the root, so the root's own row is written by hand. Its parent
    // -2 keeps it from matching a search below folder 0.
    list.Add(QStringLiteral("0|Dossiers locaux|-2"));
    ListSubFolders(*store, 0, &list);
    // The store object has to be released before COM is closed.
    store.reset();
    plat::CoUninitialize();
    return true;
}

void C_RJOutlookExpress::ListSubFolders(plat::OEStoreNamespace& store, qint32 parent, StringFile* list)
{
    listFolders(*this, store, parent, list, 0);
}

// Both kinds of slash separate, and empty parts vanish: "\A//B/" gives "A" and "B".
QStringList C_RJOutlookExpress::PathSegments(const QString& path)
{
    QString normal = path;
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return normal.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Resolves a path against a folder list made afresh. -1 stands for an empty path, a failed listing
// and an absent folder alike; listed tells the last two apart and is not set for an empty path.
qint32 C_RJOutlookExpress::GetFolderId(const QString& path, bool* listed)
{
    DisableCompaction();
    const QStringList segments = PathSegments(path);
    if (segments.isEmpty())
        return -1;
    const QString listPath = C_RJMailScan::WorkListPath(QStringLiteral("tmpoefl"));
    const bool folders = GetFolderList(listPath);
    if (listed)
        *listed = folders;
    StringFile list(listPath, false, true);   // removed at close, also when empty
    return folders ? FindFolderId(list, segments) : -1;
}

// The first name must match exactly, case included, among the rows whose parent is 0; later names
// go through FindSubFolderId. With rows "4|Inbox|0" and "9|Work|4", "Inbox/Work" leads to 4, then
// to 9.
qint32 C_RJOutlookExpress::FindFolderId(StringFile& list, const QStringList& segments)
{
    if (segments.isEmpty())
        return -1;
    qint32 id = -1;
    for (quint32 i = 0; i < list.GetCount() && id < 0; ++i) {
        const QStringList fields = SplitEscaped(list.Get(i), QLatin1Char('|'));
        if (fields.size() >= 3 && fields[1] == segments[0] && fields[2] == QLatin1String("0"))
            id = qint32(StringToInt64(fields[0]));
    }
    for (qsizetype s = 1; s < segments.size() && id >= 0; ++s)
        id = FindSubFolderId(list, id, segments[s]);
    return id;
}

qint32 C_RJOutlookExpress::FindSubFolderId(StringFile& list, qint32 parent, const QString& name)
{
    // Two folders may differ only by case: each is found by its own name.
    const QString parentText = QString::number(parent);
    const QString wanted = name.toLower();
    qint32 other = -1;
    for (quint32 i = 0; i < list.GetCount(); ++i) {
        const QStringList fields = SplitEscaped(list.Get(i), QLatin1Char('|'));
        if (fields.size() < 3 || fields[2] != parentText)
            continue;
        if (fields[1] == name)
            return qint32(StringToInt64(fields[0]));
        // The first folder that differs by case alone is kept as a fallback while the search for
        // the exact name goes on: for "work", the rows "Work" and "work" give the second.
        if (other < 0 && fields[1].toLower() == wanted)
            other = qint32(StringToInt64(fields[0]));
    }
    return other;
}

qint32 C_RJOutlookExpress::CreateFolder(const QString& path)
{
    const QStringList segments = PathSegments(path);
    if (segments.isEmpty())
        return -1;
    DisableCompaction();
    // A path that is already there answers its id, so repeating the call makes no duplicate.
    const qint32 found = GetFolderId(path);
    if (found >= 0)
        return found;
    const qint32 id = CreateFolders(segments);
    if (id < 0)
        logError(QStringLiteral("Impossible de creer le dossier Outlook Express ") + path);
    return id;
}

qint32 C_RJOutlookExpress::CreateFolders(const QStringList& segments)
{
    // A single name is made below the root as it stands; a longer path keeps
    // the folders that the lookup's walk finds.
    qint32 parent = 0;
    qsizetype next = 0;
    if (segments.size() > 1) {
        const QString listPath = C_RJMailScan::WorkListPath(QStringLiteral("oefolders"));
        const bool listed = GetFolderList(listPath);
        StringFile list(listPath, false, true);
        if (!listed)
            return -1;
        // Stops at the first missing name, with parent at the deepest folder found and next at the
        // first one to create. If the walk finds the whole path, nothing is created and parent is
        // the answer.
        for (qint32 id; next < segments.size() && (id = FindSubFolderId(list, parent, segments[next])) >= 0; ++next)
            parent = id;
    }
    if (!plat::CoInitialize())
        return -1;
    bool made = true;
    // parent goes in by value and comes back by reference, so a new folder becomes the parent of
    // the next. When one fails, those already made stay in the store.
    for (; next < segments.size() && made; ++next)
        made = CreateOneFolder(parent, segments[next], parent);
    plat::CoUninitialize();
    return made ? parent : -1;
}

bool C_RJOutlookExpress::CreateOneFolder(qint32 parent, const QString& name, qint32& newId)
{
    DisableCompaction();
    // Local to this call, so it is released on return, before the caller reaches CoUninitialize.
    std::unique_ptr<plat::OEStoreNamespace> store = openStore();
    qint32 id = -1;
    // The store's answer 1 is no folder it made.
    if (!store || store->CreateFolder(parent, name.toLatin1().toStdString(), id) != plat::kOEOk || id <= 1)
        return false;
    // Set on success alone, so after a failure the caller's value still stands.
    newId = id;
    return true;
}

bool C_RJOutlookExpress::SaveMessage(qint32 folderId, qint64 messageId, const QString& destination,
                                     const plat::FileIdentity& seen)
{
    // Folder -3 is no store folder: it marks the address book as message 0 and the configuration
    // as message 1.
    if (folderId == -3 && messageId == 0)
        return SaveAddressBook(destination, seen);
    if (folderId == -3 && messageId == 1) {
        // Nothing of the configuration can be saved: say so rather than
        // leaving the run to miss a package later.
        logError(QStringLiteral("Impossible de sauver la configuration Outlook Express"));
        return false;
    }
    // The letter picks the agent's operation. Saving must answer exactly 1, while RestoreMessage
    // accepts codes above 0.
    return RunAgent({QStringLiteral("S"), QString::number(folderId), QString::number(messageId), destination}) == 1;
}

bool C_RJOutlookExpress::RestoreMessage(const QString& file, qint32 folderId)
{
    if (!FileExists(file)) {
        logError(QStringLiteral("Impossible de restaurer le message Outlook Express: le fichier eml source n'existe pas"));
        return false;
    }
    return RunAgent({QStringLiteral("R"), QString::number(folderId), file}) > 0;
}

bool C_RJOutlookExpress::SaveAddressBook(const QString& destination, const plat::FileIdentity& seen)
{
    const QString book = GetWabFile();
    if (book.isEmpty() || !FileExists(book)) {
        logError(QStringLiteral("Impossible de sauver le carnet d'adresses Outlook Express"));
        return false;
    }
    // The old destination is gone even when the copy then fails.
    if (FileExists(destination))
        RemoveFile(destination);
    if (plat::CopySeenFile(book, seen, destination))
        return true;
    // errno has to be read before another call can change it; ESTALE is how the copy reports that
    // book is no longer the file described by seen.
    if (errno == ESTALE)
        logError(QStringLiteral("Impossible de sauver le carnet d'adresses Outlook Express, ") + book
                 + QStringLiteral(" remplace depuis l'analyse"));
    return false;
}

bool C_RJOutlookExpress::RestoreAddressBook(const QString& source)
{
    const QString book = GetWabFile();
    if (!FileExists(source) || book.isEmpty()) {
        logError(QStringLiteral("Impossible de restaurer le carnet d'adresses Outlook Express"));
        return false;
    }
    // The copy is staged first and put in place second. A null result means that staging failed,
    // and Put is then not called.
    const std::unique_ptr<C_RJRestoredFile> incoming = C_RJRestoredFile::StageCopy(source, book);
    if (!incoming || !incoming->Put()) {
        logError(QStringLiteral("Impossible de restaurer le carnet d'adresses Outlook Express dans ") + book);
        return false;
    }
    return true;
}

// Answers an empty path when the key or its value is missing; SaveAddressBook and
// RestoreAddressBook both refuse to go on with one.
QString C_RJOutlookExpress::GetWabFile()
{
    Registry registry;
    RegKey key;
    if (!registry.OpenKey(kHive, QStringLiteral("Software\\Microsoft\\WAB\\WAB4\\Wab File Name"), key))
        return QString();
    bool found = false;
    std::unique_ptr<char[]> data = registry.ReadValue(key, QString(), found);
    registry.CloseKey(key);
    return found ? QString::fromUtf8(data.get()) : QString();
}

// Sets the value to the DWORD 1, stored low byte first. It is written again before folder listings
// and creations and at each level of the folder walk, so a value changed in between is put back.
void C_RJOutlookExpress::DisableCompaction()
{
    const QString key = QStringLiteral("Software\\Microsoft\\Windows Mail");
    plat::RegistryStore store;
    store.CreateKey(kHive, key);
    store.WriteValue(kHive, key, QStringLiteral("Compact Check Count"),
                     {QStringLiteral("REG_DWORD"), QByteArray("\x01\x00\x00\x00", 4)});
}

int C_RJOutlookExpress::RunAgent(const QStringList& arguments)
{
    const QString agent = plat::ProgramFolder() + QStringLiteral("RJMailAgent");
    // Blocks until the agent ends. QProcess::execute gives -2 when the program cannot start and -1
    // when it crashes, so codes up to 0 are logged here; callers judge the positive ones.
    const int code = QProcess::execute(agent, arguments);
    if (code <= 0)
        logError(QStringLiteral("RJMailAgent ") + arguments.value(0) + QStringLiteral(" : code ") + QString::number(code));
    return code;
}
