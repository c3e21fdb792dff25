/*
 * Renders the icon of a file, or of a bare extension, into a 16 x 16 pixmap and keeps it in a
 * table addressed by index. Both index lookups ask the key map first; on a miss they render, wrap
 * the pixmap in a new QIcon and append it. The table grows only at its end, so an index handed out
 * stays valid as long as the cache lives.
 */
#include "gui/kit/IconCache.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPainter>
#include <QPalette>

namespace {

constexpr int kIconSide = 16;

// The window colour is read at this moment and painted in, so a cached icon keeps it after a later
// palette change.
QPixmap OnWindowColour(const QIcon& icon)
{
    QPixmap pixmap(kIconSide, kIconSide);
    pixmap.fill(QApplication::palette().color(QPalette::Window));
    QPainter painter(&pixmap);
    icon.paint(&painter, pixmap.rect());
    return pixmap;
}

} // namespace

QPixmap GetFileIconPixmap(const QString& path)
{
    return OnWindowColour(QFileIconProvider().icon(QFileInfo(path)));
}

QPixmap GetTypeIconPixmap(const QString& extension)
{
    const QIcon file = QFileIconProvider().icon(QFileIconProvider::File);
    // No file name holds a NUL, and the MIME lookup reads out of bounds on
    // names with two in a row: damaged filter files and listings get the plain icon.
    if (extension.contains(QChar(0)))
        return OnWindowColour(file);
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
    // The fallbacks nest: the type's own theme icon, else its generic one, else the plain file
    // icon.
    const QIcon generic = QIcon::fromTheme(type.genericIconName(), file);
    return OnWindowColour(QIcon::fromTheme(type.iconName(), generic));
}

int C_RJIconCache::AddIcon(QIcon* icon)
{
    m_icons.emplace_back(icon);
    return int(m_icons.size()) - 1;
}

int C_RJIconCache::Add(QIcon* icon, const QString& key)
{
    const int index = AddIcon(icon);
    // Inserting a known key replaces its index, while the older icon stays in the table for those
    // who hold its index.
    m_keys.insert(key, index);
    return index;
}

int C_RJIconCache::Find(const QString& key) const
{
    return m_keys.value(key, -1);
}

int C_RJIconCache::FileIconIndex(const QString& path)
{
    QString key = QFileInfo(path).suffix();
    if (key.compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0 ||
        key.compare(QLatin1String("lnk"), Qt::CaseInsensitive) == 0)
        key = path;
    const int known = Find(key);
    return known >= 0 ? known : Add(new QIcon(GetFileIconPixmap(path)), key);
}

int C_RJIconCache::NameIconIndex(const QString& extension)
{
    const int known = Find(extension);
    return known >= 0 ? known : Add(new QIcon(GetTypeIconPixmap(extension)), extension);
}

const QIcon* C_RJIconCache::Icon(int index) const
{
    return index >= 0 && index < Count() ? m_icons[size_t(index)].get() : nullptr;
}
