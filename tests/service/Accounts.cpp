/*
 * Keeps the service's accounts as plain folders under dir/accounts, with key=value files for the
 * account and its settings beside a store of uploaded data. Each call goes to the disk, so an
 * Account is a snapshot that does not follow later changes. ReadAccount() and WriteAccount() check
 * the serial before it becomes part of a path, and IdentifyPeer() builds on them to turn a
 * certificate's name into an account.
 */
#include "Accounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cctype>

namespace svc {

namespace {

std::string AccountsDir(const std::string& dir)
{
    return dir + "/accounts/";
}

// UTF-8 key=value lines, split at the first '='.
std::map<std::string, std::string> ReadValues(const QString& path)
{
    std::map<std::string, std::string> values;
    QFile file(path);
    // An unreadable file gives the same empty map as an empty one; callers that must tell them
    // apart check for the file first.
    if (!file.open(QIODevice::ReadOnly))
        return values;
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const int eq = line.indexOf('=');
        // Drops lines without '=' as well as those with an empty key. "a=b=c" gives the key "a"
        // and the value "b=c", and a repeated key keeps its last value.
        if (eq <= 0)
            continue;
        values[line.left(eq).toStdString()] = line.mid(eq + 1).toStdString();
    }
    return values;
}

// QSaveFile writes to a temporary file that replaces the old one in commit(), so a failed write
// leaves the old content in place. Nothing is escaped: callers must keep line feeds out of keys
// and values, and '=' out of keys.
bool WriteValues(const QString& path, const std::map<std::string, std::string>& values)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const auto& [key, value] : values)
        file.write(QByteArray::fromStdString(key + "=" + value + "\n"));
    return file.commit();
}

} // namespace

std::string Account::Value(const std::string& key) const
{
    const auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

bool IsValidSerial(const std::string& serial)
{
    if (serial.empty() || serial.size() > 64)
        return false;
    // Read as unsigned char because isalnum() is undefined for negative values. Refusing '/' and
    // '.' keeps a name such as "../x" from leading out of the accounts folder.
    for (unsigned char c : serial)
        if (!(std::isalnum(c) || c == '-' || c == '_'))
            return false;
    return true;
}

std::optional<Account> ReadAccount(const std::string& dir, const std::string& serial)
{
    if (!IsValidSerial(serial))
        return std::nullopt;
    Account account;
    account.serial = serial;
    account.folder = AccountsDir(dir) + serial + "/";
    const QString path = QString::fromStdString(account.folder + "account.cfg");
    // An existing but empty account.cfg is an account without values, not a missing one.
    if (!QFile::exists(path))
        return std::nullopt;
    account.values = ReadValues(path);
    return account;
}

bool WriteAccount(const std::string& dir, const Account& account)
{
    if (!IsValidSerial(account.serial))
        return false;
    // The folder comes from dir and serial, not from account.folder, so a new Account needs only
    // its serial. It has to be read back to get its folder filled in.
    const QString folder = QString::fromStdString(AccountsDir(dir) + account.serial + "/");
    if (!QDir().mkpath(folder))
        return false;
    return WriteValues(folder + "account.cfg", account.values);
}

std::map<std::string, std::string> ReadSettings(const Account& account)
{
    return ReadValues(QString::fromStdString(account.folder + "settings.cfg"));
}

// Needs an account that came from ReadAccount(), as its folder is used here. The whole file is
// replaced, so to change one setting, read them all, edit the map and write it back.
bool WriteSettings(const Account& account, const std::map<std::string, std::string>& settings)
{
    const QString folder = QString::fromStdString(account.folder);
    return QDir().mkpath(folder) && WriteValues(folder + "settings.cfg", settings);
}

uint64_t StoredBytes(const Account& account)
{
    uint64_t total = 0;
    const QDir store(QString::fromStdString(account.folder + "store"));
    // Counts the .enc files only, not the descriptions beside them; a missing store gives 0.
    for (const QFileInfo& file : store.entryInfoList({QStringLiteral("*.enc")}, QDir::Files))
        total += uint64_t(file.size());
    return total;
}

std::optional<Account> ProvisionAccount(const std::string& dir)
{
    const QDir accounts(QString::fromStdString(AccountsDir(dir)));
    for (const QString& serial : accounts.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        auto account = ReadAccount(dir, serial.toStdString());
        if (account && account->Value("provision") == "1")
            return account;
    }
    return std::nullopt;
}

Peer IdentifyPeer(const std::string& dir, const std::string& cn)
{
    Peer peer;
    // Compared before any serial, so this name never selects an account folder called "service".
    // The peer may be allowed and still have no account, which callers must check.
    if (cn == "service") {
        peer.allowed = true;
        peer.account = ProvisionAccount(dir);
        return peer;
    }
    peer.account = ReadAccount(dir, cn);
    peer.allowed = peer.account.has_value();
    return peer;
}

} // namespace svc
