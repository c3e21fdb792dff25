/*
 * Runs the file and folder helpers on real files below a temporary folder and reads the disk back
 * after each call. Many checks concern what must stay untouched: targets that already exist, files
 * behind symbolic links, and sources whose copy failed. Where a helper reports through the log, a
 * RecordingLogger is created before the call and its entries are read afterwards. The tree tests
 * lay out files, links and obstacles first, then make one call and look at both sides.
 */
#include "base/Utils.h"

#include "support/RecordingSink.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileUtilsTest : public TempEnvTest {
protected:
    QString root() const { return env.Path(QStringLiteral("w/")); }
};

TEST_F(FileUtilsTest, ExistenceTests)
{
    const QString file = root() + QStringLiteral("f.txt");
    const QString missing = root() + QStringLiteral("none");
    WriteAll(file, "abc");

    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(IsFile(file));
    EXPECT_FALSE(IsDir(file));
    EXPECT_FALSE(DirExists(file));

    EXPECT_FALSE(FileExists(root()));
    EXPECT_FALSE(IsFile(root()));
    EXPECT_TRUE(IsDir(root()));
    EXPECT_TRUE(DirExists(root()));

    EXPECT_FALSE(FileExists(missing));
    EXPECT_FALSE(IsFile(missing));
    EXPECT_TRUE(IsDir(missing));    // callers pair it with DirExists
    EXPECT_FALSE(DirExists(missing));
    EXPECT_FALSE(DirExists(QString()));

    // The odd start value shows that a failed call leaves the size alone, for a folder as well as
    // for a missing path.
    qint64 size = -7;
    EXPECT_TRUE(FileSize(file, size));
    EXPECT_EQ(size, 3);
    size = -7;
    EXPECT_FALSE(FileSize(missing, size));
    EXPECT_FALSE(FileSize(root(), size));
    EXPECT_EQ(size, -7);
}

TEST_F(FileUtilsTest, MkPathHonoursUmask)
{
    // The mask 027 takes write from the group and everything from others, so 0777 becomes 0750. It
    // applies to the whole process and is put back before the checks.
    const mode_t old = ::umask(027);
    const QString deep = root() + QStringLiteral("a/b/c");
    EXPECT_TRUE(MkPath(deep));
    EXPECT_TRUE(MkPath(deep));    // already there
    ::umask(old);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(deep).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    WriteAll(root() + QStringLiteral("file"), "x");
    // A plain file at the path is a failure, unlike a folder that is already there.
    EXPECT_FALSE(MkPath(root() + QStringLiteral("file")));
    EXPECT_FALSE(MkPath(QString()));
}

TEST_F(FileUtilsTest, CopyRenameRemoveAndTextFiles)
{
    const QString a = root() + QStringLiteral("a");
    const QString b = root() + QStringLiteral("b");
    WriteAll(a, "one");
    WriteAll(b, "two");
    EXPECT_FALSE(CopyFile(a, b));    // never replaces
    EXPECT_EQ(ReadAll(b), "two");
    EXPECT_TRUE(CopyFile(a, root() + QStringLiteral("c")));
    EXPECT_EQ(ReadAll(root() + QStringLiteral("c")), "one");
    EXPECT_FALSE(RenameFile(a, b));
    EXPECT_TRUE(RenameFile(a, root() + QStringLiteral("d")));
    EXPECT_FALSE(FileExists(a));
    EXPECT_TRUE(RemoveFile(b));
    // Removing a file that is gone is reported as a failure, whereas RemoveTree accepts a missing
    // tree.
    EXPECT_FALSE(RemoveFile(b));

    const QString text = QStringLiteral("caf\u00e9 \u20ac\r\n");
    const QString t = root() + QStringLiteral("t.txt");
    EXPECT_TRUE(WriteTextFile(text, t));
    // Text files are written in Latin-1: é becomes the single byte e9, while the euro sign has no
    // place there and turns into "?". Reading back cannot restore it. The \r\n passes through
    // unchanged both ways.
    EXPECT_EQ(ReadAll(t), QByteArray("caf\xe9 ?\r\n"));
    EXPECT_EQ(ReadTextFile(t), QStringLiteral("caf\u00e9 ?\r\n"));
    // A file that cannot be read gives an empty text, which the result alone cannot tell from an
    // empty file.
    EXPECT_EQ(ReadTextFile(root() + QStringLiteral("none")), QString());
    // WriteTextFile does not create the folders above its target.
    EXPECT_FALSE(WriteTextFile(text, root() + QStringLiteral("no/such/dir/t")));
}

TEST_F(FileUtilsTest, RemoveTreeRefusesRootsAndEmptyPath)
{
    RecordingLogger logger;
    EXPECT_FALSE(RemoveTree(QString()));
    EXPECT_FALSE(RemoveTree(QStringLiteral("/")));
    EXPECT_FALSE(RemoveTree(QStringLiteral("/proc/")));   // a mount root
    EXPECT_FALSE(RemoveTree(QStringLiteral("/proc")));
    // Each refusal logs exactly one entry, and the loop below wants it at level 1.
    EXPECT_EQ(logger.Entries().size(), 4u);
    for (const auto& entry : logger.Entries()) {
        EXPECT_EQ(entry.first, 1);
        EXPECT_TRUE(entry.second.startsWith(QStringLiteral("-Error-RemoveTree() > refusing"))) << entry.second.toStdString();
    }
    EXPECT_TRUE(QFileInfo(QStringLiteral("/proc/self")).exists());
    // A tree that does not exist counts as removed.
    EXPECT_TRUE(RemoveTree(root() + QStringLiteral("missing/")));
}

TEST_F(FileUtilsTest, RemoveTreeUnlinksLinksWithoutFollowing)
{
    const QString outside = env.Path(QStringLiteral("outside/"));
    WriteAll(outside + QStringLiteral("keep.txt"), "keep");
    const QString tree = root() + QStringLiteral("tree/");
    WriteAll(tree + QStringLiteral("f"), "1");
    WriteAll(tree + QStringLiteral(".hidden/g"), "2");
    WriteAll(tree + QStringLiteral("sub/deeper/h"), "3");
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(tree + QStringLiteral("sub/link")).constData()), 0);
    // An existence test follows links and would call this one absent; if the removal relied on it,
    // the link would stay and its folder could not be emptied.
    ASSERT_EQ(::symlink("/nonexistent", QFile::encodeName(tree + QStringLiteral("broken")).constData()), 0);
    ::chmod(QFile::encodeName(tree + QStringLiteral("sub/deeper/h")).constData(), 0);

    // Deleting a file takes write permission on its folder, not on the file, so the one set to
    // mode 0 must go as well.
    EXPECT_TRUE(RemoveTree(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_EQ(ReadAll(outside + QStringLiteral("keep.txt")), "keep");

    // A link given as the tree itself is removed as a link.
    const QString link = root() + QStringLiteral("toplink");
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(link).constData()), 0);
    // With the slash at the end, the system resolves the path to the folder behind the link. The
    // call must still remove the link alone.
    EXPECT_TRUE(RemoveTree(link + QLatin1Char('/')));
    // isSymLink looks at the link itself, where exists() would answer for its target.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(outside + QStringLiteral("keep.txt")), "keep");
}

TEST_F(FileUtilsTest, CopyTreeGoesOnAfterAFailedFile)
{
    RecordingLogger logger;
    const QString src = root() + QStringLiteral("src/");
    const QString dst = root() + QStringLiteral("dst/");
    WriteAll(src + QStringLiteral("a"), "new-a");
    WriteAll(src + QStringLiteral("b"), "new-b");
    WriteAll(src + QStringLiteral("sub/c"), "new-c");
    WriteAll(src + QStringLiteral(".hidden"), "h");
    // The link is relative, so a copy made as a link points to the "a" beside it in the new
    // folder. The target check below relies on that.
    ASSERT_EQ(::symlink("a", QFile::encodeName(src + QStringLiteral("ln")).constData()), 0);
    WriteAll(dst + QStringLiteral("a"), "old-a");

    // The last argument allows replacing and the one before it makes the copy a move. One kept
    // target makes the result false, but the remaining files are still copied.
    EXPECT_FALSE(CopyTree(src, dst, false, false));
    EXPECT_EQ(ReadAll(dst + QStringLiteral("a")), "old-a");   // not replaced
    EXPECT_EQ(ReadAll(dst + QStringLiteral("b")), "new-b");
    EXPECT_EQ(ReadAll(dst + QStringLiteral("sub/c")), "new-c");
    EXPECT_EQ(ReadAll(dst + QStringLiteral(".hidden")), "h");
    EXPECT_EQ(QFileInfo(dst + QStringLiteral("ln")).symLinkTarget(), dst + QStringLiteral("a"));

    EXPECT_TRUE(CopyTree(src, dst, false, true));
    EXPECT_EQ(ReadAll(dst + QStringLiteral("a")), "new-a");

    // A move empties the source folder but keeps the folder itself.
    const QString moved = root() + QStringLiteral("moved/");
    // The source is given without its closing slash here, and must work the same.
    EXPECT_TRUE(CopyTree(root() + QStringLiteral("src"), moved, true, false));
    EXPECT_EQ(ReadAll(moved + QStringLiteral("sub/c")), "new-c");
    // Without the Hidden and System flags, a leftover dot file or broken link would go unseen and
    // the folder would pass as empty.
    EXPECT_TRUE(QDir(src).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

TEST_F(FileUtilsTest, MoveKeepsFilesThatCouldNotBeCopied)
{
    RecordingLogger logger;
    const QString src = root() + QStringLiteral("src/");
    const QString dst = root() + QStringLiteral("dst/");
    WriteAll(src + QStringLiteral("a"), "new-a");
    WriteAll(src + QStringLiteral("sub/c"), "new-c");
    WriteAll(dst + QStringLiteral("a"), "old-a");
    // This file blocks the creation of the folder "sub", so nothing below it can be copied.
    WriteAll(dst + QStringLiteral("sub"), "a file where the folder should go");

    // A move may delete a source only once its copy exists. Here "a" is held back by the existing
    // target and "sub/c" by the missing folder, so both stay.
    EXPECT_FALSE(CopyTree(src, dst, true, false));
    EXPECT_EQ(ReadAll(src + QStringLiteral("a")), "new-a");
    EXPECT_EQ(ReadAll(src + QStringLiteral("sub/c")), "new-c");
    EXPECT_TRUE(logger.Lines().contains(QStringLiteral("-Error-Cannot create ") + dst + QStringLiteral("sub")));
}

} // namespace
