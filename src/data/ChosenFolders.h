#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class C_RJDataFileInfo;

// The folders and files the user chose to back up, as the selection file
// names them. The backup reached them through the links of their paths and
// met no link below a chosen folder, so a restore to a file's own place
// follows the links above that folder only: a link found below it was put
// there since, by whoever can write there.
class C_RJChosenFolders {
public:
    // Nothing chosen.
    C_RJChosenFolders() = default;
    // The included files and folders of the selection file; none when it
    // cannot be read.
    explicit C_RJChosenFolders(const QString& selectionFile);

    // The folder (ending with '/') from which a restore to the file's own
    // place follows no link: the one above the outermost chosen folder that
    // holds the file, or the file's folder when the file itself was chosen.
    // When none was (the selection changed, or was not made again on this
    // computer), the special folder of the file's category, else the user's
    // home folder when it holds the file, else "/".
    QString BaseOf(const C_RJDataFileInfo& file) const;

private:
    QStringList m_folders; // cleaned, each ending with '/'
    QSet<QString> m_files; // cleaned
};
