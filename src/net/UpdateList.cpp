/*
 * Turns the text reply of the update address into settings and a table of files to install.
 * ReadUpdateList first asks IsList whether the reply looks like a list at all, then walks the
 * lines again: two items go to ApplySetting, three or more form a file entry that must pass the
 * name and address rules before isNewVersion decides whether the table gets it. Both passes cut a
 * line with ListLine and SplitEscaped, so they judge the same items.
 */
#include "net/UpdateList.h"

#include "base/ConfigFile.h"
#include "base/CoreDefaults.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "net/ServiceAddress.h"
#include "net/ServiceValues.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace {

void ApplySetting(const QString& key, const QString& value, C_RJConfigFile& store)
{
    // A key the store lacks is dropped without a log line, so a reply can change settings but not
    // add any.
    if (!store.Contains(key))
        return;
    if (!IsServiceSettableKey(key) || !IsReadableServiceValue(key, value)) {
        LogText(1, "-Error-C_RJUpgrade::CheckUpdate() > refused service setting " + key);
        return;
    }
    const QString shown = MaskSecret(key, value);
    LogText(2, key + " = " + shown);
    store.Set(key, value);
    LogText(2, "C_RJUpgrade::CheckUpdate() > upgrade config " + key + "=" + shown);
}

constexpr int kExcerptChars = 60;

// A line without its line ends, or nothing for an HTML line.
std::optional<QStringView> ListLine(QStringView raw)
{
    if (raw.startsWith(QLatin1Char('<')))
        return std::nullopt;
    // Splitting at '\n' leaves the '\r' of a CRLF line, which would otherwise end up in a
    // setting's value or make IsUpdateAddress refuse the address.
    while (raw.endsWith(QLatin1Char('\r')) || raw.endsWith(QLatin1Char('\n')))
        raw.chop(1);
    return raw;
}

// "key=value" with a settings key, or "name=CRC=address" with an address.
bool HasListForm(const QStringList& items)
{
    static const QRegularExpression key(QStringLiteral("^[A-Za-z0-9_]+$"));
    static const QRegularExpression address(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    // Any scheme counts here: an entry with a plain http address still makes the reply a list, and
    // ReadUpdateList then refuses that one entry by name.
    return (items.size() == 2 && key.match(items[0]).hasMatch())
           || (items.size() >= 3 && address.match(items[2]).hasMatch());
}

// True unless the reply has content and not one line of a list.
bool IsList(const QString& reply)
{
    bool content = false;
    for (const QStringView raw : QStringView(reply).split(QLatin1Char('\n'))) {
        content = content || !raw.trimmed().isEmpty();
        const std::optional<QStringView> line = ListLine(raw);
        if (line && HasListForm(SplitEscaped(*line, QLatin1Char('='))))
            return true;
    }
    // An empty or blank reply passes as a list without entries, so it is not logged as unreadable.
    return !content;
}

// The reply's first characters, each outside printable ASCII as "\xNN".
QString Excerpt(const QString& reply)
{
    QString text;
    for (QChar c : QStringView(reply).left(kExcerptChars)) {
        const ushort u = c.unicode();
        // Two digits are the minimum, not the maximum: a line feed becomes \x0a, U+20AC becomes
        // \x20ac.
        text += u >= 0x20 && u < 0x7f ? QString(c) : QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return reply.size() > kExcerptChars ? text + QStringLiteral("...") : text;
}

} // namespace

void C_RJUpdateTable::Put(const QString& name, const QString& crc, const QString& url)
{
    for (S_RJUpdateFile& file : m_files) {
        if (file.name == name) {
            file.crc = crc;
            file.url = url;
            return;
        }
    }
    m_files.push_back({name, crc, url});
}

bool IsUpdateAddress(const QString& address, const QString& updateUrl)
{
    // Characters that parsers read differently ('\', '@' of a user part,
    // blanks, controls) are refused before the address is parsed at all.
    const bool plain = std::all_of(address.begin(), address.end(), [](QChar c) {
        return c.unicode() > 0x20 && c.unicode() < 0x7f && c != QLatin1Char('\\') && c != QLatin1Char('@');
    });
    if (!plain || !IsHttpsAddress(address))
        return false;
    const QUrl url(address, QUrl::StrictMode);
    const QUrl base(updateUrl, QUrl::StrictMode);
    // port(443) fills in a missing port, so an address without one matches an update address that
    // names 443, while one with 8443 does not.
    return url.isValid() && base.isValid() && url.userInfo().isEmpty() && !url.host().isEmpty()
        && url.host() == base.host() && url.port(443) == base.port(443);
}

S_RJUpdateListOutcome ReadUpdateList(const QString& reply, C_RJConfigFile& store,
                                     const S_RJUpdateListContext& context)
{
    S_RJUpdateListOutcome outcome;
    if (!IsList(reply)) {
        LogText(1, "-Error-C_RJUpgrade::CheckUpdate() > unreadable update list : " + Excerpt(reply));
        return outcome;
    }
    for (const QStringView raw : QStringView(reply).split(QLatin1Char('\n'))) {
        const std::optional<QStringView> line = ListLine(raw);
        if (!line)
            continue;   // an HTML page
        const QStringList items = SplitEscaped(*line, QLatin1Char('='));
        if (items.size() == 2) {
            // Takes effect at once and in list order, so a later line for the same key wins;
            // refused file entries do not undo it.
            ApplySetting(items[0], items[1], store);
            continue;
        }
        if (items.size() < 3)
            continue;
        const QString& name = items[0];
        const QString& crc = items[1];
        const QString& url = items[2];
        LogText(2, "C_RJUpgrade::CheckUpdate() > check file version FILE=" + name + " CRC=" + crc);
        if (!IsUpdateFileName(name) || !IsUpdateAddress(url, context.updateUrl)) {
            LogText(1, "-Error-C_RJUpgrade::CheckUpdate() > refused update entry " + name);
            outcome.refused = true;
            continue;
        }
        // An entry that passed the rules is listed whether or not it is installed already; the
        // table gets it only if isNewVersion says so.
        outcome.listed << name + QLatin1Char('\t') + crc;
        if (context.isNewVersion(name, crc)) {
            context.table.Put(name, crc, url);
            outcome.found = true;
            LogText(2, "C_RJUpgrade::CheckUpdate() > version to update FILE=" + name + " CRC=" + crc + " URL=" + url);
        }
    }
    return outcome;
}
