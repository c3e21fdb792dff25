#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace plat {

// One instance per user: flock on instance-<name>.lock in the program's
// per-user data folder, <data home><name>/, held for the life of the object.
// Every start of the user finds that file whatever XDG_RUNTIME_DIR says. The
// folder is made 0700 and must be a real folder (not a link) of this user,
// and the file a regular file of this user with no other name, so that
// another user can neither take the lock first, put the folder or the file
// in place, nor leave a note that a later start trusts. The kernel drops the
// lock when the process ends, however it ends, so no stale lock exists.
class InstanceLock {
public:
    enum class State {
        Acquired,      // this object holds the lock
        HeldElsewhere, // another process holds it
        Unavailable,   // the folder or the file is not this user's own, or the file cannot be opened or locked
    };

    explicit InstanceLock(const QString& name);
    // The lock of one program folder, whichever user starts it:
    // "instance.lock" in the folder when this user may write there, else
    // "program-<device>-<inode>.lock" beside the user's own lock of the name.
    // The file in the folder may be another user's: it is then locked
    // through a read-only descriptor, and neither its note is trusted nor one
    // left.
    static std::unique_ptr<InstanceLock> ForFolder(const QString& name, const QString& folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State GetState() const { return m_state; }
    bool Held() const { return m_state == State::Acquired; }

    // The lock file of the name.
    static QString FilePath(const QString& name);
    // The file ForFolder locks; "" when the folder cannot be examined.
    static QString FolderLockPath(const QString& name, const QString& folder);

    // The holder leaves a line in the file for the starts it turns away (where
    // its window listens: they may have another runtime folder). False when
    // this object does not hold the lock or the line cannot be written.
    bool LeaveNote(const QString& note);
    // The holder's line, read when the lock was found held; "" otherwise.
    QString HolderNote() const { return m_holderNote; }

protected:
    // Locks fileName in the open folder `folderFd` (Unavailable when it is
    // -1); othersFileAllowed lets the file be another user's, locked unread.
    InstanceLock(int folderFd, const QByteArray& fileName, bool othersFileAllowed = false);

private:
    void Take(int folderFd, const QByteArray& fileName, bool othersFileAllowed);

    int m_fd = -1;
    bool m_ownFile = false;
    State m_state = State::Unavailable;
    QString m_holderNote;
};

// The lock the previous version held: instance-<name>.lock in the private
// runtime folder (RuntimeFolder), taken and checked as the one above. A start
// holds it too, so that a copy of that version still running is seen, and one
// started later sees this one. Unavailable without a private runtime folder,
// where that version could not run either.
class PreviousInstanceLock : public InstanceLock {
public:
    explicit PreviousInstanceLock(const QString& name);
};

} // namespace plat
