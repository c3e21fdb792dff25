#pragma once

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <memory>
#include <vector>

// The 16 x 16 icon of an existing file or folder, on a square of the
// palette's window colour.
QPixmap GetFileIconPixmap(const QString& path);
// The 16 x 16 icon of a file type, from its extension alone (no disk access).
QPixmap GetTypeIconPixmap(const QString& extension);

// An icon table as the trees read it: entry i is icon i (null allowed).
using C_RJIconList = std::vector<std::unique_ptr<QIcon>>;

// The icons of the trees, each fetched once and then reused by its index.
// Ordinary files share the icon of their extension as written; programs and
// links carry their own, so their key is the whole path.
class C_RJIconCache {
public:
    // Takes the icon; its index is its position.
    int AddIcon(QIcon* icon);
    // Takes the icon and maps the key to it (a known key moves to it).
    int Add(QIcon* icon, const QString& key);
    // The key's index, -1 when unknown.
    int Find(const QString& key) const;

    int FileIconIndex(const QString& path);
    int NameIconIndex(const QString& extension);

    const QIcon* Icon(int index) const;
    int Count() const { return int(m_icons.size()); }
    // The live table: it grows as file types are met.
    const C_RJIconList& Icons() const { return m_icons; }

private:
    QHash<QString, int> m_keys;
    C_RJIconList m_icons;
};
