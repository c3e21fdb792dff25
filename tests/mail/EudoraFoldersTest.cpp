/*
 * Checks how the data and attachment folders of Eudora are found, and how a path of display names
 * leads to a mailbox file. The first tests seed command lines and registry values and expect a
 * folder ending in '/', or an empty string when there is none. The later ones build a small store
 * from descmap.pce maps, whose lines give a display name, a file name and two letters, and read it
 * as a flat list or by single lookups. Creation is judged by the files and the map lines it
 * leaves.
 */
#include "EudoraTestUtil.h"

#include "base/Shortcuts.h"
#include "data/StringFile.h"
#include "mail/Eudora.h"
#include "support/FakeClock.h"
#include "support/PlatformSeeds.h"
#include "support/RecordingSink.h"

#include <QDir>
#include <QFile>

namespace {

class EudoraFoldersTest : public EudoraTest {};

TEST_F(EudoraFoldersTest, CommandLineFormsGiveTheDataFolder)
{
    // The folder is the second word of the command line, or the whole text when there is one word;
    // a third is ignored. Quotes keep blanks inside a word and are removed, backslashes become
    // '/', and a final '/' is added if missing, so C:\data\Mail gives C:/data/Mail/. An empty
    // result stays empty, since "/" would name the root.
    const struct {
        const char* commandLine;
        const char* folder;
    } cases[] = {
        {"/opt/eudora/Eudora.exe /home/u/Eudora /home/u/Eudora/eudora.ini", "/home/u/Eudora/"},
        {"\"/opt/eudora/Eudora.exe\" \"/home/u/My Mail\" \"/home/u/My Mail/eudora.ini\"", "/home/u/My Mail/"},
        {"\"/opt/eudora/Eudora.exe\" \"/home/u/Eudora/\"", "/home/u/Eudora/"},
        {"C:\\Eudora\\Eudora.exe C:\\data\\Mail", "C:/data/Mail/"},
        {"/opt/eudora/Eudora.exe", "/opt/eudora/Eudora.exe/"},   // no blank: the whole text
        {"", ""},                                               // never "/"
        {"\"\"\"\"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromUtf8(c.folder), C_RJEudora::BaseDirFromCommandLine(QString::fromUtf8(c.commandLine)))
            << c.commandLine;
}

TEST_F(EudoraFoldersTest, BaseFolderFromTheRegistry)
{
    RecordingLogger log;
    C_RJEudora eudora;
    EXPECT_EQ(base, eudora.GetBaseDir());
    SeedCommandLine(QStringLiteral("\"/opt/eudora/Eudora.exe\" \"") + base + QStringLiteral("\" \"x.ini\""));
    EXPECT_EQ(base, eudora.GetBaseDir());
    // base ends in '/', so this names a folder "gone" inside it that does not exist. The answer is
    // an empty string and, unlike a missing key, it logs nothing.
    SeedCommandLine(QStringLiteral("/opt/eudora/Eudora.exe ") + base + QStringLiteral("gone"));
    EXPECT_EQ(QString(), eudora.GetBaseDir());
    EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join('\n').toStdString();
}

TEST_F(EudoraFoldersTest, AttachmentFolderWithOrWithoutFinalSlash)
{
    RecordingLogger log;
    C_RJEudora eudora;
    EXPECT_EQ(attach, eudora.GetAttachDir());
    // Drops the final '/'; the result must still carry it, so file names can be appended directly.
    SeedAttachPath(attach.chopped(1));
    EXPECT_EQ(attach, eudora.GetAttachDir());
    SeedAttachPath(base + QStringLiteral("gone"));
    EXPECT_EQ(QString(), eudora.GetAttachDir());
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(EudoraFoldersTest, MissingKeysAreLogged)
{
    // An empty hive leaves no key to read. Each lookup then returns an empty string and logs one
    // error, in the order of the calls.
    SeedRegistryHiveText(QStringLiteral("HKEY_CURRENT_USER"), QByteArray());
    RecordingLogger log;
    C_RJEudora eudora;
    EXPECT_EQ(QString(), eudora.GetBaseDir());
    EXPECT_EQ(QString(), eudora.GetAttachDir());
    EXPECT_EQ((QStringList{"-Error-Impossible de trouver le dossier de base de stockage Eudora",
                           "-Error-C_RJEudora::GetAttachDir() -> Impossible de trouver le dossier de stockage des "
                           "pieces jointes"}),
              log.Lines());
}

}  // namespace

namespace {

// The store of the listing and resolution tests: base map with system,
// plain and folder entries, a display name holding ',' and a missing file.
class EudoraStoreTest : public EudoraTest {
protected:
    void SetUp() override
    {
        EudoraTest::SetUp();
        // A comma separates fields and a doubled one stands for a comma inside a field, so
        // "A,,B,AB.mbx,M,N" is a mailbox shown as "A,B". Gone.mbx is listed here but never
        // written.
        Put(base + "descmap.pce", "In,In.mbx,S,N\r\nOut,Out.mbx,S,N\r\nPerso,Perso.fol,F,N\r\nVieux,Vieux.mbx,M,N\r\n"
                                  "A,,B,AB.mbx,M,N\r\nGone,Gone.mbx,M,N\r\n");
        for (const char* name : {"In.mbx", "Out.mbx", "Vieux.mbx", "AB.mbx"})
            Put(base + name, "");
        Put(base + "Perso.fol/descmap.pce", "Amis,Amis.mbx,M,N\r\n");
        Put(base + "Perso.fol/Amis.mbx", "");
    }

    static QStringList ListOf(const QString& name)
    {
        StringFile list(name, false, false);
        QStringList lines;
        for (quint32 i = 0; i < list.GetCount(); ++i)
            lines.append(list.Get(i));
        return lines;
    }
};

TEST_F(EudoraStoreTest, FolderListIsDepthFirstAndReusedForAMinute)
{
    FakeClock clock;
    C_RJEudora eudora;
    const QString edl = GetTmpPath() + "edl";
    ASSERT_TRUE(eudora.GetFolderList(edl));
    // The fields are the entry's number, its display name, its parent's number (-2 at the top) and
    // its path. Perso is third in the map but comes first as a folder, followed at once by its
    // mailbox Amis with parent 1. Gone is left out because its file is missing.
    EXPECT_EQ((QStringList{"1|Perso|-2|" + base + "Perso.fol", "2|Amis|1|" + base + "Perso.fol/Amis.mbx",
                           "3|In|-2|" + base + "In.mbx", "4|Out|-2|" + base + "Out.mbx",
                           "5|Vieux|-2|" + base + "Vieux.mbx", "6|A,B|-2|" + base + "AB.mbx"}),
              ListOf(edl));

    QFile::remove(base + "descmap.pce");   // a reused list reads no map
    clock.Advance(59 * 1000);
    EXPECT_TRUE(eudora.GetFolderList(edl));
    // 59 seconds and 2 more make 61, past the minute, so the map is read again and its absence
    // makes the call fail.
    clock.Advance(2 * 1000);
    RecordingLogger log;
    EXPECT_FALSE(eudora.GetFolderList(edl));
    EXPECT_EQ(QStringList{"-Error-Impossible d'etablir la liste des dossiers Eudora"}, log.Lines());
}

TEST_F(EudoraStoreTest, MapEntriesLeadingBackOrOutAreNotWalked)
{
    // a folder entry that links back to the data folder would list forever
    // and so would entries naming the folder itself or leading out of it
    ASSERT_TRUE(QFile::link(base.chopped(1), base + "Perso.fol/Loop.fol"));
    Put(base + "Perso.fol/descmap.pce", "Amis,Amis.mbx,M,N\r\nLoop,Loop.fol,F,N\r\nSelf,.,F,N\r\nUp,..,F,N\r\n"
                                        "Out,../In.mbx,M,N\r\n");
    const QString edl = GetTmpPath() + "edl";
    ASSERT_TRUE(C_RJEudora().GetFolderList(edl));
    // The same six entries as without the four added lines: Perso, Amis, In, Out, Vieux and "A,B".
    EXPECT_EQ(6, ListOf(edl).size());
    // The lookup skips the outward entry too, so the walk stops at Perso, the last part of the
    // path it could follow.
    EXPECT_EQ(base + "Perso.fol/", C_RJEudora().EudoraFolderToMBOXFile("Perso/Out", false));
}

TEST_F(EudoraStoreTest, PathsResolveToMailboxes)
{
    // An unknown name ends the walk at the deepest folder reached, so Perso/Inconnu gives
    // Perso.fol/. In is a mailbox, so the second In of In/In is neither looked up nor made, even
    // with create set. A listed mailbox without its file gives an empty string.
    const struct {
        const char* path;
        bool create;
        const char* result;   // relative to the data folder; "-" for none
    } cases[] = {
        {"Perso/Amis", false, "Perso.fol/Amis.mbx"},
        {"/Perso/Amis/", false, "Perso.fol/Amis.mbx"},   // a place's leading '/'
        {"Perso/Inconnu", false, "Perso.fol/"},
        {"perso/Amis", false, ""},            // letter case counts: the data folder itself
        {"In/In", true, "In.mbx"},            // a mailbox ends the walk
        {"A,B", false, "AB.mbx"},
        {"Gone", false, "-"},
    };
    C_RJEudora eudora;
    for (const auto& c : cases) {
        // A separate mark is needed for no result because "" already stands for the data folder
        // itself.
        const QString expected = QString(c.result) == "-" ? QString() : base + c.result;
        EXPECT_EQ(expected, eudora.EudoraFolderToMBOXFile(c.path, c.create)) << c.path;
    }
    EXPECT_EQ(QByteArray("In,In.mbx,S,N\r\nOut,Out.mbx,S,N\r\nPerso,Perso.fol,F,N\r\nVieux,Vieux.mbx,M,N\r\n"
                         "A,,B,AB.mbx,M,N\r\nGone,Gone.mbx,M,N\r\n"),
              ReadAll(base + "descmap.pce"));
}

TEST_F(EudoraStoreTest, CreateMakesFoldersMapLinesAndMailbox)
{
    QDir().mkpath(base + "Nouveau.fol");   // taken by something unlisted
    C_RJEudora eudora;
    const QString mailbox = eudora.EudoraFolderToMBOXFile("/home/u/../Nouveau/Boite?", true);
    ASSERT_EQ(QString(), mailbox);   // ".." is never made
    const QString made = eudora.EudoraFolderToMBOXFile("Nouveau/Boite?", true);
    // Nouveau.fol is taken, so the folder becomes Nouveau1.fol. The '?' turns into a blank in the
    // file name only; the map keeps the display name Boite? and the later lookup matches that.
    EXPECT_EQ(base + "Nouveau1.fol/Boite .mbx", made);
    EXPECT_EQ(QByteArray(), ReadAll(made));
    EXPECT_TRUE(ReadAll(base + "descmap.pce").endsWith("\r\nNouveau,Nouveau1.fol,F,U\r\n"));
    EXPECT_EQ(QByteArray("Boite?,Boite .mbx,M,N\r\n"), ReadAll(base + "Nouveau1.fol/descmap.pce"));
    EXPECT_EQ(made, eudora.EudoraFolderToMBOXFile("Nouveau/Boite?", true));   // found again, nothing added

    EXPECT_EQ(base + "Perso.fol/x,y .mbx", eudora.EudoraFolderToMBOXFile("Perso/x,y|", true));
    // The '|' becomes a blank in the file name while the comma is allowed there. The map doubles
    // the comma in both fields, and the lookup without create below shows that the line reads back
    // correctly.
    EXPECT_EQ(QByteArray("Amis,Amis.mbx,M,N\r\nx,,y|,x,,y .mbx,M,N\r\n"), ReadAll(base + "Perso.fol/descmap.pce"));
    EXPECT_EQ(base + "Perso.fol/x,y .mbx", eudora.EudoraFolderToMBOXFile("Perso/x,y|", false));
}

}  // namespace
