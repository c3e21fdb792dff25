/*
 * Checks which mail programs C_RJMailers names as installed and where it looks for Thunderbird.
 * The answer joins two sources, which the helpers seed: subkeys of the mail clients key in the
 * registry store, and a profiles.ini in the Thunderbird folder. An entry in the folders ini can
 * move that folder.
 */
#include "mail/Mailers.h"

#include "platform/RegistryStore.h"
#include "platform/SpecialFolders.h"
#include "support/PlatformSeeds.h"
#include "support/TempEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QString kMailKey = QStringLiteral("Software\\Clients\\Mail");

// A failed ASSERT leaves this helper but not the test that called it.
void SeedMailClients(const QStringList& names)
{
    plat::RegistryStore store;
    for (const QString& name : names)
        ASSERT_EQ(store.CreateKey("HKEY_LOCAL_MACHINE", kMailKey + "\\" + name), plat::RegistryResult::Ok);
}

// The folder must end with a slash, because the file name is appended to it directly.
void SeedProfiles(const QString& folder)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteAll(folder + "profiles.ini", "[Profile0]\nPath=Profiles/abc.default\nIsRelative=1\n");
}

class MailersTest : public TempEnvTest {};

} // namespace

TEST_F(MailersTest, RegisteredClientsInStoreOrder)
{
    // Names are compared with their case: "mozilla" is reported but "Mozilla" is not. Hotmail and
    // MSN Explorer are passed over.
    const struct {
        QStringList subkeys;
        QStringList expected;
    } cases[] = {
        {{"Hotmail", "Microsoft Outlook", "Outlook Express"}, {"Microsoft Outlook", "Outlook Express"}},
        {{"Eudora", "mozilla", "MSN Explorer", "Windows Mail"}, {"Eudora", "mozilla", "Windows Mail"}},
        {{"Mozilla", "Mozilla Thunderbird"}, {"Mozilla Thunderbird"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        TempEnv own;   // a store of its own for each case
        SeedMailClients(c.subkeys);
        EXPECT_EQ(C_RJMailers().GetInstalledMailers(), c.expected) << c.subkeys.join(", ").toStdString();
    }
}

TEST_F(MailersTest, ThunderbirdIsFoundByItsProfiles)
{
    // The folder is answered before it exists; without a profiles.ini in it, Thunderbird does not
    // count as installed.
    EXPECT_EQ(plat::ThunderbirdFolder(), env.UserHome() + ".thunderbird/");
    EXPECT_TRUE(C_RJMailers().GetInstalledMailers().isEmpty());

    SeedProfiles(env.UserHome() + ".thunderbird/");
    EXPECT_EQ(C_RJMailers().GetInstalledMailers(), QStringList({"Mozilla Thunderbird"}));
    SeedMailClients({"Eudora", "Mozilla Thunderbird"});
    EXPECT_EQ(C_RJMailers().GetInstalledMailers(), QStringList({"Eudora", "Mozilla Thunderbird"}))
        << "named once";
}

TEST_F(MailersTest, FoldersIniOverridesTheThunderbirdFolder)
{
    SeedProfiles(env.UserHome() + ".thunderbird/");
    const QString elsewhere = env.Path("mail/tb");
    SeedFoldersIni({{"thunderbird", elsewhere}});
    EXPECT_EQ(plat::ThunderbirdFolder(), elsewhere + "/");
    EXPECT_TRUE(C_RJMailers().GetInstalledMailers().isEmpty()) << "the default folder is not looked at";
    SeedProfiles(elsewhere + "/");
    EXPECT_EQ(C_RJMailers().GetInstalledMailers(), QStringList({"Mozilla Thunderbird"}));

    // A relative folder would depend on the working folder: none is used.
    QDir::setCurrent(env.Root());
    // The profiles do exist below the working folder, so the empty answer shows that the relative
    // path was refused, not that nothing was found there.
    SeedProfiles(env.Path("relative/"));
    SeedFoldersIni({{"thunderbird", "relative"}});
    EXPECT_EQ(plat::ThunderbirdFolder(), QString());
    EXPECT_TRUE(C_RJMailers().GetInstalledMailers().isEmpty());
}
