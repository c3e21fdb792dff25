#pragma once

#include "mail/OutlookAccess.h"

// Outlook through libRJOutlook.so of the program folder, each operation bound
// by its export's name. The library is loaded at the first call that needs it
// and kept for the rest of the process (a failed load is tried again at the
// next call); it serialises its own exports. Every failure is logged and
// answered false.
class C_RJOutlook : public I_RJOutlookAccess {
public:
    bool GetFolderList(const QString& listFile) override;
    // The folder goes as it is ('/' between its names).
    bool GetMessageList(const QString& folder, const QString& listFile) override;
    // A folder naming the address book saves the contacts instead.
    bool SaveMessage(const QString& folder, qint64 index, const QString& destination) override;
    // A folder naming the address book restores the contacts instead.
    bool RestoreMessage(const QString& file, const QString& folder) override;
    // A failed save is logged; an empty folder writes no package.
    int SaveContacts(const QString& package) override;
    // Creates the package's contacts that Outlook lacks; a failure is logged
    // with the number and names of the contacts not written.
    bool RestoreContacts(const QString& package) override;
    // The library keeps the index and decides itself when it is missing.
    E_Contacts CompareContacts() override;
};
