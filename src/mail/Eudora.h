#pragma once

#include "mail/SeenFiles.h"
#include "platform/FileIdentity.h"

#include <QString>
#include <QStringList>

class StringFile;

// Access to Eudora's data folder, attachment folder, messages and address
// book. No data: create one for each use.
class C_RJEudora {
public:
    // The data folder named by Eudora's command line in the registry, with
    // '/' separators and a final '/'; "" when the key is missing (logged) or
    // the folder does not exist.
    QString GetBaseDir();
    // The folder where Eudora keeps converted attachments, ending with '/';
    // "" when the key is missing (logged) or the folder does not exist.
    QString GetAttachDir();

    // The data folder's text within Eudora's command line ("program folder
    // settings", each part possibly in double quotes), with '/' separators
    // and a final '/'. The folder is not looked at.
    static QString BaseDirFromCommandLine(const QString& commandLine);

    // The folder tree as the backup tree shows it, one "n|display|parent|path"
    // line per folder or mailbox that exists, depth first (a level's folders,
    // each followed by its content, then its mailboxes); '|' doubled inside
    // fields. A list written less than 60 seconds ago is kept as it is.
    bool GetFolderList(const QString& listName);
    // The same list written afresh, leaving the time of the last listing
    // (the one the tree's lists are kept by) as it was.
    bool ListFolders(const QString& listName);
    // Lists the folder's entries below the entry numbered `counter`, which
    // ends as the last number given.
    void ListSubFolders(const QString& folderPath, int& counter, StringFile& list);
    // The mailbox file named by a path of display names ("Projets/Devis");
    // with `create`, missing folders and the mailbox are made. Without it, a
    // path that ends early gives the deepest folder found; "" on failure.
    // `whole`, when given, tells whether the maps name every part of the path.
    QString EudoraFolderToMBOXFile(const QString& folderPath, bool create, bool* whole = nullptr);
    // The same below a known data folder (ending with '/', holding a map).
    static QString MailboxIn(const QString& baseDir, const QString& folderPath, bool create,
                             bool* whole = nullptr);

    // Copies the message of `length` bytes at `start` of the mailbox, which
    // must still be the file `seen` by the scan. The mailbox may have been
    // rewritten since: the bytes must begin a message and end at the end of
    // the file or at the next separator and, when `mark` is given, be the
    // message of that mark (C_RJMessageSum); nothing is left at `destination`
    // otherwise.
    bool ExtractMessage(const QString& mailbox, const plat::FileIdentity& seen, const QString& destination,
                        qint64 start, qint64 length, const QString& mark = QString());
    // The file's base64 text as one line.
    bool Base64Encode(const QString& source, const QString& destination);
    // One message of the mailbox as a self-contained MIME file: its text,
    // then its embedded pictures and converted attachments attached again,
    // each only from the file `outside` holds for its path. The message is
    // taken as ExtractMessage takes it.
    bool SaveEudoraMessage(const QString& mailbox, const plat::FileIdentity& seen, const C_RJSeenFiles& outside,
                           const QString& destination, qint64 start, qint64 length,
                           const QString& mark = QString());

    // Restores a saved message into the mailbox of a folder path (made with
    // its folders when missing): the message is copied into the attachment
    // folder as "<subject>.eml" ("<subject>(1).eml" ... when taken) and a stub
    // linking that copy is appended to the mailbox, whose table of contents
    // is then removed for Eudora to rebuild. The message file is removed
    // once both are written; on any failure mailbox and copy stay as they were.
    bool RestoreEudoraMessage(const QString& folderPath, const QString& messageFile);

    // Adds the address book's files as they are now: the regular files of
    // "NickName" whose name holds a dot, then "NNdbase.toc" and "NNdbase.txt"
    // of the data folder; those missing are left out. False (logged) when
    // the folder or one of the files is there but cannot be looked at.
    static bool SeeAddressBook(const QString& baseDir, C_RJSeenFiles& files);
    // Whether the data folder holds a file of the address book, or one that
    // cannot be looked at.
    bool HasAddressBook();
    // The files seen packed into one tar archive under their bare names (of
    // two with one name, the first). False (logged, no archive left) when
    // there are none, or one of them cannot be read or is no longer the file
    // seen.
    bool SaveEudoraAddressBook(const QString& archive, const C_RJSeenFiles& files);
    // The archive's files put in place: the "NNdbase" pair over the data
    // folder's own when the archive holds both, every other file into the
    // "NickName" folder. They are unpacked beside the book first and put in
    // place together once all are written: a failure (logged) leaves the
    // book as it was and nothing of the archive behind.
    bool RestoreEudoraAddressBook(const QString& archive);

private:
    static void ListLevel(const QString& folder, int parent, int& last, StringFile& list);
    static bool CreateEntry(QString& current, const QString& part, bool mailbox);
};
