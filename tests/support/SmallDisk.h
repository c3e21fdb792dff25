#pragma once

#include <QString>

#include <gtest/gtest.h>

// A file system of its own, a few pages large, for one folder: a tmpfs
// mounted in a mount namespace that only this test's process sees, so that a
// disk fills up for real and nothing outlives the process. It takes
// CAP_SYS_ADMIN and a process that runs no thread yet.
class SmallDisk {
public:
    // Moves the process into a mount namespace of its own (once; later calls
    // answer as the first). Empty when done, otherwise why not: a test skips
    // with it. Call before anything starts a thread.
    static QString Isolate();

    // Mounts a tmpfs of `bytes` on `folder`, made when missing; what the
    // folder held is hidden until the disk goes. Isolate() first.
    SmallDisk(const QString& folder, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Empty when mounted, otherwise why not.
    QString Failure() const { return m_failure; }
    qint64 FreeBytes() const;
    // Fills the disk with a file of zeros until about `bytes` stay free.
    bool LeaveFree(qint64 bytes);
    // Removes that file.
    void Free();

private:
    QString m_folder;
    QString m_failure;
};

// A fixture `Base` whose process gets its own mounts before Base sets up (and
// starts its threads): a test of it skips, saying why, where that cannot be.
template <class Base>
class WithSmallDisks : public Base {
protected:
    void SetUp() override
    {
        const QString why = SmallDisk::Isolate();
        if (!why.isEmpty())
            GTEST_SKIP() << "no small disk of its own here: " << why.toStdString();
        m_setUp = true;
        Base::SetUp();
    }
    void TearDown() override
    {
        if (m_setUp)
            Base::TearDown();
    }

private:
    bool m_setUp = false;
};
