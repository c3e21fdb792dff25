#include "data/ChosenFolders.h"

#include "DataTestItems.h"
#include "data/DataFile.h"
#include "support/TempEnv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class ChosenFoldersTest : public TempEnvTest {
protected:
    void SetUp() override { SetTestSpecialFolders(env.Root()); }

    // A selection file of these lines.
    C_RJChosenFolders Chosen(const QStringList& lines, const QByteArray& tag = "RJ\x01\x01")
    {
        QByteArray text = tag;
        for (const QString& line : lines)
            text += line.toUtf8() + "\n";
        WriteAll(selection, text);
        return C_RJChosenFolders(selection);
    }
    // A listed file: category "0" with its full path, else below that special folder.
    static C_RJDataFileInfo File(const QString& category, const QString& path)
    {
        C_RJDataFileInfo info;
        info.category = category;
        info.storedPath = category == "0" ? path : path.mid(path.indexOf('/', 1) + 1);
        info.path = category == "0" ? path : DecodePathAlias("0|" + category + "|" + info.storedPath);
        return info;
    }

    const QString selection = env.Path("dossiers.txt");
    const QString root = env.Root();
};

// Links are followed down to the folder above the outermost chosen folder
// that holds the file, or to a chosen file's folder; without a choice that
// holds it, down to the special folder of its category, the user's home, or
// the root.
TEST_F(ChosenFoldersTest, TheBaseIsAboveWhatTheUserChose)
{
    const QString home = env.UserHome();
    const QString docs = DecodePathAlias("0|4|");
    ASSERT_TRUE(docs.endsWith('/'));
    const C_RJChosenFolders chosen = Chosen({
        "0|0|" + root + "pub2/",
        "0|0|" + root + "pub2/drop/", // inside the one above
        "0|0|" + root + "one/f.txt",
        "0|0|" + root + "bare", // a folder written without its '/'
        "0|4|Projets/", "-0|0|" + root + "excluded/",
        "1|8|Local Folders/Inbox/", // a mail line
    });
    const struct {
        const char* name;
        C_RJDataFileInfo file;
        QString base;
    } cases[] = {
        {"below a chosen folder", File("0", root + "pub2/drop/authorized_keys"), root},
        {"a chosen file", File("0", root + "one/f.txt"), root + "one/"},
        {"beside a chosen file", File("0", root + "one/g.txt"), "/"},
        {"below a folder written without its '/'", File("0", root + "bare/x/y"), root},
        {"a name that only begins like a chosen folder", File("0", root + "pub2x/a"), "/"},
        {"below an excluded folder", File("0", root + "excluded/a"), "/"},
        {"below a chosen special folder's sub-folder", File("4", "Docs/Projets/a/b.txt"), docs},
        {"below a special folder, not chosen", File("2", "Desk/a/b.txt"), DecodePathAlias("0|2|")},
        {"in the user's home, not chosen", File("0", home + "a/b.txt"), home},
        {"elsewhere, not chosen", File("0", root + "other/a.txt"), "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chosen.BaseOf(c.file), c.base);
    }
    // A selection file that cannot be read chooses nothing.
    for (const C_RJChosenFolders& none : {Chosen({"0|0|" + root + "pub2/"}, "XX\x01\x01"), C_RJChosenFolders()}) {
        EXPECT_EQ(none.BaseOf(File("0", root + "pub2/drop/a")), "/");
        EXPECT_EQ(none.BaseOf(File("0", home + "a/b.txt")), home);
    }
}

} // namespace
