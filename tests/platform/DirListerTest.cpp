/*
 * Checks the folder lister on a real tree that holds a folder, plain files, links, a fifo, a
 * socket and a name that is not valid UTF-8. SetUp builds the tree, and List() walks it with
 * Next() while comparing each type with a stat of the entry. The other tests cover folders that
 * cannot be opened and errors injected through the failure hook. That hook is shared by all
 * listers, so it has to be cleared after use.
 */
#include "platform/DirLister.h"

#include "support/TempEnv.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class DirListerTest : public TempEnvTest {
protected:
    void SetUp() override
    {
        // Kept as bytes with a slash at the end, so that names can be appended even when a QString
        // could not hold them.
        root = QFile::encodeName(env.Path(QStringLiteral("tree/")));
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(root + "sub")));
        WriteAll(QFile::decodeName(root + ".hidden"), "h");
        WriteAll(QFile::decodeName(root + "plain"), "p");
        ASSERT_EQ(::symlink("sub", (root + "linkdir").constData()), 0);
        ASSERT_EQ(::symlink("plain", (root + "linkfile").constData()), 0);
        ASSERT_EQ(::mkfifo((root + "fifo").constData(), 0600), 0);
        // The bytes 0xff and 0xfe never occur in UTF-8, so the file is made with fopen instead of
        // Qt.
        const QByteArray odd = root + "bad\xff\xfe";
        FILE* f = std::fopen(odd.constData(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        // A socket bound by a relative name (paths under TMPDIR may be too long).
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        char cwd[4096];
        // The working folder belongs to the whole process, so it is noted here and set back after
        // the bind.
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(::chdir(root.constData()), 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, "sock");
        // Binding creates the entry "sock", which stays in the folder after the descriptor is
        // closed.
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::chdir(cwd), 0);
        ::close(fd);
    }
    void TearDown() override
    {
        // The hook set by a test refers to that test's object and must not outlive it.
        plat::DirLister::SetFailureHook(nullptr);
        ::unlink((root + "bad\xff\xfe").constData());   // Qt cannot name it to remove it
    }

    // name -> type, with each type resolved by a stat when the listing gave none.
    QMap<QByteArray, plat::DirLister::Type> List(const QByteArray& folder, int* error = nullptr)
    {
        QMap<QByteArray, plat::DirLister::Type> out;
        plat::DirLister lister(folder);
        EXPECT_EQ(lister.OpenError(), 0);
        plat::DirLister::Entry e;
        while (lister.Next(e)) {
            plat::DirLister::Type type = e.type;
            struct stat st;
            // The stat must describe a link itself; following linkdir would give a folder and
            // break the comparison below.
            EXPECT_TRUE(lister.StatEntry(e.name, st));
            if (type == plat::DirLister::kUnknown)
                type = plat::DirLister::TypeOf(st.st_mode);
            EXPECT_EQ(type, plat::DirLister::TypeOf(st.st_mode)) << e.name;
            out.insert(QByteArray(e.name, qsizetype(e.length)), type);
        }
        // Next() returns false both at the end and on a read error; only Error() tells them apart.
        if (error)
            *error = lister.Error();
        return out;
    }

    QByteArray root;
};

TEST_F(DirListerTest, ListsEveryEntryWithItsOwnTypeAndNoDotEntries)
{
    int error = -1;
    const auto entries = List(root, &error);
    EXPECT_EQ(error, 0);
    using T = plat::DirLister;
    const QMap<QByteArray, T::Type> expected{
        {"sub", T::kFolder},       {".hidden", T::kRegular}, {"plain", T::kRegular},
        {"linkdir", T::kLink},     {"linkfile", T::kLink},   {"fifo", T::kOther},
        {"bad\xff\xfe", T::kRegular}, {"sock", T::kOther}};
    EXPECT_EQ(entries, expected);
}

TEST_F(DirListerTest, NeverListsThroughALinkOrAMissingFolder)
{
    // With its slash at the end, this path would make the system follow the link if it were opened
    // as it stands.
    plat::DirLister link(root + "linkdir/");
    EXPECT_TRUE(link.OpenError() == ELOOP || link.OpenError() == ENOTDIR) << link.OpenError();
    plat::DirLister::Entry e;
    // After a failed open the first Next() already returns false, so a loop over it ends at once.
    EXPECT_FALSE(link.Next(e));
    plat::DirLister missing(root + "none/");
    EXPECT_EQ(missing.OpenError(), ENOENT);
    plat::DirLister file(root + "plain");
    EXPECT_EQ(file.OpenError(), ENOTDIR);
}

TEST_F(DirListerTest, FailureHookFailsTheChosenFolderOnly)
{
    // A Failure left as constructed injects nothing, so other folders are listed normally.
    plat::DirLister::SetFailureHook([&](const QByteArray& folder) {
        plat::DirLister::Failure f;
        if (folder == root + "sub/")
            f.openError = EACCES;
        if (folder == root)
            f.readError = EIO;
        return f;
    });
    plat::DirLister sub(root + "sub/");
    EXPECT_EQ(sub.OpenError(), EACCES);
    int error = 0;
    EXPECT_EQ(List(root, &error).size(), 8);   // every entry, then the error
    EXPECT_EQ(error, EIO);

    plat::DirLister::SetFailureHook(nullptr);
    plat::DirLister again(root + "sub/");
    EXPECT_EQ(again.OpenError(), 0);
}

} // namespace
