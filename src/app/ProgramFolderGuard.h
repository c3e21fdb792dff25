#pragma once

#include "platform/InstanceLock.h"

#include <QString>

#include <memory>

// Lets one copy of the program run per program folder, whoever starts it and
// from whichever home: its temporary folder, log and settings are that copy's
// alone. Taken after the user's own lock, which it does not replace.
class C_RJProgramFolderGuard {
public:
    enum class Outcome {
        Held,        // this process holds the folder's lock
        ShownOther,  // another copy holds it; its window was asked to show itself
        InUse,       // another copy holds it and its window cannot be reached
        Unavailable, // the lock could be neither taken nor verified
    };

    C_RJProgramFolderGuard(const QString& name, const QString& folder);

    Outcome Take();
    // The lock's file, for the message that tells why the program ends.
    QString LockFile() const;

private:
    QString m_name;
    QString m_folder;
    std::unique_ptr<plat::InstanceLock> m_lock;
};
