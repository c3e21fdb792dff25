#include "mail/StagedFiles.h"

#include "support/TempEnv.h"

#include <QDir>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

class StagedFilesTest : public TempEnvTest {
protected:
    QStringList Entries(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
};

// The files go in together or not at all: when one cannot be put (a folder
// is at its place), those put before it are taken back, the file they
// replaced included, and the private folder goes with what it holds.
TEST_F(StagedFilesTest, FilesArePutTogetherOrNotAtAll)
{
    const QString place = env.Path("place/");
    WriteAll(place + "a", "old a");
    QDir().mkpath(place + "sub");
    const auto stage = [&](C_RJStagedFiles& staged) {
        for (const char* name : {"a", "b", "c"})
            WriteAll(staged.Folder() + name, QByteArray("new ") + name);
        EXPECT_EQ(staged.Names(), QStringList({"a", "b", "c"}));
    };
    {
        C_RJStagedFiles staged(place);
        ASSERT_FALSE(staged.Folder().isEmpty());
        stage(staged);
        errno = 0;
        EXPECT_FALSE(staged.Put({{"a", place + "a"}, {"b", place + "b"}, {"c", place + "sub"}}));
        EXPECT_EQ(errno, EISDIR);
    }
    EXPECT_EQ(Entries(place), QStringList({"a", "sub"}));
    EXPECT_EQ(ReadAll(place + "a"), "old a");

    {
        C_RJStagedFiles staged(place);
        stage(staged);
        EXPECT_TRUE(staged.Put({{"a", place + "a"}, {"b", place + "b"}, {"c", place + "sub/c"}}));
    }
    EXPECT_EQ(Entries(place), QStringList({"a", "b", "sub"}));
    EXPECT_EQ(ReadTree(place), (QMap<QString, QByteArray>{{"a", "new a"}, {"b", "new b"}, {"sub/c", "new c"}}));

    // A folder that cannot be made there stages nothing.
    EXPECT_TRUE(C_RJStagedFiles(env.Path("missing/")).Folder().isEmpty());
}

} // namespace
