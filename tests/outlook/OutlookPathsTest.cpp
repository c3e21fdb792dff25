/*
 * Checks the string helpers behind Outlook folder paths and sent times on plain values, with no
 * store involved. Paths are split, given backslashes, trimmed, reduced to their store and compared
 * with a folder's prefix. The path tests run tables of inputs and print the input of a row that
 * fails.
 */
#include "outlook/FolderPaths.h"
#include "outlook/MessageList.h"

#include <gtest/gtest.h>

namespace {

using namespace outlook;
using Pieces = std::vector<std::string>;

TEST(OutlookPathsTest, SplitWideKeepsEveryPiece)
{
    const std::pair<std::string, Pieces> cases[] = {
        {"", {""}}, {"a", {"a"}}, {"a\\b", {"a", "b"}}, {"\\", {"", ""}}, {"a\\\\b\\", {"a", "", "b", ""}},
    };
    for (const auto& [text, pieces] : cases)
        EXPECT_EQ(SplitWide(text, '\\'), pieces) << text;
}

TEST(OutlookPathsTest, SeparatorsAndStoreParts)
{
    EXPECT_EQ(WithBackslashes("/a/b\\c/"), "\\a\\b\\c\\");
    const std::pair<std::string, std::string> trims[] = {
        {"\\\\a\\b\\\\", "a\\b"}, {"a", "a"}, {"\\", ""}, {"", ""}, {"\\\\\\", ""}, {"a\\\\b", "a\\\\b"},
    };
    for (const auto& [path, trimmed] : trims)
        EXPECT_EQ(TrimSeparators(path), trimmed) << path;
    // The store stands between two leading separators and a third one, so \\Store without the
    // third has none.
    const std::pair<std::string, std::string> stores[] = {
        {"\\\\Store\\A\\B", "Store"},
        {"\\\\Store", ""},
        {"\\\\Store\\", "Store"},
        {"", ""},
        {"\\", ""},
        {"\\\\\\A", ""},
    };
    for (const auto& [path, store] : stores)
        EXPECT_EQ(StorePart(path), store) << path;
}

TEST(OutlookPathsTest, PathsNameAFolderAsItsPrefixOrWithSeparatorsAround)
{
    const std::string prefix = "\\S\\A";
    const struct {
        std::string path;
        bool names, reaches;
    } cases[] = {
        {"\\S\\A", true, true},     {"\\\\S\\A\\", true, true}, {"\\S\\A\\", false, true},
        {"\\\\S\\A", false, false}, {"\\S\\A\\B", false, true}, {"\\\\S\\A\\B\\", false, true},
        {"\\S\\AB", false, false},  {"\\S", false, false},      {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathNamesFolder(c.path, prefix), c.names) << c.path;
        EXPECT_EQ(PathReaches(c.path, prefix), c.reaches) << c.path;
    }
}

TEST(OutlookPathsTest, SentTimesAlwaysShowTheTime)
{
    EXPECT_EQ(FormatSentOn({2008, 6, 3, 0, 0, 0}), "03/06/2008 00:00:00");
    // The day comes first, and each part is padded, so 7 seconds show as 07.
    EXPECT_EQ(FormatSentOn({1999, 12, 31, 23, 59, 7}), "31/12/1999 23:59:07");
}

} // namespace
