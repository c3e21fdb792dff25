/*
 * Checks how special folders are looked up in the user-dirs file, in folders.ini and among the
 * defaults, and how the text of folders.ini is parsed. The fixture writes below a temporary root
 * and the tests repeat a lookup after changing the files, so an answer has to follow the present
 * state of the disk. An empty string stands for "no such folder".
 */
#include "platform/SpecialFolders.h"

#include "platform/Folders.h"
#include "support/PlatformSeeds.h"
#include "support/TempEnv.h"

#include <QDir>

using plat::SpecialFolder;
using plat::SpecialFolderPath;

class SpecialFolders : public TempEnvTest {
protected:
    // The path is joined as it stands, so Root() has to end in a slash; "user/Desktop" then names
    // the same folder as UserHome() + "Desktop". Missing parents are created too.
    QString Make(const QString& relative)
    {
        const QString path = env.Root() + relative;
        QDir().mkpath(path);
        return path;
    }
    void UserDirs(const QByteArray& text) { WriteAll(env.UserHome() + QStringLiteral(".config/user-dirs.dirs"), text); }
};

TEST_F(SpecialFolders, DocumentsAndDesktopFollowTheUserFoldersWhenTheyExist)
{
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Desktop), QString()) << "$HOME/Desktop does not exist yet";
    Make(QStringLiteral("user/Desktop"));
    Make(QStringLiteral("user/Documents"));
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Desktop), env.UserHome() + QStringLiteral("Desktop"));
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Personal), env.UserHome() + QStringLiteral("Documents"));

    Make(QStringLiteral("user/Bureau"));
    // The documents entry resolves to the home folder and gives an empty result although
    // user/Documents still exists: a rejected entry does not fall back to the usual name.
    UserDirs("XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOCUMENTS_DIR=\"$HOME/\"\n");
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Desktop), env.UserHome() + QStringLiteral("Bureau"));
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Personal), QString()) << "the home folder itself is absent";
}

TEST_F(SpecialFolders, FoldersIniOverridesAndSetsTheFoldersWithoutCounterpart)
{
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Favorites), QString());
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Cookies), QString());
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Recent), QString());
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Windows), QStringLiteral("/usr"));
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::LocalAppData), env.UserHome() + QStringLiteral(".local/share"));

    const QString favourites = Make(QStringLiteral("fav dir/é"));
    const QString docs = Make(QStringLiteral("docs"));
    // The trailing slash is expected to be gone from the answer, which is compared with the path
    // as Make() returned it.
    SeedFoldersIni({{QStringLiteral("favorites"), favourites + QLatin1Char('/')},
                    {QStringLiteral("personal"), docs},
                    {QStringLiteral("cookies"), QStringLiteral("/")},
                    {QStringLiteral("recent"), env.UserHome()},
                    {QStringLiteral("desktop"), env.Root() + QStringLiteral("missing")},
                    {QStringLiteral("windows"), QStringLiteral("relative/path")}});
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Favorites), favourites);
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Personal), docs);
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Cookies), QString()) << "\"/\" is never a special folder";
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Recent), QString()) << "nor is the home folder";
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Desktop), QString()) << "nor a folder that does not exist";
    // The entry hides the default of /usr seen above even though its own value is refused.
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Windows), QString()) << "nor a relative path";
}

TEST(FoldersIni, ParsesKeyValueLines)
{
    // Three keys survive: the line without '=' and the one without a key are dropped, and "
    // Favorites " must be trimmed and lower-cased, or it would count as a fourth beside
    // "favorites". The later of two equal keys wins.
    const QHash<QString, QString> v = plat::ParseFoldersIni(
        "# comment\n; other\n[Folders]\n  Favorites = /a b/c  \r\nnoequals\n=nokey\ncookies=/x=y\n"
        "favorites=/last\nrecent=\n");
    EXPECT_EQ(v.value(QStringLiteral("favorites")), QStringLiteral("/last"));
    EXPECT_EQ(v.value(QStringLiteral("cookies")), QStringLiteral("/x=y"));
    // Asked with contains(), since value() would return an empty string for a missing key as well.
    EXPECT_TRUE(v.contains(QStringLiteral("recent")));
    EXPECT_EQ(v.size(), 3);
}
