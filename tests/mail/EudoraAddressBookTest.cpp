#include "EudoraTestUtil.h"

#include "base/Shortcuts.h"
#include "mail/Eudora.h"
#include "support/PlatformSeeds.h"
#include "support/Process.h"
#include "support/RecordingSink.h"

#include <QDir>
#include <QFile>

namespace {

class EudoraAddressBookTest : public EudoraTest {
protected:
    void SeedBook()
    {
        Put(base + "NNdbase.txt", "alias bob bob@x\r\n");
        Put(base + "NNdbase.toc", "toc bytes");
        Put(base + "NickName/a.txt", "alias a a@x\r\n");
        Put(base + "NickName/b.txt", "alias b b@x\r\n");
        Put(base + "NickName/nodot", "not matched by *.*");
    }

    // The archive's entries as Python's tarfile lists them, sorted.
    static QString Names(const QString& archive)
    {
        return QString::fromUtf8(
            RunPython("import sys, tarfile; print(sorted(tarfile.open(sys.argv[1]).getnames()))", {archive}).out.trimmed());
    }

    static QStringList Files(const QString& folder)
    {
        QStringList names = QDir(folder).entryList(QDir::Files);
        names.sort();
        return names;
    }
};

TEST_F(EudoraAddressBookTest, SavePacksTheBookAndItsNicknameFiles)
{
    SeedBook();
    // left by an interrupted save of the old layout: never packed
    Put(GetTmpPath() + "eud_contacts/NNdbase.txt", "stale");
    const QString archive = env.Path("pkg.tar");
    Put(archive, "old package");
    C_RJEudora eudora;
    ASSERT_TRUE(eudora.SaveEudoraAddressBook(archive));
    EXPECT_EQ("['NNdbase.toc', 'NNdbase.txt', 'a.txt', 'b.txt']", Names(archive));
    const ProgramResult txt = RunProgram("tar", {"-xOf", archive, "NNdbase.txt"});
    EXPECT_EQ(ReadAll(base + "NNdbase.txt"), txt.out);
    // only the stale folder stays in the temporary folder
    EXPECT_EQ(QStringList{"eud_contacts"}, QDir(GetTmpPath()).entryList({"eud_contacts*"}, QDir::Dirs));
}

TEST_F(EudoraAddressBookTest, EmptyBookStillGivesAnArchive)
{
    C_RJEudora eudora;
    const QString archive = env.Path("pkg.tar");
    ASSERT_TRUE(eudora.SaveEudoraAddressBook(archive));
    EXPECT_EQ("[]", Names(archive));
    EXPECT_TRUE(QFileInfo(base + "NickName").isDir());
}

TEST_F(EudoraAddressBookTest, RestorePutsThePairBackInTheDataFolder)
{
    SeedBook();
    const QString archive = env.Path("pkg.tar");
    C_RJEudora eudora;
    ASSERT_TRUE(eudora.SaveEudoraAddressBook(archive));
    const QByteArray txt = ReadAll(base + "NNdbase.txt");
    Put(base + "NNdbase.txt", "changed since");
    QFile::remove(base + "NickName/a.txt");
    ASSERT_TRUE(eudora.RestoreEudoraAddressBook(archive));
    EXPECT_EQ(txt, ReadAll(base + "NNdbase.txt"));
    EXPECT_EQ(QByteArray("toc bytes"), ReadAll(base + "NNdbase.toc"));
    EXPECT_EQ((QStringList{"a.txt", "b.txt", "nodot"}), Files(base + "NickName"));
}

TEST_F(EudoraAddressBookTest, ArchiveWithoutTheTextFileLeavesTheBookAlone)
{
    Put(base + "NNdbase.txt", "own txt");
    Put(base + "NNdbase.toc", "own toc");
    const QString source = env.Path("src/");
    Put(source + "NNdbase.toc", "archived toc");
    Put(source + "a.txt", "a");
    const QString archive = env.Path("pkg.tar");
    ASSERT_EQ(0, RunProgram("tar", {"-cf", archive, "-C", source, "NNdbase.toc", "a.txt"}).exitCode);
    C_RJEudora eudora;
    ASSERT_TRUE(eudora.RestoreEudoraAddressBook(archive));
    EXPECT_EQ(QByteArray("own txt"), ReadAll(base + "NNdbase.txt"));
    EXPECT_EQ(QByteArray("own toc"), ReadAll(base + "NNdbase.toc"));
    EXPECT_EQ((QStringList{"NNdbase.toc", "a.txt"}), Files(base + "NickName"));
}

TEST_F(EudoraAddressBookTest, FailuresAreLogged)
{
    C_RJEudora eudora;
    const QString archive = env.Path("pkg.tar");
    Put(archive, "not a tar archive, long enough to hold no valid header at all");
    {
        RecordingLogger log;
        EXPECT_FALSE(eudora.RestoreEudoraAddressBook(archive));
        EXPECT_TRUE(log.Has("RestoreEudoraAddressBook -> Unable to unpack"));
    }
    SeedCommandLine("/opt/eudora/Eudora.exe " + base + "gone");
    RecordingLogger log;
    EXPECT_FALSE(eudora.SaveEudoraAddressBook(archive));
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_FALSE(eudora.RestoreEudoraAddressBook(archive));
    EXPECT_EQ((QStringList{"-Error-Unable to save Eudora address book",
                           "-Error-C_RJEudora::RestoreEudoraAddressBook -> Unable to find Eudora base folder"}),
              log.Lines());
}

}  // namespace
