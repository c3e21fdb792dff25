#pragma once

#include "platform/FileIdentity.h"

#include <QString>
#include <QStringList>

class StringFile;

namespace plat {
class OEStoreNamespace;
}

// Access to the mail store and address book of Outlook Express and Windows
// Mail. No data: create one for each use. Every store call creates, uses and
// releases its own namespace object, so calls on several threads never share
// one. Messages go in and out of the store through the mail agent
// (RJMailAgent in the program folder).
class C_RJOutlookExpress {
public:
    // Writes the folder list at `listPath` (a kept string list): "0|Dossiers
    // locaux|-2", then "id|name|parent id" depth first in store order, names
    // read as Latin-1 with each '|' doubled.
    bool GetFolderList(const QString& listPath);
    // Adds the subtree of `parent` to `list` (when given).
    void ListSubFolders(plat::OEStoreNamespace& store, qint32 parent, StringFile* list);

    // The folder of a path such as "Inbox/Sub" ('\' as '/', empty segments
    // skipped): the first segment matched exactly below the root, the others
    // by their exact name or, when none has it, without regard to case. -1
    // when there is none; `listed`, when given, tells whether the store's
    // folders could be listed at all.
    qint32 GetFolderId(const QString& path, bool* listed = nullptr);
    // The same lookup over a folder list.
    static qint32 FindFolderId(StringFile& list, const QStringList& segments);
    // The first folder of the list below `parent` named exactly `name`, else
    // the first named so in another case; -1.
    static qint32 FindSubFolderId(StringFile& list, qint32 parent, const QString& name);
    // The path's segments as the lookups take them.
    static QStringList PathSegments(const QString& path);

    // The folder of a path, made with its missing folders when needed; -1
    // (logged) when it cannot be made.
    qint32 CreateFolder(const QString& path);

    // One message through the mail agent into `destination`; folder -3 with
    // message 0 is the address book, the file `seen` by the scan.
    bool SaveMessage(qint32 folderId, qint64 messageId, const QString& destination,
                     const plat::FileIdentity& seen);
    // Stores a message file in the folder through the mail agent.
    bool RestoreMessage(const QString& file, qint32 folderId);

    // Copies the address book's file, still the file `seen` by the scan.
    bool SaveAddressBook(const QString& destination, const plat::FileIdentity& seen);
    // Copies the source beside the address book, then renames it over it: a
    // failed copy leaves the old book.
    bool RestoreAddressBook(const QString& source);
    // The address book's file from the registry store; "" when not set.
    QString GetWabFile();
    // Keeps Windows Mail from compacting the store while we read it.
    void DisableCompaction();

    // Runs the mail agent with the arguments and waits: its exit code, -2
    // when it cannot start, -1 when it crashed.
    static int RunAgent(const QStringList& arguments);

private:
    qint32 CreateFolders(const QStringList& segments);
    bool CreateOneFolder(qint32 parent, const QString& name, qint32& newId);
};
