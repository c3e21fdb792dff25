/*
 * Runs the compare of local files against a backup listing on small cases with known answers, then
 * on random ones. The fixture writes listing lines to a file and sorts them, fills containers with
 * file entries, and turns results into short texts. A local item missing from the listing is
 * expected as new, one whose date or size differs as changed, and a matching one gives no result.
 * Counting containers show how often items are fetched and let a test step in during a run.
 */
#include "data/Compare.h"

#include "CompareProperty.h"
#include "DataTestItems.h"
#include "data/DataFile.h"
#include "data/RJBackVaultFile.h"
#include "support/RecordingSink.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

namespace {

class CompareTest : public TempEnvTest {
protected:
    void SetUp() override { SetTestSpecialFolders(env.Root()); }

    // Lines may be given in any order, as they are sorted here. Each call overwrites the same
    // file, so a test should work with one listing at a time.
    std::unique_ptr<RJBackVaultFile> Listing(const QByteArray& lines)
    {
        WriteAll(env.Path("listvault"), lines);
        auto list = std::make_unique<RJBackVaultFile>(env.Path("listvault"), true);
        list->Sort(true);
        return list;
    }

    static void AddFile(C_RJDataFileContainer& c, const QString& path, const QString& date, const QString& size)
    {
        const C_RJDataFileInfo info(path, date, size, C_RJDataFileInfo::FlagFile);
        c.Add(&info);
    }

    // Gives "name:new" or "name:changed" in result order. It uses each item without a null check,
    // so it suits only results whose entries lead to an item.
    static QStringList Entries(C_RJDataResultContainer* results)
    {
        QStringList out;
        for (quint32 i = 0; i < results->GetCount(); ++i) {
            auto item = results->Get(i);
            out << item->GetName() + (item->IsChanged() ? ":changed" : ":new");
        }
        return out;
    }

    RecordingLogger log;
};

// The date in the listing lines that are meant to match; a file with this date and the listed size
// is unchanged.
const char* kDate = "2008-01-02 10:00:00";

// /d/a is not listed, /d/b matches in date and size, and /d/c has the listed size but another
// date. That leaves two results and 10 + 30 = 40 bytes.
TEST_F(CompareTest, NewAndChangedItems)
{
    C_RJDataFileContainer local;
    AddFile(local, "/d/a", kDate, "10");
    AddFile(local, "/d/b", kDate, "20");
    AddFile(local, "/d/c", kDate, "30");
    auto list = Listing("0|0|/d/c|r|30|x|y|z|1|2008-05-05 10:00:00|2\n"
                        "0|0|/d/b|r|20|x|y|z|1|2008-01-02 10:00:00|2\n");
    C_RJDataLVFormat remote(list.get(), false);
    remote.SetWalkBack(true);
    C_RJCompare compare({&local}, &remote);
    EXPECT_TRUE(log.Has("C_RJCompare::C_RJCompare()"));
    compare.Run();
    EXPECT_EQ(compare.GetCount(), 2u);
    EXPECT_EQ(compare.GetTotal(), 40u);
    EXPECT_EQ(Entries(compare.GetResults()), QStringList({"/d/a:new", "/d/c:changed"}));
}

// The smallest listing with something to search: the path sought is the line itself, sorts before
// it or sorts after it. One fetch must settle each case, so a search that looks at the line twice
// or steps past an end fails here.
TEST_F(CompareTest, ProbesOfAOneLineListing)
{
    auto list = Listing("0|0|/d/m|r|1|x|y|z|1|2008-01-02 10:00:00|2\n");
    C_RJDataLVFormat lv(list.get(), false);
    struct Case {
        const char* path;
        quint32 kept;
        int probes;
    };
    const Case cases[] = {{"/d/m", 0, 1}, {"/d/a", 1, 1}, {"/d/z", 1, 1}};
    for (const Case& c : cases) {
        C_RJDataFileContainer local;
        AddFile(local, c.path, kDate, "1");
        CountingContainer remote(&lv);
        C_RJCompare compare({&local}, &remote);
        compare.Run();
        EXPECT_EQ(compare.GetCount(), c.kept) << c.path;
        EXPECT_EQ(remote.gets, c.probes) << c.path;
    }
}

TEST_F(CompareTest, NoListingMakesEveryItemNew)
{
    C_RJDataFileContainer local, empty;
    AddFile(local, "/d/a", kDate, "1");
    AddFile(local, "/d/b", kDate, "2");
    auto list = Listing("");
    C_RJDataLVFormat remote(list.get(), false);
    // The casts give both entries one type, which the braced list needs. An empty listing and no
    // listing at all must come out the same.
    for (I_RJDataContainer* r : {static_cast<I_RJDataContainer*>(&remote), static_cast<I_RJDataContainer*>(nullptr)}) {
        C_RJCompare compare({&empty, &local}, r);
        compare.Run();
        EXPECT_EQ(compare.GetCount(), 2u);
        EXPECT_EQ(compare.GetTotal(), 3u);
        EXPECT_EQ(Entries(compare.GetResults()), QStringList({"/d/a:new", "/d/b:new"}));
    }
}

TEST_F(CompareTest, ResultEntryNamesTheContainerAndItem)
{
    // The first container stays empty, so the entry below finds its item only if its container
    // number is respected.
    C_RJDataFileContainer first, second;
    for (int i = 0; i < 9; ++i)
        AddFile(second, QStringLiteral("/d/%1").arg(i), kDate, "1");
    C_RJDataResultContainer results({&first, &second});
    // Container 1, item 7, changed: written as "1|7|1".
    const C_RJDataResultInfo entry(1, 7, true);
    EXPECT_EQ(entry.ToString(), "1|7|1");
    ASSERT_TRUE(results.Add(&entry));
    // An entry for a container that does not exist is still accepted and counted; it shows only
    // when fetched, as null.
    const C_RJDataResultInfo outside(5, 0, false);
    ASSERT_TRUE(results.Add(&outside));
    const C_RJDataFileInfo notAResult;
    EXPECT_FALSE(results.Add(&notAResult));
    ASSERT_EQ(results.GetCount(), 2u);
    auto item = results.Get(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetName(), "/d/7");
    EXPECT_TRUE(item->IsChanged());
    EXPECT_EQ(results.Get(1), nullptr);  // no such container
    // Past the end: two entries are held, at 0 and 1.
    EXPECT_EQ(results.Get(2), nullptr);
    EXPECT_FALSE(results.Merge(&results));
}

TEST_F(CompareTest, CancelKeepsWhatWasFound)
{
    C_RJDataFileContainer files;
    for (int i = 0; i < 5; ++i)
        AddFile(files, QStringLiteral("/d/%1").arg(i), kDate, "4");
    CountingContainer local(&files);
    C_RJCompare compare({&local}, nullptr);
    // Set after the compare is built because the hook needs it. The cancel arrives while item 1 is
    // being fetched; that item is still kept, and item 2 is no longer asked for. So two fetches,
    // two results and 2 x 4 = 8 bytes.
    local.onGet = [&](quint32 index) {
        if (index == 1)
            compare.Cancel(0);
    };
    compare.Run();
    EXPECT_EQ(compare.GetCount(), 2u);
    EXPECT_EQ(compare.GetTotal(), 8u);
    EXPECT_EQ(local.gets, 2);
    compare.ResetCancel();
}

// Three of the five lines yield null. Both local files match their line in date and size, so a
// count of 0 means that the search found both in spite of the gaps; a file it missed would be
// reported as new.
TEST_F(CompareTest, NullRemoteEntriesAreSearchedAround)
{
    C_RJDataFileContainer local;
    AddFile(local, "/d/b", kDate, "1");
    AddFile(local, "/d/y", kDate, "1");
    // Mail lines without a factory and a line of another kind give no item.
    auto list = Listing("0|0|/d/b|r|1|x|y|z|1|2008-01-02 10:00:00|2\n"
                        "1|8|Inbox|5|s|f|d|0|m|a|b|1|c|2\n"
                        "1|9|Inbox|5|s|f|d|0|m|a|b|1|c|2\n"
                        "2|0|x|r|1|x|y|z|1|d|2\n"
                        "0|0|/d/y|r|1|x|y|z|1|2008-01-02 10:00:00|2\n");
    C_RJDataLVFormat remote(list.get(), false);
    remote.SetWalkBack(true);
    C_RJCompare compare({&local}, &remote);
    compare.Run();
    EXPECT_EQ(compare.GetCount(), 0u);
}

TEST_F(CompareTest, EqualsALinearScan)
{
    // Each seed runs twice on the same listing: first the mail lines give no item, then the
    // factory turns them into items that the search has to order against files. A failure text
    // names the seed when results differ, which is enough to repeat the case.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const QString withoutMail = CheckCompareAgainstLinearScan(seed, env.Root(), nullptr);
        EXPECT_TRUE(withoutMail.isEmpty()) << withoutMail.toStdString();
        const QString withMail = CheckCompareAgainstLinearScan(seed, env.Root(), TestMailFactory());
        EXPECT_TRUE(withMail.isEmpty()) << withMail.toStdString();
    }
}

} // namespace
