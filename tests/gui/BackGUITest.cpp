#include "GuiFixture.h"

#include "base/IAppCenter.h"
#include "base/PathAliases.h"
#include "support/FakeClock.h"
#include "support/PlatformSeeds.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Documents, desktop, favourites and cookies below the home folder, named by folders.ini.
QMap<QString, QString> SeedSpecialFolders(const QString& home)
{
    QMap<QString, QString> folders = {{"personal", home + "Documents"},
                                      {"desktop", home + "Desktop"},
                                      {"favorites", home + "Favoris"},
                                      {"cookies", home + "Cookies"}};
    for (const QString& folder : folders)
        QDir().mkpath(folder);
    SeedFoldersIni(folders);
    return folders;
}

} // namespace

class BackGUITest : public GuiTest {
protected:
    QString FoldersFile() const { return env.Home() + QStringLiteral("bdat.lhc"); }
};

TEST_F(BackGUITest, FirstStartPinsTheUsersFoldersForLaterStarts)
{
    const auto folders = SeedSpecialFolders(env.UserHome());
    StartModules();
    const QString dataFolder = GetAppCenter()->GetUserDataPath();
    EXPECT_TRUE(QDir(dataFolder).exists());

    const QByteArray text = OpensslDecipher(FoldersFile());
    EXPECT_EQ(KeysOf(text), (QStringList{"UP", "MDP", "DKP", "FVP", "CKP"}));
    EXPECT_TRUE(text.contains("UP=" + dataFolder.toUtf8() + "\n"));
    C_RJConfigFile stored(FoldersFile());
    ASSERT_TRUE(stored.Load(true));
    EXPECT_TRUE(stored.Get("MDP").startsWith(folders["personal"]));
    EXPECT_TRUE(stored.Get("CKP").startsWith(folders["cookies"]));
    const QString documents = GetMyDocumentsPath();
    StopModules();

    // Another user starts the program: the recorded folders stay in force.
    const QString otherHome = env.Path("other/");
    QDir().mkpath(otherHome + ".local/share");
    setenv("HOME", QFile::encodeName(otherHome).constData(), 1);
    setenv("XDG_DATA_HOME", QFile::encodeName(otherHome + ".local/share").constData(), 1);
    SeedSpecialFolders(otherHome);
    SetMyDocumentsPath(QString());
    StartModules();
    EXPECT_EQ(GetAppCenter()->GetUserDataPath(), dataFolder);
    EXPECT_EQ(GetMyDocumentsPath(), documents);
    EXPECT_EQ(GetCookiesPath(), stored.Get("CKP"));
}

TEST_F(BackGUITest, CorruptFoldersFileIsKeptAsideAndRebuilt)
{
    WriteAll(FoldersFile(), "RJ\x01\x01not a store");
    StartModules();
    const QStringList bad = QDir(env.Home()).entryList({"bdat.lhc.bad-*"}, QDir::Files);
    EXPECT_EQ(bad.size(), 1);
    C_RJConfigFile rebuilt(FoldersFile());
    ASSERT_TRUE(rebuilt.Load(true));
    EXPECT_EQ(rebuilt.Get("UP"), GetAppCenter()->GetUserDataPath());
}

TEST_F(BackGUITest, GuiStoreGetsDefaultsInOrderAndKeepsStoredValues)
{
    FakeClock clock;
    StartModules();
    InitGui();
    const QString store = GetAppCenter()->GetUserDataPath() + "config.cfg";
    const QByteArray text = OpensslDecipher(store);
    EXPECT_EQ(KeysOf(text), (QStringList{"tree_view_hidden", "tree_view_file", "auto_start", "calculate_date",
                                         "calculate_nbf", "calculate_nbm", "calculate_size", "restore_path",
                                         "restore_overwrite", "restore_origin"}));
    C_RJConfigFile& gui_store = gui->GetGuiStore();
    EXPECT_EQ(gui_store.Get("tree_view_file"), "1");
    EXPECT_EQ(gui_store.Get("auto_start"), "1");
    EXPECT_EQ(gui_store.Get("calculate_date"), "2026-01-05 10:00:00");
    EXPECT_EQ(gui_store.Get("restore_path"), QDir::homePath());
    EXPECT_EQ(gui->windowTitle(), "Solvanta");

    // A stored empty value wins over the default.
    gui_store.Set("restore_path", "");
    gui_store.Set("tree_view_hidden", "1");
    ASSERT_TRUE(gui_store.Save(true));
    StopModules();
    StartModules();
    InitGui();
    EXPECT_EQ(gui->GetGuiStore().Get("restore_path"), "");
    EXPECT_EQ(gui->GetGuiStore().Get("tree_view_hidden"), "1");
}

TEST_F(BackGUITest, HiddenGuiRecordedOnlyOnceShownAtStart)
{
    struct Case {
        const char* stored;
        bool showAtStart;
        bool hideBeforeShut;
        const char* expected;
        bool visibleAfterShow;
    };
    const Case cases[] = {
        {"1", false, false, "1", false},   // a delayed start that ends early stays hidden
        {"1", true, false, "1", false},
        {"0", true, false, "0", true},
        {"", true, true, "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        StartModules();
        InitGui();
        gui->GetGuiStore().Set("hidden_gui", c.stored);
        if (c.showAtStart) {
            gui->ShowAtStart();
            EXPECT_EQ(gui->isVisible(), c.visibleAfterShow);
        }
        if (c.hideBeforeShut)
            gui->hide();
        EXPECT_TRUE(gui->ModuleShut());
        C_RJConfigFile saved(GetAppCenter()->GetUserDataPath() + "config.cfg");
        ASSERT_TRUE(saved.Load(true));
        EXPECT_EQ(saved.Get("hidden_gui"), c.expected);
        EXPECT_FALSE(gui->isVisible());
        StopModules();
    }
}
