/*
 * Keeps a tree of keys as a flat ordered map from folded path to Key, and turns it into line-based
 * text and back. Lookups go through Fold, so case and extra separators don't matter, while
 * Key::path keeps the spelling for output. The constructor adds the root, CreateKey adds missing
 * parents, and RemoveKey refuses the root and keys with sub-keys, so each stored key has its
 * parent in the map.
 */
#include "platform/RegistryHive.h"

#include "platform/HexDigits.h"

#include <QStringDecoder>

namespace plat {
namespace {

const QChar kSep = QLatin1Char('\\');

// Printable ASCII passes except the bytes that the line syntax uses.
bool needsEscape(unsigned char c)
{
    return c < 0x20 || c > 0x7e || c == '%' || c == '=' || c == '[' || c == ']' || c == '@';
}

QByteArray encode(const QByteArray& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // As a signed char, a byte from 0x80 up would be negative and index before the table.
        // Example: '=' is 0x3D, so digits 3 and 13 give "%3D".
        const auto c = static_cast<unsigned char>(ch);
        if (needsEscape(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::optional<QByteArray> decode(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            // An escape needs two more characters: for "%4", i + 2 is 2, which equals the size, so
            // the text is refused.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int hi = HexDigitValue(text[i + 1]);
            const int lo = HexDigitValue(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (needsEscape(c)) {
            // A byte that encode would have escaped may not stand raw. This also refuses the '\r'
            // of a CRLF line end after a value.
            return std::nullopt;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<QString> decodeText(const QByteArray& text)
{
    const std::optional<QByteArray> bytes = decode(text);
    if (!bytes)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString result = utf8(*bytes);
    if (utf8.hasError())
        return std::nullopt;
    return result;
}

// "\\A\\\\B\\" and "A\\B" name the same key.
QString normalKey(const QString& key)
{
    return key.split(kSep, Qt::SkipEmptyParts).join(kSep);
}

QString parentOf(const QString& normal)
{
    const qsizetype cut = normal.lastIndexOf(kSep);
    return cut < 0 ? QString() : normal.left(cut);
}

bool isTypeName(const QByteArray& type)
{
    if (type.isEmpty())
        return false;
    for (char c : type)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

bool sameName(const QString& a, const QString& b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

} // namespace

RegistryHive::RegistryHive()
{
    m_keys.emplace(QString(), Key{});
}

QString RegistryHive::Fold(const QString& key)
{
    return normalKey(key).toCaseFolded();
}

RegistryHive::Key* RegistryHive::Find(const QString& key)
{
    const auto it = m_keys.find(Fold(key));
    return it == m_keys.end() ? nullptr : &it->second;
}

const RegistryHive::Key* RegistryHive::Find(const QString& key) const
{
    const auto it = m_keys.find(Fold(key));
    return it == m_keys.end() ? nullptr : &it->second;
}

std::optional<RegistryHive> RegistryHive::Parse(const QByteArray& text)
{
    RegistryHive hive;
    QString current;
    bool inKey = false;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']') || line.size() < 2)
                return std::nullopt;
            const std::optional<QString> path = decodeText(line.mid(1, line.size() - 2));
            if (!path)
                return std::nullopt;
            current = normalKey(*path);
            // A key that exists stays as it is, so a repeated section adds to the same key, and
            // "[]" selects the root.
            hive.CreateKey(current);
            inKey = true;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // The search starts after '=', as a name may hold a raw ':'. In "a:b=REG_SZ:x" eq is 3 and
        // colon is 10, so the type is the 6 characters from 4.
        const qsizetype colon = line.indexOf(':', eq + 1);
        if (!inKey || eq < 0 || colon < 0)
            return std::nullopt;
        const QByteArray rawName = line.left(eq);
        const QByteArray type = line.mid(eq + 1, colon - eq - 1);
        // A bare "@" stands for the empty name. A value really named "@" is written as "%40", so
        // the two stay apart.
        std::optional<QString> name = rawName == "@" ? std::optional<QString>(QString()) : decodeText(rawName);
        const std::optional<QByteArray> data = decode(line.mid(colon + 1));
        if (!name || !data || !isTypeName(type) || (name->isEmpty() && rawName != "@"))
            return std::nullopt;
        hive.SetValue(current, *name, RegistryValue{QString::fromLatin1(type), *data});
    }
    return hive;
}

QByteArray RegistryHive::Serialize() const
{
    QByteArray out;
    // A parent sorts before its children, so on reading back it is created with its own spelling,
    // not with the one in a child's path.
    for (const auto& [folded, key] : m_keys) {
        // The root is in every hive, so it is written only when it has values. Other keys are
        // written even when empty, or they would be lost.
        if (folded.isEmpty() && key.values.isEmpty())
            continue;
        out += '[' + encode(key.path.toUtf8()) + "]\n";
        for (const auto& [name, value] : key.values) {
            out += name.isEmpty() ? QByteArray("@") : encode(name.toUtf8());
            out += '=' + value.type.toLatin1() + ':' + encode(value.data) + '\n';
        }
    }
    return out;
}

bool RegistryHive::HasKey(const QString& key) const
{
    return Find(key) != nullptr;
}

std::optional<QStringList> RegistryHive::SubKeys(const QString& key) const
{
    const QString folded = Fold(key);
    if (m_keys.find(folded) == m_keys.end())
        return std::nullopt;
    QStringList names;
    // The keys below share the prefix, so they lie together in the ordered map.
    const QString prefix = folded.isEmpty() ? QString() : folded + kSep;
    // upper_bound starts past the prefix itself, which for the root skips the root's own entry.
    // The separator at the prefix's end keeps "ab" from counting as below "a".
    for (auto sub = m_keys.upper_bound(prefix); sub != m_keys.end() && sub->first.startsWith(prefix); ++sub) {
        // With the prefix "a\", the key "a\b" leaves "b" and is listed; "a\b\c" leaves "b\c" and
        // is passed over.
        const QString rest = sub->first.mid(prefix.size());
        if (!rest.isEmpty() && !rest.contains(kSep))
            names << sub->second.path.section(kSep, -1);
    }
    return names;
}

// The pointer leads into the key's own list, so it must not be kept across a change to the hive.
const RegistryValue* RegistryHive::Value(const QString& key, const QString& name) const
{
    const Key* k = Find(key);
    if (!k)
        return nullptr;
    for (const auto& [n, value] : k->values)
        if (sameName(n, name))
            return &value;
    return nullptr;
}

std::optional<QStringList> RegistryHive::ValueNames(const QString& key) const
{
    const Key* k = Find(key);
    if (!k)
        return std::nullopt;
    QStringList names;
    for (const auto& value : k->values)
        names << value.first;
    return names;
}

bool RegistryHive::CreateKey(const QString& key)
{
    const QString normal = normalKey(key);
    if (Find(normal))
        return false;
    // The recursion ends at the root, which Find always meets. For "A\B" in a new hive it adds "A"
    // first, then "A\B".
    CreateKey(parentOf(normal));
    m_keys.emplace(normal.toCaseFolded(), Key{normal, {}});
    return true;
}

bool RegistryHive::SetValue(const QString& key, const QString& name, const RegistryValue& value)
{
    Key* k = Find(key);
    if (!k)
        return false;
    for (auto& [n, v] : k->values) {
        // The stored name keeps its spelling and place; only type and data are replaced. A name
        // repeated in a file thus ends with the last data.
        if (sameName(n, name)) {
            v = value;
            return true;
        }
    }
    k->values.append({name, value});
    return true;
}

bool RegistryHive::RemoveValue(const QString& key, const QString& name)
{
    Key* k = Find(key);
    if (!k)
        return false;
    for (qsizetype i = 0; i < k->values.size(); ++i) {
        if (sameName(k->values[i].first, name)) {
            k->values.removeAt(i);
            return true;
        }
    }
    return false;
}

bool RegistryHive::RemoveKey(const QString& key)
{
    const QString folded = Fold(key);
    // Nullopt means a missing key, a filled list means children that would be left without their
    // parent; both are refused.
    const std::optional<QStringList> subs = SubKeys(folded);
    if (folded.isEmpty() || !subs || !subs->isEmpty())
        return false;
    m_keys.erase(folded);
    return true;
}

} // namespace plat
