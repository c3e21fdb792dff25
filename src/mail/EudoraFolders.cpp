/*
 * Walks the tree of Eudora folder maps for two purposes: to write it out as a numbered list, and
 * to turn a path of display names into the file behind it. Listing goes from GetFolderList, which
 * may keep a recent list, through ListFolders to the recursive ListLevel. Lookup goes through
 * MailboxIn, which follows the maps part by part and, when asked, has CreateEntry make what is
 * missing. Both rely on the maps for the link between a display name and a file name.
 */
#include "mail/Eudora.h"
#include "mail/EudoraMap.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/StringFile.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// When the folder list was last written; the backup tree asks again on every
// expansion.
QDateTime g_lastListing;

void LogError(const QString& text)
{
    LogText(1, QStringLiteral("-Error-") + text);
}

QString Field(QString text)
{
    return text.replace(QLatin1Char('|'), QLatin1String("||"));
}

// The name with the characters Eudora refuses in file names made blanks.
QString Cleaned(QString name)
{
    for (const char c : {':', '*', '?', '"', '<', '>', '|'})
        name.replace(QLatin1Char(c), QLatin1Char(' '));
    return name;
}

// name + suffix, or name + 1, 2 ... + suffix while that is taken.
QString FreeName(const QString& folder, const QString& name, const QString& suffix)
{
    QString candidate = name + suffix;
    for (int n = 1; QFileInfo::exists(folder + candidate); ++n)
        candidate = name + QString::number(n) + suffix;
    return candidate;
}

}  // namespace

// `last` is one counter shared by the whole recursion, so numbers never repeat within a list,
// while `parent` is a copy fixed for the level. With a folder holding one mailbox and another
// mailbox beside it, the folder gets 1, its mailbox 2 with parent 1, and the outer mailbox 3 with
// the folder's own parent.
void C_RJEudora::ListLevel(const QString& folder, int parent, int& last, StringFile& list)
{
    const QList<S_RJEudoraMapEntry> entries = C_RJEudoraMap::Read(folder);
    const auto add = [&](const S_RJEudoraMapEntry& entry, const QString& path) {
        list.Add(QString::number(++last) + QLatin1Char('|') + Field(entry.display) + QLatin1Char('|') +
                 QString::number(parent) + QLatin1Char('|') + Field(path));
    };
    for (const S_RJEudoraMapEntry& entry : entries) {
        const QString path = folder + entry.file;
        const QFileInfo info(path);
        // a link to a folder is not followed: it could lead back up the tree
        if (entry.folder && info.isDir() && !info.isSymLink()) {
            add(entry, path);
            // `last` is still the number just given to this folder, so it serves as the parent of
            // the content.
            ListLevel(path + QLatin1Char('/'), last, last, list);
        }
    }
    for (const S_RJEudoraMapEntry& entry : entries)
        if (entry.mailbox && QFileInfo(folder + entry.file).isFile())
            add(entry, folder + entry.file);
}

void C_RJEudora::ListSubFolders(const QString& folderPath, int& counter, StringFile& list)
{
    if (folderPath.isEmpty())
        return;
    QString folder = folderPath;
    EnsureTrailingSlash(folder);
    ListLevel(folder, counter, counter, list);
}

bool C_RJEudora::GetFolderList(const QString& listName)
{
    if (FileExists(listName) && FileExists(listName + QStringLiteral(".idx")) && g_lastListing.isValid() &&
        g_lastListing.msecsTo(plat::Now()) < 60 * 1000)
        return true;
    if (!ListFolders(listName))
        return false;
    // Set after a success only, so a failed listing is tried again at the next call.
    g_lastListing = plat::Now();
    return true;
}

bool C_RJEudora::ListFolders(const QString& listName)
{
    const QString base = GetBaseDir();
    if (base.isEmpty() || !FileExists(C_RJEudoraMap::PathIn(base))) {
        LogError(QStringLiteral("Impossible d'etablir la liste des dossiers Eudora"));
        return false;
    }
    StringFile list(listName, true, false);
    int last = 0;
    ListLevel(base, -2, last, list);
    return true;
}

// Makes one missing part inside `current` and moves `current` on to it. The map records the
// untouched `part` as display name beside the cleaned file name, so "A:B" is stored in "A B.mbx"
// and a later lookup of "A:B" still finds it.
bool C_RJEudora::CreateEntry(QString& current, const QString& part, bool mailbox)
{
    const QString name = FreeName(current, Cleaned(part), mailbox ? QStringLiteral(".mbx") : QStringLiteral(".fol"));
    if (mailbox) {
        QFile file(current + name);
        if (!C_RJEudoraMap::Append(current, part, name, "M,N") || !file.open(QIODevice::NewOnly))
            return false;
        current += name;
    } else {
        if (!MkPath(current + name) || !C_RJEudoraMap::Append(current, part, name, "F,U"))
            return false;
        current += name + QLatin1Char('/');
    }
    return true;
}

QString C_RJEudora::EudoraFolderToMBOXFile(const QString& folderPath, bool create, bool* whole)
{
    const QString base = GetBaseDir();
    if (base.isEmpty() || !FileExists(C_RJEudoraMap::PathIn(base))) {
        LogError(QStringLiteral("C_RJEudora::EudoraFolderToMBOXFile -> Unable to find Eudora base folder"));
        return QString();
    }
    return MailboxIn(base, folderPath, create, whole);
}

QString C_RJEudora::MailboxIn(const QString& base, const QString& folderPath, bool create, bool* whole)
{
    QStringList parts = SplitEscaped(QString(folderPath).replace(QLatin1Char('\\'), QLatin1Char('/')), QLatin1Char('/'));
    parts.removeAll(QString());   // a leading '/' of a place, "//"
    QString current = base;
    int found = 0;
    // `found` counts the parts matched so far, and `current` ends with '/' as long as the walk
    // stands in a folder, which is what reading the next map needs.
    for (; found < parts.size(); ++found) {
        const QList<S_RJEudoraMapEntry> entries = C_RJEudoraMap::Read(current);
        const auto match = std::find_if(entries.begin(), entries.end(),
                                        [&](const S_RJEudoraMapEntry& e) { return e.display == parts[found]; });
        if (match == entries.end())
            break;
        current += match->file;
        if (!match->file.endsWith(QLatin1String(".fol"))) {
            found = parts.size();   // a mailbox ends the walk, whatever follows
            break;
        }
        current += QLatin1Char('/');
    }
    // Set before anything is made, so it describes the maps as they were found, even when the
    // missing parts are created below.
    if (whole)
        *whole = found == parts.size();
    // With "Projets/Devis" and no Devis in the map, `found` is 1 of 2 and `current` is the Projets
    // folder, which is returned when nothing may be created.
    if (found == parts.size() || !create)
        return QFileInfo::exists(current) ? current : QString();
    // Names that would climb out of the folder are never made, nor a name
    // holding '/': it named an entry of a map that is no longer there, and
    // no file name can carry it.
    const bool makeable = std::all_of(parts.begin() + found, parts.end(), [](const QString& part) {
        return part != QLatin1String(".") && part != QLatin1String("..") && !part.contains(QLatin1Char('/'));
    });
    // All missing parts are checked before the first is made, so a bad name further on leaves no
    // half-built path.
    if (!makeable) {
        LogError(QStringLiteral("Unable to create Eudora folder: ") + folderPath);
        return QString();
    }
    // Only the last part becomes a mailbox: for two missing parts, 0 + 1 differs from 2 and makes
    // a folder, then 1 + 1 equals 2 and makes the mailbox.
    for (; found < parts.size(); ++found) {
        if (!CreateEntry(current, parts[found], found + 1 == parts.size())) {
            LogError(QStringLiteral("Unable to create Eudora folder: ") + folderPath);
            return QString();
        }
    }
    return current;
}
