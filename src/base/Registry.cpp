/*
 * Offers registry calls on key handles over the file-backed store and leaves a Windows-style code
 * in m_lastResult. A handle is just a hive name, a path and two flags: it holds nothing of the
 * store, and each later call finds the key again by its path. Store results mostly pass through
 * Finish, which records the code and has Report log the failure when reporting is on.
 */
#include "base/Registry.h"

#include "base/Log.h"

#include <cstring>

namespace {

const QChar kSep = QLatin1Char('\\');

QString joinPath(const QString& parent, const QString& child)
{
    // An empty side brings no separator: "" and "A" give "A", while "A" and "B" give "A\B". A path
    // below a hive thus never starts with a backslash of its own making.
    if (parent.isEmpty())
        return child;
    return child.isEmpty() ? parent : parent + kSep + child;
}

QString knownType(const QString& typeName)
{
    // The comparison is case-sensitive, so "reg_sz" is stored as "REG_NONE".
    static const char* const types[] = {"REG_NONE", "REG_SZ", "REG_BINARY", "REG_DWORD",
                                        "REG_DWORD_BIG_ENDIAN", "REG_LINK", "REG_MULTI_SZ"};
    for (const char* type : types)
        if (typeName == QLatin1String(type))
            return typeName;
    return QStringLiteral("REG_NONE");
}

QString errorText(int code)
{
    switch (code) {
    case 3: return QStringLiteral("Registre: La clé n'a pas pu être fermé!");
    case 4: return QStringLiteral("Registre: La nouvelle valeur n'a pas pu être écrite!");
    case 5: return QStringLiteral("Registre: Une erreur s'est produite! La clé n'a pas pu être créé!");
    case 6:
        return QStringLiteral("Registre: La clé n'a pas pu être supprimé! Veuillez verifier la base et le "
                              "chemin indiqué!");
    default: return {};
    }
}

} // namespace

Registry::Registry() = default;
Registry::~Registry() = default;

RegKey Registry::HiveKey(const QString& hiveName)
{
    RegKey key;
    // Only the name is checked, not the store. The empty path stands for the hive itself, and the
    // handle may write.
    if (plat::RegistryStore::IsHiveName(hiveName)) {
        key.m_hive = hiveName;
        key.m_open = true;
        key.m_writable = true;
    }
    return key;
}

void Registry::Report(int errorCode)
{
    if (m_reportErrors && LogEnabled(1))
        LogText(1, QStringLiteral("-Error-") + errorText(errorCode));
}

bool Registry::Finish(plat::RegistryResult result, int errorCode)
{
    // The store's result is kept as its plain number, so its values must agree with the Result
    // enum. An errorCode of 0 leaves a failure unlogged, as DeleteValue does.
    m_lastResult = static_cast<int>(result);
    if (result == plat::RegistryResult::Ok)
        return true;
    if (errorCode)
        Report(errorCode);
    return false;
}

bool Registry::OpenKey(const QString& hiveName, const QString& keyPath, RegKey& key)
{
    // The handle is cleared first, so a failed open leaves it closed even if it held another key
    // before.
    key = RegKey();
    if (!m_store.KeyExists(hiveName, keyPath)) {
        m_lastResult = kNotFound;
        return false;
    }
    key = HiveKey(hiveName);
    key.m_path = keyPath;
    m_lastResult = kSuccess;
    return true;
}

bool Registry::OpenKeyRead(const RegKey& parent, const QString& keyPath, RegKey& key)
{
    if (!parent.m_open) {
        key = RegKey();
        m_lastResult = kInvalidHandle;
        return false;
    }
    const QString path = joinPath(parent.m_path, keyPath);
    // `parent` and `key` must be different objects: OpenKey clears `key` before it uses the hive
    // name, which it gets by reference from `parent`.
    if (!OpenKey(parent.m_hive, path, key))
        return false;
    // OpenKey gives a writable handle, so the access is narrowed only after it succeeds;
    // WriteValue then answers kAccessDenied.
    key.m_writable = false;
    return true;
}

std::unique_ptr<char[]> Registry::ReadValue(const RegKey& key, const QString& valueName, bool& success)
{
    success = false;
    m_lastSize = 0;
    if (!key.m_open) {
        m_lastResult = kInvalidHandle;
        return nullptr;
    }
    const std::optional<plat::RegistryValue> value = m_store.ReadValue(key.m_hive, key.m_path, valueName);
    if (!value) {
        m_lastResult = kNotFound;
        return nullptr;
    }
    const qsizetype size = value->data.size();
    // The extra byte is for the closing NUL and is not counted in m_lastSize: a value of 5 bytes
    // gets a buffer of 6 and a size of 5. Data may itself hold NULs, so its length is to be taken
    // from GetLastValueSize(). An empty value still gives a buffer and success.
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(size) + 1]);
    std::memcpy(buffer.get(), value->data.constData(), static_cast<size_t>(size));
    buffer[static_cast<size_t>(size)] = '\0';
    m_lastSize = size;
    m_lastResult = kSuccess;
    success = true;
    return buffer;
}

bool Registry::WriteValue(const RegKey& key, const QString& valueName, const QString& typeName, const char* text)
{
    if (!key.m_open || !key.m_writable) {
        m_lastResult = key.m_open ? kAccessDenied : kInvalidHandle;
        Report(4);
        return false;
    }
    // The bytes are taken up to the first NUL, and a null text is stored as an empty value.
    const plat::RegistryValue value{knownType(typeName), QByteArray(text ? text : "")};
    return Finish(m_store.WriteValue(key.m_hive, key.m_path, valueName, value), 4);
}

bool Registry::DeleteValue(const QString& hiveName, const QString& keyPath, const QString& valueName)
{
    return Finish(m_store.DeleteValue(hiveName, keyPath, valueName), 0);
}

bool Registry::CreateKey(const QString& hiveName, const QString& keyPath, RegKey& key)
{
    key = RegKey();
    // The handle is filled only once the store has created the key; until then it stays closed.
    if (!Finish(m_store.CreateKey(hiveName, keyPath), 5))
        return false;
    key = HiveKey(hiveName);
    key.m_path = keyPath;
    return true;
}

bool Registry::DeleteKey(const QString& hiveName, const QString& keyPath)
{
    return Finish(m_store.DeleteKey(hiveName, keyPath), 6);
}

bool Registry::CloseKey(RegKey& key)
{
    if (!key.m_open) {
        m_lastResult = kInvalidHandle;
        Report(3);
        return false;
    }
    // Closing only resets the handle, so a second close finds it closed and fails with
    // kInvalidHandle.
    key = RegKey();
    m_lastResult = kSuccess;
    return true;
}

QStringList Registry::EnumSubKeys(const RegKey& key)
{
    QStringList names;
    if (!key.m_open) {
        m_lastResult = kInvalidHandle;
        return names;
    }
    m_lastResult = static_cast<int>(m_store.SubKeys(key.m_hive, key.m_path, &names));
    // Longer names are dropped without a trace in the result code, which is the store's own.
    names.removeIf([](const QString& name) { return name.size() > 255; });
    return names;
}
