#pragma once

#include <QString>

// Outlook is reached only through the Outlook library. Its seven operations,
// behind one interface so that the scanner and the items do not depend on how
// the library is loaded; tests install a provider of their own.
// List files: UTF-8, CR LF line ends; folders "n|name|parent", messages
// "index|sent|subject|sender|0/1|size".
class I_RJOutlookAccess {
public:
    // What a look at the contacts found.
    enum class E_Contacts { Unchanged, Changed, Unreachable };

    virtual ~I_RJOutlookAccess() = default;
    virtual bool GetFolderList(const QString& listFile) = 0;
    virtual bool GetMessageList(const QString& folder, const QString& listFile) = 0;
    // `index`: 1-based position in the folder's message list.
    virtual bool SaveMessage(const QString& folder, qint64 index, const QString& destination) = 0;
    virtual bool RestoreMessage(const QString& file, const QString& folder) = 0;
    // The number of contacts saved into the package: 0 for an empty folder,
    // which writes none; -1 when they could not be saved.
    virtual int SaveContacts(const QString& package) = 0;
    // Creates the package's contacts that Outlook does not hold; false when
    // one of them, or the whole package, could not be restored.
    virtual bool RestoreContacts(const QString& package) = 0;
    // Changed when the contacts differ from the index the library keeps (or
    // it has none); Unreachable when Outlook or its contacts cannot be read.
    virtual E_Contacts CompareContacts() = 0;
};

// The provider in force: the installed one, else the program's C_RJOutlook.
I_RJOutlookAccess& OutlookAccess();
// Not owned; null goes back to the program's own.
void SetOutlookAccess(I_RJOutlookAccess* provider);
