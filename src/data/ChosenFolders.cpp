/*
 * Reads the selection file once into cleaned paths, then answers from them how far up a file's
 * path links may still be followed. BaseOf tries the chosen folders first, then the exact path,
 * then the special folder, and last the home folder or "/".
 */
#include "data/ChosenFolders.h"

#include "base/PathAliases.h"
#include "base/Utils.h"
#include "data/DataFile.h"
#include "data/RJFile.h"

#include <QDir>

namespace {

QString WithSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

C_RJChosenFolders::C_RJChosenFolders(const QString& selectionFile)
{
    C_RJFile file(selectionFile);
    if (!file.open(QIODevice::ReadOnly) || file.ReadHeader() != 1)
        return;
    QString line;
    while (file.ReadTextLine(line)) {
        // Exclusions and mail lines choose no file.
        if (!line.startsWith(QLatin1Char('0')))
            continue;
        const QString path = DecodePathAlias(line);
        if (!path.startsWith(QLatin1Char('/')))
            continue;
        // Whether it was a file or a folder when the backup ran is not known
        // here: it counts as either.
        const QString clean = QDir::cleanPath(path);
        m_files.insert(clean);
        m_folders << WithSlash(clean);
    }
}

QString C_RJChosenFolders::BaseOf(const C_RJDataFileInfo& file) const
{
    const QString& path = file.path;
    QString base;
    for (const QString& folder : m_folders) {
        // The shortest parent wins: with "/a/" and "/a/b/" chosen, "/a/b/f" gets "/", not "/a/".
        // The root is its own parent, as chopping its slash would leave an empty text.
        const QString above = folder == QLatin1String("/") ? folder : GetDirPart(folder.chopped(1));
        if (path.startsWith(folder) && path.size() > folder.size()
            && (base.isEmpty() || above.size() < base.size()))
            base = above;
    }
    if (base.isEmpty() && m_files.contains(path))
        base = GetDirPart(path);
    if (!base.isEmpty())
        return base;
    // Cutting the stored tail leaves the special folder: "/h/Docs/x/f" stored as "x/f" gives
    // "/h/Docs/".
    if (file.category != QLatin1String("0") && path.endsWith(file.storedPath))
        return WithSlash(path.chopped(file.storedPath.size()));
    const QString home = WithSlash(QDir::homePath());
    return home != QLatin1String("/") && path.startsWith(home) ? home : QStringLiteral("/");
}
