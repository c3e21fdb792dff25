#pragma once

#include "platform/FileIdentity.h"

#include <QDateTime>
#include <QString>

class StringFile;

// Access to Thunderbird's profile, folders and mailboxes. No data: create one
// for each use.
class C_RJThunderbird {
public:
    // prefs.js of the profile that profiles.ini names first ("[Profile0]");
    // "" without profiles.ini or prefs.js.
    QString GetPrefsFile();
    // abook.mab of that profile, whether it exists or not; "" without profiles.ini.
    QString GetAddressBookFile();

    // Builds the folder list at `listPath` (a kept string list): one line per
    // local or POP3 account "id|name|0|directory/", each followed by its
    // folders "id|name|parent id|mailbox path", ids from 1 in write order,
    // every '|' inside a field doubled. A list built by this process less than
    // 60 seconds ago is reused. The walk gives every mailbox its ".sbd"
    // folder. False without a profile or when prefs.js cannot be read.
    bool GetFolderList(const QString& listPath);
    // The same; `reused` tells whether the list was kept as it was.
    bool GetFolderList(const QString& listPath, bool& reused);

    // The mailbox file of a folder path ("Local Folders/Inbox/"), resolved
    // through "tfl" in the temporary folder (without `create`, built again
    // when a list kept from an earlier build does not lead to it). The
    // caller's text is normalised
    // ('\' as '/', a final '/'). With create, the missing folders of the path
    // are made below the account it names (the local folders when it names
    // none). "" when there is no such mailbox or it cannot be made.
    QString GetMboxFile(QString& folderPath, bool create);

    // Copies the message of `size` bytes at `offset` of a mailbox to
    // `destination`, after checking that the mailbox is still the file `seen`
    // by the scan and that the message still starts at a separator line and
    // ends at the next one or at the end of the file (the mailbox may have
    // been compacted or rewritten since the scan, or its last message may
    // still be growing), and, when `mark` is given, that the bytes copied are
    // the message of that mark (C_RJMessageSum). False, with nothing left at
    // `destination`, when the mailbox is missing, replaced, changed or
    // unreadable, or the destination cannot be written; `changed`, when
    // given, tells whether the message was no longer the one scanned.
    bool SaveMessage(const QString& mailbox, const plat::FileIdentity& seen, const QString& destination,
                     qint64 offset, qint64 size, const QString& mark = QString(), bool* changed = nullptr);
    // Appends a saved message to the mailbox of a folder path (a leading '/'
    // removed, in the caller's text too), made when missing. The mailbox is
    // first made to end with an empty line, so that a folder emptied and
    // restored holds its old bytes again. A message without its separator
    // gets one with empty status lines, and its lines beginning "From " get
    // '>'. A failed write leaves the mailbox as it was.
    bool AppendMessage(QString& folderPath, const QString& messageFile);
    // Copies abook.mab, still the file `seen` by the scan, to `destination`
    // (never over an existing file).
    bool SaveAddressBook(const QString& destination, const plat::FileIdentity& seen);
    // Puts a saved address book in the place of abook.mab: copied beside it,
    // then renamed over it (2 s after, when one exists); a failed copy leaves
    // the old one.
    bool RestoreAddressBook(const QString& savedFile);

    // An Internet mail date such as "Tue, 3 Jun 2008 14:05:09 +0200", read
    // field by field: the text after the first ',', then day, month (three
    // letters, any case; January otherwise), year (two digits: below 80 is
    // 20xx, else 19xx) and "hh:mm:ss" (midnight when shorter). The time zone
    // is ignored and nothing is converted: the result holds the fields as
    // written, with Qt::UTC as its spec so that no local-time rule moves them.
    // An impossible date or time gives 1970-01-01 00:00:00.
    static QDateTime ParseDate(const QString& text);

private:
    // The profile folder (ending with '/'); "" without profiles.ini.
    QString ProfileFolder();
    bool BuildFolderList(const QString& listPath);
    // Adds the folders below `directory` (of the line with id `counter`).
    void ListFolderTree(const QString& directory, qint64& counter, StringFile& list);
    QString CreateFolders(const QString& folderPath);
};
