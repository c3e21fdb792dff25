/*
 * Checks how C_RJOutlookExpress lists, finds and creates folders. The tests extend folders.txt in
 * the fixture's store or switch on faults, then compare ids, log lines and the file itself. Lookup
 * and creation treat letter case differently: a lookup needs the exact name at the first level,
 * while creating a longer path accepts any case there.
 */
#include "mail/OutlookExpress.h"

#include "OEStoreFixture.h"
#include "platform/RegistryStore.h"
#include "support/RecordingSink.h"

namespace {

using OEFoldersTest = OEStoreTest;

TEST_F(OEFoldersTest, FolderListIsDepthFirstWithLatin1NamesAndDoubledBars)
{
    // A line holds id, parent id and name, so this puts folder 9 below Sub, with a bar in its
    // name.
    WriteAll(Store() + "folders.txt", ReadAll(Store() + "folders.txt") + "9\t7\ta|b\n");
    const QString path = env.Path("list");
    ASSERT_TRUE(C_RJOutlookExpress().GetFolderList(path));
    // Entries read id|name|parent. Folder 9 follows its parent at once, before Sent, and its bar
    // is doubled so that it cannot be taken for a separator.
    EXPECT_EQ(ListLines(path), QStringList({"0|Dossiers locaux|-2", "1|Inbox|0", "7|Sub|1", "9|a||b|7", "2|Sent|0",
                                            QString::fromUtf8("3|Bo\u00eete|0")}));
    EXPECT_EQ(C_RJOutlookExpress().GetFolderId("Inbox/Sub/a|b"), 9);
}

TEST_F(OEFoldersTest, FolderListFailuresAreLoggedAndFalse)
{
    const std::pair<const char*, const char*> cases[] = {
        {"CoInitialize", "-Error-Impossible d'etablir la liste des dossiers Outlook Express, probleme CoInitialize"},
        {"Initialize", "-Error-Impossible d'etablir la liste des dossiers Outlook Express, impossible d'initialiser "
                       "m_pStoreNameSpace"},
    };
    for (const auto& [fault, line] : cases) {
        SCOPED_TRACE(fault);
        SetFaults({fault});
        RecordingLogger log;
        EXPECT_FALSE(C_RJOutlookExpress().GetFolderList(env.Path("list")));
        EXPECT_TRUE(log.Lines().contains(line)) << log.Lines().join('\n').toStdString();
        // The failed lookup answers -1 because 0 is a real id, that of the root.
        EXPECT_EQ(C_RJOutlookExpress().GetFolderId("Inbox"), -1);
    }
}

// The component is loaded at the process's first store call: this test makes none before.
TEST_F(OEFoldersTest, MissingComponentIsAFailedCreation)
{
    // The library has to be gone before the first store call; once loaded, removing the file would
    // no longer matter.
    Uninstall("liboestore.so");
    RecordingLogger log;
    EXPECT_FALSE(C_RJOutlookExpress().GetFolderList(env.Path("list")));
    EXPECT_TRUE(log.Has("impossible d'initialiser m_pStoreNameSpace"));
    EXPECT_EQ(C_RJOutlookExpress().CreateFolder("New"), -1);
    EXPECT_TRUE(log.Has("-Error-Impossible de creer le dossier Outlook Express New"));
}

TEST_F(OEFoldersTest, FolderIdsOfPaths)
{
    // Slash and backslash both separate, and empty segments are ignored. "inbox/Sub" fails on the
    // case of its first segment, while "Inbox/sub" finds 7. A path without segments gives -1, not
    // the root.
    const std::pair<QString, int> cases[] = {
        {"Inbox\\Sub\\", 7}, {"inbox/Sub", -1}, {"Inbox/sub", 7}, {"", -1},  {"/", -1},
        {"Inbox//Sub", 7},   {"Inbox", 1},      {"Sent/", 2},     {"Nope", -1}, {"Inbox/Nope", -1},
        {QString::fromUtf8("Bo\u00eete"), 3},
    };
    for (const auto& [path, id] : cases)
        EXPECT_EQ(C_RJOutlookExpress().GetFolderId(path), id) << path.toStdString();
    // Below the first level a name is found exactly first, then in any case.
    WriteAll(Store() + "folders.txt", ReadAll(Store() + "folders.txt") + "20\t1\tamis\n21\t1\tAmis\n");
    // "AMIS" equals neither name exactly, so the first match without regard to case wins, which is
    // 20.
    const std::pair<QString, int> caseTwins[] = {{"Inbox/Amis", 21}, {"Inbox/amis", 20}, {"Inbox/AMIS", 20}};
    for (const auto& [path, id] : caseTwins)
        EXPECT_EQ(C_RJOutlookExpress().GetFolderId(path), id) << path.toStdString();
    EXPECT_TRUE(QDir(StringFile::TempFolder()).entryList(QDir::Files).isEmpty()) << "work lists are removed";
}

TEST_F(OEFoldersTest, CreateFolderMakesTheMissingSegmentsInOrder)
{
    C_RJOutlookExpress access;
    EXPECT_EQ(access.CreateFolder("Inbox/Sub"), 7) << "an existing folder is found, not made";
    const qint32 id = access.CreateFolder("/home/u/x/Inbox/");
    EXPECT_EQ(id, 11);
    EXPECT_EQ(access.GetFolderId("/home/u/x/Inbox"), id);
    EXPECT_EQ(access.CreateFolder("inbox/sub/New"), 12) << "a longer path walks without regard to case";
    EXPECT_EQ(access.CreateFolder("inbox"), 13) << "a single name is made as it stands";
    // Skipping four lines leaves just the new folders. Ids continue after 7, and "New" has parent
    // 7, which shows that "inbox/sub" was resolved to the existing folders.
    EXPECT_EQ(ReadAll(Store() + "folders.txt").split('\n').mid(4).join('\n'),
              "8\t0\thome\n9\t8\tu\n10\t9\tx\n11\t10\tInbox\n12\t7\tNew\n13\t0\tinbox\n");
    EXPECT_EQ(access.CreateFolder(""), -1);
    EXPECT_EQ(access.CreateFolder("//"), -1);
}

TEST_F(OEFoldersTest, CreateFolderFailuresChangeNothing)
{
    // Two segments are absent below Inbox, so a failure must not leave "Neu" behind without
    // "Deeper".
    for (const char* fault : {"CreateFolder", "CreateFolderReturns1", "CoInitialize"}) {
        SCOPED_TRACE(fault);
        SetFaults({fault});
        const QByteArray before = Snapshot();
        RecordingLogger log;
        EXPECT_EQ(C_RJOutlookExpress().CreateFolder("Inbox/Neu/Deeper"), -1);
        EXPECT_TRUE(log.Has("-Error-Impossible de creer le dossier Outlook Express Inbox/Neu/Deeper"));
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(OEFoldersTest, StoreAccessTurnsCompactionOff)
{
    // The id is of no interest here: a plain lookup is enough to write the registry value.
    C_RJOutlookExpress().GetFolderId("Inbox");
    const auto value = plat::RegistryStore().ReadValue("HKEY_CURRENT_USER", "Software\\Microsoft\\Windows Mail",
                                                       "Compact Check Count");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->type, "REG_DWORD");
    // The value is 1 as four little-endian bytes. The length is given because the text would
    // otherwise end at the first zero byte.
    EXPECT_EQ(value->data, QByteArray("\x01\x00\x00\x00", 4));
}

} // namespace
