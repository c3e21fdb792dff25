/*
 * Sends vault operations as HTTP forms and turns each reply into a number, 0 for success. The Req_
 * methods check and shape their values and hand them to Req_Http, which builds the form; SendForm
 * posts it and maps an error reply with IsResultError. The link requests go through SendLink
 * instead. URL and login are shared by all clients of the process, behind g_settingsMutex. Once an
 * https address was accepted the credentials travel with CHECK_LOGIN only, so other commands
 * depend on the session, and Req_Http logs in again when result 40 says that it ended.
 */
#include "net/Vault.h"

#include "base/Header.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "data/StringFile.h"
#include "net/ServiceAddress.h"
#include "net/VaultContainer.h"
#include "net/VaultFile.h"
#include "net/VaultReply.h"

#include <QFile>
#include <QMap>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace {

constexpr int kMaxName = 255;
constexpr int kFirstLineBytes = 4096;
const QString kHidden = QStringLiteral("XXXXXXXX");

// Process-wide settings; each request works on a copy taken when it starts.
struct S_VaultSettings {
    QString url;              // https only; empty when none was accepted
    bool secure = false;      // an https URL was accepted: credentials go with the login only
    QString login;
    QString password;
    bool clientMade = false;  // credentials are stored only once a client exists
};

std::mutex g_settingsMutex;
S_VaultSettings g_settings;
// Numbers the temporary listing files, so that two listings running at once get different names,
// such as ListVault0 and ListVault1.
std::atomic<quint64> g_listingCounter{0};

S_VaultSettings Settings()
{
    // The copy lets a request run without holding the lock during network traffic. Do not call
    // this with g_settingsMutex held: std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    return g_settings;
}

// The 4-byte request tag 'R', 'J', 5, version as four characters.
QString RequestTag(std::uint8_t version)
{
    // Req_Http sends version 3, the link requests send version 2.
    const C_RJHeader header(5, version);
    QString tag;
    for (int i = 0; i < 4; ++i)
        tag += QChar(char16_t(header.Data()[i]));
    return tag;
}

QString Slashed(QString text)
{
    // Req_Http passes the value of each param and option through here, so no backslash reaches
    // those fields.
    return text.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString FileFlag(bool isFile)
{
    return isFile ? QStringLiteral("F") : QStringLiteral("D");
}

// The first line of a file as Latin-1, line end kept, at most kFirstLineBytes.
QString FirstLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray head = file.read(kFirstLineBytes);
    const int end = head.indexOf('\n');
    if (end >= 0)
        head.truncate(end + 1);
    return QString::fromLatin1(head);
}

// A folder named by its path alone: "a/b/c/" becomes "a/b/" and "c". False
// when the path has no parent folder.
bool SplitLastFolder(QString& path, QString& name)
{
    // Without this test a lone "/" would give lastIndexOf a start of -1, which Qt counts from the
    // end, and the result would be an empty name instead of false.
    if (path.size() < 2)
        return false;
    // The search starts at the second-last character to pass over a trailing slash. "a/b/c/" has 6
    // characters: the search starts at 4 and finds the slash at 3, so the split is 4. For "abc/"
    // nothing is found, -1 + 1 gives 0, and there is no parent.
    const int split = path.lastIndexOf(QLatin1Char('/'), path.size() - 2) + 1;
    if (split == 0)
        return false;
    name = path.mid(split).remove(QLatin1Char('/'));
    path.truncate(split);
    return true;
}

bool IsBareFolderName(const QString& name)
{
    return name.isEmpty() || name == QLatin1String("/");
}

int LogTooLong(const QString& method, const QString& what, const QString& text)
{
    // 16 is the result for arguments refused before anything is sent. Error 5 from the vault maps
    // to the same number in IsResultError.
    LogText(1, QStringLiteral("-Error-C_RJVault::") + method + QStringLiteral("() > ") + what + text);
    return 16;
}

// "<length>|<text>|" as the link requests write each value (length in characters).
QString LengthPrefixed(const QString& text)
{
    // "abc" becomes 3|abc| and an empty text 0||. size() counts UTF-16 units, so a character above
    // U+FFFF counts as two.
    return QString::number(text.size()) + QLatin1Char('|') + text + QLatin1Char('|');
}

QString LinkOptions(bool writable)
{
    // The same form as LengthPrefixed writes: 2 and 1 are the lengths of "RW" and "R".
    return writable ? QStringLiteral("2|RW|") : QStringLiteral("1|R|");
}

} // namespace

I_RJVault::~I_RJVault() = default;

C_RJVault::C_RJVault()
{
    {
        std::lock_guard<std::mutex> lock(g_settingsMutex);
        // The destructor does not reset this, so credentials are still stored after the client is
        // gone.
        g_settings.clientMade = true;
    }
    LogText(4, QStringLiteral("C_RJVault::C_RJVault()"));
}

C_RJVault::~C_RJVault()
{
    LogText(4, QStringLiteral("C_RJVault::~C_RJVault()"));
}

bool C_RJVault::Init(int)
{
    LogText(3, QStringLiteral("C_RJVault::Init()"));
    return true;
}

bool C_RJVault::Shut()
{
    LogText(3, QStringLiteral("C_RJVault::Shut()"));
    return true;
}

void C_RJVault::SetVaultUrl(const QString& url)
{
    const bool accepted = IsHttpsAddress(url);
    if (!accepted)
        LogText(1, QStringLiteral("-Error-C_RJVault::SetVaultUrl() > refused URL, https only"));
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_settings.url = accepted ? url : QString();
    // Once true, this stays true: a refused URL empties the address but does not bring back
    // sending the credentials with every request.
    g_settings.secure = g_settings.secure || accepted;
}

// Tells whether a different pair took the place of a stored login: the first pair gives false, the
// same pair again gives false, a changed password gives true. Before the first client exists
// nothing is stored and the result is true.
bool C_RJVault::SetCredentials(const QString& login, const QString& password)
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    if (!g_settings.clientMade)
        return true;
    const bool replaced =
        !g_settings.login.isEmpty() && (g_settings.login != login || g_settings.password != password);
    g_settings.login = login;
    g_settings.password = password;
    return replaced;
}

QString C_RJVault::GetLogin()
{
    return Settings().login;
}

QStringList C_RJVault::Arguments(const QString& command, const QStringList& params)
{
    // One copy serves both values, so login and password belong to the same pair even if
    // SetCredentials runs meanwhile.
    const S_VaultSettings settings = Settings();
    return QStringList{settings.login, settings.password, command} + params;
}

int C_RJVault::Command(const QString& command, const QStringList& params, QString& reply)
{
    return Req_Http(Settings().url, Arguments(command, params), {}, {}, {}, reply, true);
}

// Expects args as Arguments builds them: login, password, command, then the params. It sends the
// form once, and a second time after a new login if the session had ended. With showParams false
// the log shows kHidden in place of each param value; options are logged as they are.
int C_RJVault::Req_Http(const QString& url, const QStringList& args, const QStringList& options,
                        const QString& destination, const QString& file, QString& reply, bool showParams)
{
    if (args.size() < 3)
        return 16;
    const S_VaultSettings settings = Settings();
    const QString& command = args[2];
    QMap<QString, QString> texts;
    QString logText = QStringLiteral("C_RJVault::Req_Http() ") + url + QStringLiteral(" > ");
    texts.insert(QStringLiteral("OSTRIK"), RequestTag(3));
    if (!settings.secure || command == QLatin1String("CHECK_LOGIN")) {
        texts.insert(QStringLiteral("login"), args[0]);
        texts.insert(QStringLiteral("password"), args[1]);
        logText += QStringLiteral("login=") + args[0] + QStringLiteral(" > password=") + kHidden + QStringLiteral(" > ");
    }
    texts.insert(QStringLiteral("command"), command);
    logText += QStringLiteral("command=") + command + QStringLiteral(" > ");
    for (int i = 3; i < args.size(); ++i) {
        // Index 3 is the first param, so args[3] becomes "param1".
        const QString key = QStringLiteral("param") + QString::number(i - 2);
        const QString value = Slashed(args[i]);
        texts.insert(key, value);
        logText += key + QLatin1Char('=') + (showParams ? value : kHidden) + QStringLiteral(" > ");
    }
    for (int i = 0; i < options.size(); ++i) {
        // An empty option is sent too and keeps its number, so those after it do not shift.
        const QString key = QStringLiteral("option") + QString::number(i + 1);
        const QString value = Slashed(options[i]);
        texts.insert(key, value);
        logText += key + QLatin1Char('=') + value + QStringLiteral(" > ");
    }
    LogText(2, logText);

    int result = SendForm(url, file, texts, destination, reply);
    if (result != 40)
        return result;
    // Req_CHECKLOGIN comes back through this method, so a login that itself gets 40 has to end
    // here; otherwise the two would go on calling each other.
    if (command == QLatin1String("CHECK_LOGIN"))
        return 12;
    // The session ran out: log in again with the stored pair, then send once more.
    bool accepted = false;
    // Empty arguments select the stored pair. A failed login gets one more try, and if both fail
    // the caller sees the original 40.
    if (Req_CHECKLOGIN(accepted, {}, {}) != 0 && Req_CHECKLOGIN(accepted, {}, {}) != 0)
        return 40;
    // Sends the same fields as the first time. This result is final, even if it is 40 again.
    return SendForm(url, file, texts, destination, reply);
}

// Sends one form and reads the reply: from the destination's first line when
// the reply went into a file.
int C_RJVault::SendForm(const QString& url, const QString& file, const QMap<QString, QString>& texts,
                        const QString& destination, QString& reply)
{
    QMap<QString, QString> files;
    if (!file.isEmpty())
        files.insert(QStringLiteral("file"), file);
    int result = RequestForm(url, &files, &texts, destination, &reply, QString());
    // With a destination the reply body lies in the file, so an error line has to be read from
    // there. After a write error the file may be incomplete, and reply stays as RequestForm left
    // it.
    if (!destination.isEmpty() && result != NET_WRITE_ERROR)
        reply = FirstLine(destination);
    // The reply is searched for a vault error only if the transfer worked; a network error code is
    // returned unchanged.
    if (result == NET_OK)
        result = IsResultError(reply);
    return result;
}

// Reads "ERROR:protocol:code" and shifts the code by 11, so that -11 to 29 become 0 to 40. With a
// third item of "29\n" the last character goes, 29 passes the range check and the result is 40, on
// which Req_Http logs in again. A reply of another form counts as no error. An unknown protocol
// gives 10, an unreadable or out-of-range code gives 1.
int C_RJVault::IsResultError(const QString& reply)
{
    if (reply.isEmpty())
        return 0;
    const QStringList items = SplitEscaped(reply, QLatin1Char(':'));
    if (items.size() <= 2 || items[0] != QLatin1String("ERROR"))
        return 0;
    if (items[1] != QLatin1String("RJVDP1") && items[1] != QLatin1String("RJBGP_5_2") &&
        items[1] != QLatin1String("RJBGP_5_3")) {
        LogText(1, QStringLiteral("-Error-C_RJVault::IsResultError() > Unknow protocol version : ") + items[1]);
        return 10;
    }
    // The last character is dropped as the line end, which FirstLine keeps; the size test covers
    // an empty item.
    const QString code = items[2].chopped(items[2].isEmpty() ? 0 : 1);
    bool ok = false;
    const qint64 value = code.toLongLong(&ok);
    if (!IsInteger(code) || !ok || value < -11 || value > 29)
        return 1;
    return int(value) + 11;
}

int C_RJVault::Req_CHECKLOGIN(bool& accepted, const QString& login, const QString& password)
{
    LogText(3, QStringLiteral("C_RJVault::Req_CHECKLOGIN()"));
    const S_VaultSettings settings = Settings();
    // Nothing was given and nothing is stored, so there is no pair to check and no request is
    // made.
    if (login.isEmpty() && password.isEmpty() && settings.login.isEmpty() && settings.password.isEmpty())
        return 12;
    const bool useStored = login.isEmpty() && password.isEmpty();
    // The stored pair fills the first two places, for the login fields; the pair to be checked
    // follows as param1 and param2. As the params hold a password, the call below passes
    // showParams as false.
    const QStringList args{settings.login, settings.password, QStringLiteral("CHECK_LOGIN"),
                           useStored ? settings.login : login, useStored ? settings.password : password};
    QString reply;
    int result = Req_Http(settings.url, args, {}, {}, {}, reply, false);
    if (result == 0)
        result = ReadVaultLogin(reply, accepted);
    return result;
}

// Has the listing written to a temporary file and gives the caller a container that reads from it.
// out is replaced only on success; after a failure it still holds what it held before.
int C_RJVault::Req_LIST(const QString& folder, std::unique_ptr<I_RJDataContainer>& out, bool recursive,
                        bool files, bool folders, bool sort)
{
    LogText(3, QStringLiteral("C_RJVault::Req_LIST()"));
    QString letters;
    if (recursive)
        letters += QLatin1Char('R');
    if (files)
        letters += QLatin1Char('F');
    if (folders)
        letters += QLatin1Char('D');
    // The letters are joined into a single option: recursive with files gives "RF". With no letter
    // the option is left out altogether.
    const QStringList options = letters.isEmpty() ? QStringList() : QStringList{letters};
    const QString destination = StringFile::TempFolder() + QStringLiteral("ListVault") +
                                QString::number(g_listingCounter.fetch_add(1));
    // The counter starts at 0 in each process, so a file of this name may remain from an earlier
    // run and must not be taken for the new listing.
    RemoveFile(destination);
    QString reply;
    const int result = Req_Http(Settings().url,
                                Arguments(QStringLiteral("LIST"), {folder.isEmpty() ? QStringLiteral("/") : folder}),
                                options, destination, {}, reply, true);
    if (result != 0) {
        LogText(1, QStringLiteral("-Error-C_RJVault::Req_LIST() > Req_Http() failed"));
        // No C_RJVaultFile has charge of the file yet, so a partial listing or an error reply has
        // to be removed here.
        RemoveFile(destination);
        return result;
    }
    auto listing = std::make_unique<C_RJVaultFile>(destination);
    listing->SetDeleteAtClose(true);
    if (sort)
        listing->Sort(true);
    out = std::make_unique<C_RJDataVaultContainer>(std::move(listing));
    return 0;
}

int C_RJVault::Req_PUT(const QString& localFile, const QString& remoteFolder, const QDateTime& date,
                       qint32 number1, qint32 number2, bool overwrite)
{
    LogText(3, QStringLiteral("C_RJVault::Req_PUT()"));
    QString name = Slashed(localFile);
    // "C:/x/a.txt" leaves "a.txt". Without a slash lastIndexOf gives -1, and removing 0 characters
    // keeps the whole name.
    name.remove(0, name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.size() > kMaxName)
        return LogTooLong(QStringLiteral("Req_PUT"), QStringLiteral("filename too long :"), name);
    if (remoteFolder.size() > kMaxName)
        return LogTooLong(QStringLiteral("Req_PUT"), QStringLiteral("path too long :"), remoteFolder);
    // The vault tells options apart by number. Without overwrite the first is sent empty, so that
    // the date stays option2 and the two numbers stay option3 and option4.
    const QStringList options{overwrite ? QStringLiteral("O") : QString(),
                              date.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), QString::number(number1),
                              QString::number(number2)};
    QString reply;
    return Req_Http(Settings().url, Arguments(QStringLiteral("PUT"), {remoteFolder, name}), options, {}, localFile,
                    reply, true);
}

int C_RJVault::Req_COPY(const QString& source, const QString& destination, bool isFile, bool move)
{
    LogText(3, QStringLiteral("C_RJVault::Req_COPY()"));
    const QString path = Slashed(source).replace(QStringLiteral("//"), QStringLiteral("/"));
    // "a//b/c" has become "a/b/c" by now; its last slash is at 3, so the split is 4 and the vault
    // gets folder "a/b/" and name "c".
    const int split = path.lastIndexOf(QLatin1Char('/')) + 1;
    const QString name = path.mid(split);
    if (name.size() > kMaxName)
        return LogTooLong(QStringLiteral("Req_COPY"), QStringLiteral("filename too long :"), name);
    if (destination.size() > kMaxName)
        return LogTooLong(QStringLiteral("Req_COPY"), QStringLiteral("path too long :"), destination);
    QString reply;
    return Command(move ? QStringLiteral("MOVE") : QStringLiteral("COPY"),
                   {path.left(split), name, destination, FileFlag(isFile)}, reply);
}

int C_RJVault::Req_MOVE(const QString& source, const QString& destination, bool isFile)
{
    // Only the command word differs from a copy, so a move keeps the same length limits and the
    // same split.
    return Req_COPY(source, destination, isFile, true);
}

int C_RJVault::Req_GET(const QString& folder, const QString& name, const QString& localDestination, bool isFile)
{
    // Only single files can be fetched; a folder gives 1 without any request.
    if (!isFile)
        return 1;
    LogText(3, QStringLiteral("C_RJVault::Req_GET()"));
    // The download progress reports the size the vault gives; a failure keeps the last one.
    qint64 size = ExpectedSize();
    // The result is not tested: the size serves the progress display, and the download goes ahead
    // without it.
    Req_GETSIZE(folder, name, &size, true);
    SetExpectedSize(size);
    QString reply;
    return Req_Http(Settings().url, Arguments(QStringLiteral("GET"), {folder, name}), {}, localDestination, {}, reply,
                    true);
}

int C_RJVault::Req_GETSIZE(const QString& folder, const QString& name, qint64* size, bool isFile)
{
    LogText(3, QStringLiteral("C_RJVault::Req_GETSIZE()"));
    if (!size) {
        LogText(1, QStringLiteral("-Error-C_RJVault::Req_GETSIZE() > param NULL"));
        return 16;
    }
    QString reply;
    const int result = Command(QStringLiteral("GETSIZE"), {folder, name, FileFlag(isFile)}, reply);
    // *size is written only after a successful reply with content. Req_GET relies on this to keep
    // its earlier value.
    if (result == 0 && !reply.isEmpty())
        *size = ReadVaultSize(reply);
    return result;
}

int C_RJVault::Req_RENAME(const QString& folder, const QString& oldName, const QString& newName, bool isFile)
{
    LogText(3, QStringLiteral("C_RJVault::Req_RENAME()"));
    if (newName.size() > kMaxName)
        return LogTooLong(QStringLiteral("Req_RENAME"), QStringLiteral("filename too long : "), newName);
    QString reply;
    return Command(QStringLiteral("RENAME"), {folder, oldName, newName, FileFlag(isFile)}, reply);
}

int C_RJVault::Req_DELETE(const QString& folder, const QString& name, bool isFile)
{
    LogText(3, QStringLiteral("C_RJVault::Req_DELETE()"));
    QString path = folder;
    QString target = name;
    // A folder may be given by its path alone: "a/b/c/" with an empty name is sent as path "a/b/"
    // and target "c". A lone "/" has no parent and gives 16, so such a call does not ask for the
    // root to be deleted.
    if (!isFile && IsBareFolderName(name) && !SplitLastFolder(path, target))
        return 16;
    QString reply;
    return Command(QStringLiteral("DELETE"), {path, target, FileFlag(isFile)}, reply);
}

int C_RJVault::Req_CREATE(const QString& folder, const QString& name, QString& answer)
{
    LogText(3, QStringLiteral("C_RJVault::Req_CREATE()"));
    // Here the limit covers folder and name together: 200 and 55 characters pass, 200 and 56 are
    // refused.
    if (folder.size() + name.size() > kMaxName)
        return LogTooLong(QStringLiteral("Req_CREATE"), QStringLiteral("path too long :"), folder + name);
    QString path = folder;
    QString target = name;
    if (IsBareFolderName(name) && !SplitLastFolder(path, target))
        return 16;
    QString reply;
    // answer changes only if the request succeeds and the reply has content.
    const int result = Command(QStringLiteral("CREATE"), {path, target}, reply);
    // The reply's bytes (handed over as Latin-1) are UTF-8.
    if (result == 0 && !reply.isEmpty())
        answer = QString::fromUtf8(reply.toLatin1());
    return result;
}

int C_RJVault::Req_INFO(qint64* used, qint64* maximum)
{
    LogText(3, QStringLiteral("C_RJVault::Req_INFO()"));
    // Checked before sending, because the pointers are dereferenced for ReadVaultSpace once the
    // reply is there.
    if (!used || !maximum) {
        LogText(1, QStringLiteral("-Error-C_RJVault::Req_INFO() > param NULL"));
        return 16;
    }
    QString reply;
    const int result = Command(QStringLiteral("INFO"), {}, reply);
    if (result != 0)
        return result;
    return ReadVaultSpace(reply, *used, *maximum);
}

// Sends a whole link request in the one field OSTRIK instead of numbered params. It does not pass
// through Req_Http, so a result of 40 goes to the caller without a new login.
int C_RJVault::SendLink(const QString& method, const QString& fieldText, QString& reply)
{
    const S_VaultSettings settings = Settings();
    QString logText = QStringLiteral("C_RJVault::") + method + QStringLiteral("() ") + settings.url + QStringLiteral(" > ");
    QMap<QString, QString> texts;
    if (!settings.secure) {
        texts.insert(QStringLiteral("login"), settings.login);
        texts.insert(QStringLiteral("password"), settings.password);
        logText += QStringLiteral("login=") + settings.login + QStringLiteral(" > password=") + kHidden +
                   QStringLiteral(" > ");
    }
    texts.insert(QStringLiteral("OSTRIK"), fieldText);
    LogText(2, logText + fieldText);
    int result = RequestForm(settings.url, nullptr, &texts, {}, &reply, QString());
    // Logged before the result is looked at, so the reply to a failed request appears in the log
    // too.
    LogText(2, QStringLiteral("C_RJVault::") + method + QStringLiteral("() > ") + LogHead(reply, kLogHeadLength));
    if (result == NET_OK)
        result = IsResultError(reply);
    return result;
}

int C_RJVault::Req_LINK_CREATE(const QStringList& ids, const QStringList& types, QString& link, QString& linkKey,
                               const QString& comment, bool writable)
{
    // Ids "7" and "12" give "#id=1|7|2|12|". The types follow in a section of their own, also in
    // list order, and the closing "#;" ends the field.
    QString field = RequestTag(2) + QStringLiteral("command=LINK_CREATE#id=");
    for (const QString& id : ids)
        field += LengthPrefixed(id);
    field += QStringLiteral("#type=");
    for (const QString& type : types)
        field += LengthPrefixed(type);
    field += QStringLiteral("#options=") + LinkOptions(writable) + QStringLiteral("#comment=") +
             LengthPrefixed(comment) + QStringLiteral("#;");
    QString reply;
    const int result = SendLink(QStringLiteral("Req_LINK_CREATE"), field, reply);
    ReadVaultLink(reply, link, linkKey);
    return result;
}

int C_RJVault::Req_LINK_UPDATE(const QString& linkKey, const QString& comment, bool writable)
{
    // Options and comment go out with each update; a caller who wants to change one has to pass a
    // value for the other as well.
    const QString field = RequestTag(2) + QStringLiteral(" command=LINK_UPDATE#link=") + LengthPrefixed(linkKey) +
                          QStringLiteral("#options=") + LinkOptions(writable) + QStringLiteral("#comment=") +
                          LengthPrefixed(comment) + QStringLiteral("#;");
    QString reply;
    return SendLink(QStringLiteral("Req_LINK_UPDATE"), field, reply);
}
