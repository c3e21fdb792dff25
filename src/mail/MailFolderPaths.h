#pragma once

#include <QHash>
#include <QString>

class StringFile;

// The folders of a mail client's folder list (lines "id|name|parent", a '|'
// of a name doubled, line ends ignored) by the paths the backup tree gives their rows: the
// parent's path, the name and '/'. A name holding '/' would read as two names
// in such a path: the folder and every folder below it cannot be named by a
// selection line.
class C_RJMailFolderPaths {
public:
    explicit C_RJMailFolderPaths(StringFile& list);

    // Whether a path can name a folder of that name.
    static bool IsNameable(const QString& name) { return !name.contains(QLatin1Char('/')); }
    // The name as a path holds it: each '/' doubled, as the lists escape their
    // separator, so that the tree shows it as one row.
    static QString PathName(QString name) { return name.replace(QLatin1Char('/'), QStringLiteral("//")); }

    // Whether a folder that no path can name reads, its names joined by '/',
    // as `path` (its last '/' optional): a selection line that names a folder
    // which is there but cannot be looked up.
    bool HasUnnameable(QString path) const;

private:
    QHash<qint64, QString> m_plain; // id -> names joined by '/', ending '/'
    QHash<qint64, bool> m_nameable; // id -> it and every folder above it nameable
};
