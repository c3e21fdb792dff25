#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A mail client's folders as the backup tree shows them and the selection
// names them: each folder's path below its client row (the parents' paths,
// the name with '/' doubled, then '/'). The tree builds its rows from them;
// the scanners find with them the folders a ticked row stands for.
class C_RJMailClientFolders {
public:
    struct Folder {
        qint64 id = 0;
        QString path;            // empty: the list gives the line no folder
        bool breaksLine = false; // its name holds a line break: no row, no path
        bool selectable = true;  // a selection line can name it
    };

    // The client's folder list lines ("id|name|parent[|...]"); `clientCode` is
    // the selection's code, "5" to "9". Empty when the client gives no list.
    static QStringList ListLines(const QString& clientCode);
    // One folder per line, in the list's order.
    static QList<Folder> Folders(const QString& clientCode, const QStringList& lines);
    // The client's folders now.
    static QList<Folder> Folders(const QString& clientCode) { return Folders(clientCode, ListLines(clientCode)); }
};
