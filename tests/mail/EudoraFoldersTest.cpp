#include "EudoraTestUtil.h"

#include "mail/Eudora.h"
#include "support/PlatformSeeds.h"
#include "support/RecordingSink.h"

namespace {

class EudoraFoldersTest : public EudoraTest {};

TEST_F(EudoraFoldersTest, CommandLineFormsGiveTheDataFolder)
{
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
    SeedCommandLine(QStringLiteral("/opt/eudora/Eudora.exe ") + base + QStringLiteral("gone"));
    EXPECT_EQ(QString(), eudora.GetBaseDir());
    EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join('\n').toStdString();
}

TEST_F(EudoraFoldersTest, AttachmentFolderWithOrWithoutFinalSlash)
{
    RecordingLogger log;
    C_RJEudora eudora;
    EXPECT_EQ(attach, eudora.GetAttachDir());
    SeedAttachPath(attach.chopped(1));
    EXPECT_EQ(attach, eudora.GetAttachDir());
    SeedAttachPath(base + QStringLiteral("gone"));
    EXPECT_EQ(QString(), eudora.GetAttachDir());
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(EudoraFoldersTest, MissingKeysAreLogged)
{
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
