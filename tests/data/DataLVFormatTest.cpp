#include "data/DataLVFormat.h"

#include "DataTestItems.h"
#include "data/DataFile.h"
#include "data/RJBackVaultFile.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

namespace {

class DataLVFormatTest : public TempEnvTest {
protected:
    void SetUp() override { SetTestSpecialFolders(env.Root()); }
    void TearDown() override { SetMailItemFactory(nullptr); }

    // Indexes the lines as the listing, sorted case-sensitively.
    std::unique_ptr<RJBackVaultFile> Listing(const QByteArray& lines, bool sort = true)
    {
        WriteAll(env.Path("listvault"), lines);
        auto list = std::make_unique<RJBackVaultFile>(env.Path("listvault"), true);
        if (sort)
            list->Sort(true);
        return list;
    }

    static const C_RJDataFileInfo& InfoOf(const std::unique_ptr<I_RJData>& item)
    {
        return static_cast<C_RJDataFile*>(item.get())->Info();
    }
};

TEST_F(DataLVFormatTest, LinesThatMakeNoItem)
{
    SetMailItemFactory(TestMailFactory());
    const QByteArray lines = "0|0|/a\n"                                   // fewer than 5 fields
                             "2|0|/a|r|1|x|y|z|1|d|2\n"                   // another kind
                             "x|0|/a|r|1|x|y|z|1|d|2\n"
                             "00|0|/a|r|1|x|y|z|1|d|2\n"                  // not the sort's "0"
                             "0|0|/a|r|1|x|y|z|1\n"                       // a file line of 9 fields
                             "1|4|Inbox|5|subj|from|d|0|mref|a|b|1|c|2\n"  // mailer code 4
                             "1|8|Inbox|5|subj|from|d|0|mref|a|b|1\n";      // a mail line of 12 fields
    auto list = Listing(lines, false);
    C_RJDataLVFormat container(list.get(), false);
    ASSERT_EQ(container.GetCount(), 7u);
    for (quint32 i = 0; i < 7; ++i)
        EXPECT_EQ(container.Get(i), nullptr) << i;
    EXPECT_EQ(container.Get(7), nullptr);
    EXPECT_FALSE(container.Add(nullptr));
    EXPECT_FALSE(container.Merge(&container));
}

TEST_F(DataLVFormatTest, MailLinesGoThroughTheFactory)
{
    auto list = Listing("1|8|In||box|5|subj|from|d|0|mref|a|b|1|c|3x\n", false);
    C_RJDataLVFormat container(list.get(), false);
    EXPECT_EQ(container.Get(0), nullptr);  // no factory installed
    EXPECT_EQ(container.GetKey(), "1|8|In|box/subj");
    EXPECT_EQ(container.GetReference(), "mref");
    EXPECT_EQ(container.GetVersion(), 3);

    QStringList seen;
    SetMailItemFactory([&seen](const QStringList& fields) -> std::unique_ptr<I_RJData> {
        seen = fields;
        return std::make_unique<TestMailItem>(fields[1].toInt());
    });
    auto item = container.Get(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetType(), 8);
    EXPECT_EQ(seen.size(), 14);
    EXPECT_EQ(seen[2], "In|box");
}

TEST_F(DataLVFormatTest, FileLine)
{
    auto list = Listing("0|2|sub/a.txt|ref1|1234|x|y|z|1|2008-01-02 10:00:00|1\n"
                        "0|0|C:/b.txt|ref2|5|x|y|z|0|2008-01-02 10:00:00\n");
    C_RJDataLVFormat container(list.get(), false);
    auto a = container.Get(1);
    ASSERT_NE(a, nullptr);
    const C_RJDataFileInfo& info = InfoOf(a);
    EXPECT_EQ(info.path, env.Root() + "Desk/sub/a.txt");
    EXPECT_EQ(info.category, "2");
    EXPECT_EQ(info.storedPath, "sub/a.txt");
    EXPECT_EQ(info.Size(), 1234);
    EXPECT_EQ(info.version, "1");
    EXPECT_TRUE(info.compress);
    EXPECT_EQ(container.GetReference(), "ref1");
    EXPECT_EQ(container.GetKey(), "0|2|sub/a.txt");
    EXPECT_EQ(container.GetVersion(), 1);

    auto b = container.Get(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(InfoOf(b).version, "2");
    EXPECT_EQ(InfoOf(b).date, "2008-01-02 10:00:00\n");  // the line end stays with the last field
    EXPECT_FALSE(InfoOf(b).compress);
    EXPECT_EQ(InfoOf(b).path, "C:/b.txt");
}

TEST_F(DataLVFormatTest, WalkBackAnswersWithTheNewestVersion)
{
    const QByteArray lines = "0|4|a.txt|old|1|x|y|z|0|2008-01-02 10:00:00|2\n"
                             "0|3|a.txt|fav|1|x|y|z|0|2009-01-01 10:00:00|2\n"
                             "0|4|a.txt|new|1|x|y|z|0|2008-03-04 10:00:00|2\n"
                             "0|4|a.txt|mid|1|x|y|z|0|2008-02-01 10:00:00|2\n"
                             "0|4|b.txt|b|1|x|y|z|0|2007-01-01 10:00:00|2\n";
    auto list = Listing(lines);
    // Sorted: 3/a, 4/a new, 4/a mid, 4/a old, 4/b.
    C_RJDataLVFormat container(list.get(), false);
    container.SetWalkBack(true);
    for (quint32 i = 1; i <= 3; ++i) {
        auto item = container.Get(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(InfoOf(item).date, "2008-03-04 10:00:00") << i;
        EXPECT_EQ(container.GetReference(), "new");
    }
    EXPECT_EQ(InfoOf(container.Get(0)).date, "2009-01-01 10:00:00");  // favourites stay apart
    EXPECT_EQ(InfoOf(container.Get(4)).date, "2007-01-01 10:00:00");

    C_RJDataLVFormat disabled(list.get(), true);
    disabled.SetWalkBack(true);
    EXPECT_EQ(InfoOf(disabled.Get(3)).date, "2008-01-02 10:00:00");
    C_RJDataLVFormat off(list.get(), false);
    EXPECT_EQ(InfoOf(off.Get(2)).date, "2008-02-01 10:00:00");
}

} // namespace
