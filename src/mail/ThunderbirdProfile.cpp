/*
 * Extracts the profile path from the text of profiles.ini and the mail accounts from the text of
 * prefs.js, without opening a file itself. Both readers split their input with textLines.
 * ReadPrefsAccounts first collects account keys from the type lines, then looks up each key's name
 * and directory with findValue.
 */
#include "mail/ThunderbirdProfile.h"

#include <QByteArrayList>

namespace {

const QString kPrefStart = QStringLiteral("user_pref(\"");

// Lines without their line ends; prefs.js is written in UTF-8.
QStringList textLines(const QByteArray& text)
{
    QStringList lines;
    for (QByteArray line : text.split('\n')) {
        while (line.endsWith('\r'))
            line.chop(1);
        lines.append(QString::fromUtf8(line));
    }
    return lines;
}

// The key of a type line "user_pref(\"<key>.type\", \"<type>\");", or "".
QString typeLineKey(const QString& line, const QString& type)
{
    const QString end = QStringLiteral(".type\", \"") + type + QStringLiteral("\");");
    if (!line.startsWith(kPrefStart) || !line.endsWith(end) || line.size() < kPrefStart.size() + end.size())
        return QString();
    return line.mid(kPrefStart.size(), line.size() - kPrefStart.size() - end.size());
}

// The value of the first line of `key` + `suffix` that holds exactly four
// double quotes: the text between the third and the fourth.
bool findValue(const QStringList& lines, const QString& key, const QString& suffix, QString& value)
{
    // The closing quote and comma belong to the needle: without them a search for ".directory"
    // would also stop at a ".directory-rel" line.
    const QString needle = key + suffix + QStringLiteral("\",");
    for (const QString& line : lines) {
        // An unquoted value leaves only two quotes and a value with a quote inside gives more than
        // four; such lines are passed over, and `value` stays untouched if no other line fits.
        if (!line.startsWith(kPrefStart) || !line.contains(needle) || line.count(QLatin1Char('"')) != 4)
            continue;
        qsizetype third = -1;
        for (int i = 0; i < 3; ++i)
            third = line.indexOf(QLatin1Char('"'), third + 1);
        const qsizetype fourth = line.indexOf(QLatin1Char('"'), third + 1);
        value = line.mid(third + 1, fourth - third - 1);
        return true;
    }
    return false;
}

} // namespace

bool ReadProfileIni(const QByteArray& text, QString& path, bool& isRelative)
{
    bool inGroup = false;
    bool found = false;
    isRelative = false;
    for (const QString& raw : textLines(text)) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line.compare(QLatin1String("[Profile0]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        // Split at the first '=', so a path may contain more of them. If a key is repeated in the
        // group, the last one wins.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key.compare(QLatin1String("Path"), Qt::CaseInsensitive) == 0) {
            path = value;
            found = true;
        } else if (key.compare(QLatin1String("IsRelative"), Qt::CaseInsensitive) == 0) {
            // toInt gives 0 for text that is no number, so only a value of 1 makes the path
            // relative.
            isRelative = value.toInt() == 1;
        }
    }
    return found;
}

QList<S_RJThunderbirdAccount> ReadPrefsAccounts(const QByteArray& text, const QString& profile)
{
    const QString profileMark = QStringLiteral("[ProfD]");
    const QStringList lines = textLines(text);
    QList<S_RJThunderbirdAccount> accounts;
    // Keys are collected in a pass of their own because the name and directory lines may stand
    // before the type line. The accounts keep the order of their type lines, which CreateFolders
    // relies on when it picks the first or last match.
    for (const QString& line : lines) {
        for (const bool local : {false, true}) {
            const QString key = typeLineKey(line, local ? QStringLiteral("none") : QStringLiteral("pop3"));
            if (!key.isEmpty())
                accounts.append({key, local, {}, {}});
        }
    }
    for (S_RJThunderbirdAccount& account : accounts) {
        findValue(lines, account.key, QStringLiteral(".name"), account.name);
        // The absolute directory stays the old one until Thunderbird next
        // starts after its profile moved; the relative one follows the profile.
        QString relative;
        bool found = !profile.isEmpty()
                     && findValue(lines, account.key, QStringLiteral(".directory-rel"), relative)
                     && relative.startsWith(profileMark);
        // `profile` has to end with '/': "/p/" and "[ProfD]Mail/Local" give "/p/Mail/Local", and
        // the final slash is added below.
        if (found)
            account.directory = profile + relative.mid(profileMark.size());
        else
            found = findValue(lines, account.key, QStringLiteral(".directory"), account.directory);
        // Callers append file names directly, hence the slash. An account with no directory line
        // keeps an empty string, which BuildFolderList does not walk; a slash added there would
        // name the root folder.
        if (found)
            account.directory = account.directory.replace(QStringLiteral("\\\\"), QStringLiteral("/"))
                                + QLatin1Char('/');
    }
    return accounts;
}
