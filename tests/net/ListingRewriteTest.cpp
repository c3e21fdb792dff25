// The listing rewrite checked line by line and against awk over the same input.
#include "net/ListingRewrite.h"
#include "support/Process.h"
#include "support/RecordingSink.h"
#include "support/TempEnv.h"

namespace {

// The rewrite as an awk program (fields split at '|', lines of 10 fields or
// more with a mailer code in field 1 and a stored path ending in "#mailwab" +
// that code + ".w$$").
const char kAwkRewrite[] =
    "BEGIN{OFS=\"|\"} $1==\"0\" && $2 ~ /^[5-9]$/ && NF>=10 && (n=split($3,p,\"/\")) && p[n]==\"#mailwab\"$2\".w$$\" "
    "{print \"1\",$2,\"$$Address Book\",$5,\"#mailwab\"$2\".w$$\",\".\",$10,\"0\",$4,$6,$7,\"1\",\"0\",\"1\";next} {print}";

// Runs one listing through real files, as RewriteListing() takes paths. The target is the same for
// each call within a test, so a later result also has to replace the earlier one completely.
class ListingRewriteTest : public TempEnvTest {
protected:
    QByteArray Rewrite(const QByteArray& listing)
    {
        WriteAll(env.Path("listing.txt"), listing);
        EXPECT_TRUE(RewriteListing(env.Path("listing.txt"), env.Path("listvault")));
        return ReadAll(env.Path("listvault"));
    }
};

TEST_F(ListingRewriteTest, AddressBookLinesBecomeMailItems)
{
    // In the first case the path ends in "#mailwab7.w$$" and field 2 is 7, so the line becomes a
    // mail item of 14 fields: field 5 (1699999999) goes to place 4, field 10 (the date) to place
    // 7, and fields 4, 6 and 7 (2048, 3, 5) to places 9 to 11. Fields 8, 9 and 11 are dropped. A
    // carriage return disappears from a rewritten line but stays in a copied one. In the last case
    // "||" does not end the path field, so r1 is still field 4.
    const struct {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"0|7|/home/u/.wab/#mailwab7.w$$|2048|1699999999|3|5|$0A1B2C3D|1|2024-01-02 03:04:05|2\n",
         "1|7|$$Address Book|1699999999|#mailwab7.w$$|.|2024-01-02 03:04:05|0|2048|3|5|1|0|1\n"},
        {"0|6|#mailwab6.w$$|r1|4|5|6|7|8|d\r\n", "1|6|$$Address Book|4|#mailwab6.w$$|.|d|0|r1|5|6|1|0|1\n"},
        {"0|7|a|b|c|d|e|f|g.w$$|h\r\n", "0|7|a|b|c|d|e|f|g.w$$|h\r\n"},   // no "#mailwab": unchanged
        {"0|1|#mailwab|3|4|5|6|7|8|9\n", "0|1|#mailwab|3|4|5|6|7|8|9\n"},  // no ".w$$"
        {"1|2|#mailwab|x.w$$|4|5|6|7|8|9\n", "1|2|#mailwab|x.w$$|4|5|6|7|8|9\n"},
        {"0|a|b\n0|c|d", "0|a|b\n0|c|d\n"},                                 // a last line gets its line feed
        {"", ""},
        // Plain files whose names only look like an address book stay file lines.
        {"0|0|/d/#mailwab|x.w$$|r1|4|5|6|7|8|d|2\n", "0|0|/d/#mailwab|x.w$$|r1|4|5|6|7|8|d|2\n"},
        {"0|0|/d/copy of #mailwab7.w$$|r1|4|5|6|7|8|d|2\n", "0|0|/d/copy of #mailwab7.w$$|r1|4|5|6|7|8|d|2\n"},
        {"0|0|/d/#mailwab7.w$$.txt|r1|4|5|6|7|8|d|2\n", "0|0|/d/#mailwab7.w$$.txt|r1|4|5|6|7|8|d|2\n"},
        {"0|0|/d/#mailwab7.w$$|r1|4|5|6|7|8|d|2\n", "0|0|/d/#mailwab7.w$$|r1|4|5|6|7|8|d|2\n"},   // code is not field 1
        {"0|0|/d/#mailwab0.w$$|r1|4|5|6|7|8|d|2\n", "0|0|/d/#mailwab0.w$$|r1|4|5|6|7|8|d|2\n"},   // a file category
        {"0|4|/d/#mailwab4.w$$|r1|4|5|6|7|8|d|2\n", "0|4|/d/#mailwab4.w$$|r1|4|5|6|7|8|d|2\n"},
        {"0|4|#mailwab7.w$$/notes|r1|4|5|6|7|8|d|2\n", "0|4|#mailwab7.w$$/notes|r1|4|5|6|7|8|d|2\n"},
        {"0|77|/d/#mailwab77.w$$|r1|4|5|6|7|8|d|2\n", "0|77|/d/#mailwab77.w$$|r1|4|5|6|7|8|d|2\n"},
        {"0|8|/a||b/#mailwab8.w$$|r1|4|5|6|7|8|d\n",                      // a doubled '|' in the path
         "1|8|$$Address Book|4|#mailwab8.w$$|.|d|0|r1|5|6|1|0|1\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rewrite(c.in), c.out) << c.in.toStdString();
}

// The first line matches by code and path but has six fields, so there is no field 10 to take the
// date from. It is kept as it came, and only this line is logged; the second is no candidate and
// stays silent.
TEST_F(ListingRewriteTest, ShortAddressBookLineIsCopiedAndLogged)
{
    RecordingLogger logger{2};
    EXPECT_EQ(Rewrite("0|6|/b/#mailwab6.w$$|4|5|6\n1|x\n"), "0|6|/b/#mailwab6.w$$|4|5|6\n1|x\n");
    ASSERT_EQ(logger.Entries().size(), 1u);
    EXPECT_EQ(logger.Entries()[0].first, 1);
    EXPECT_TRUE(logger.Entries()[0].second.startsWith("-Error-C_RJBackNet::GetListVault() > "));
}

// Compares a large mixed listing with awk. The input has no carriage returns and no doubled '|',
// because the awk program knows neither rule and would give another result there.
TEST_F(ListingRewriteTest, SameBytesAsAwk)
{
    QByteArray listing;
    for (int i = 0; i < 3000; ++i) {
        switch (i % 5) {
        // Here i is a multiple of 5, so the code is 0 or 5 and half of these 600 lines are
        // rewritten. For i = 5 the result is "1|5|$$Address Book|17000|#mailwab5.w$$|.|2024-01-06
        // 10:00:00|0|15|1|2|1|0|1".
        case 0: listing += "0|" + QByteArray::number(i % 10) + "|/h/a b/#mailwab" + QByteArray::number(i % 10) +
                           ".w$$|" + QByteArray::number(i * 3) + "|17000|1|2|#mailwab|n" + QByteArray::number(i) +
                           ".w$$|2024-01-0" + QByteArray::number(i % 9 + 1) + " 10:00:00\n"; break;
        case 1: listing += "0|3|/h/f" + QByteArray::number(i) + ".txt|12|2024-01-01 00:00:00|x|y|z|w|v\n"; break;
        case 2: listing += "1|4|Inbox/s" + QByteArray::number(i) + "|#mailwab|.w$$\n"; break;
        case 3: listing += "0|1|#mailwab only|2|3|4|5|6|7|8\n"; break;
        // The path carries code 4 or 9 while field 2 is 0, so the two never agree and these lines
        // are copied.
        case 4: listing += "0|0|/h/#mailwab" + QByteArray::number(i % 10) + ".w$$|4|5|6|7|8|9|10|11\n"; break;
        }
    }
    // The last line has no line feed and a path that does not match; awk's print adds the line
    // feed, and the rewrite must do the same.
    listing += "0|9|last|#mailwab|x.w$$|5|6|7|8|9";
    WriteAll(env.Path("listing.txt"), listing);
    ASSERT_TRUE(RewriteListing(env.Path("listing.txt"), env.Path("listvault")));
    const ProgramResult awk = RunProgram("env", {"LC_ALL=C", "awk", "-F|", kAwkRewrite, env.Path("listing.txt")});
    ASSERT_EQ(awk.exitCode, 0) << awk.err.toStdString();
    EXPECT_EQ(ReadAll(env.Path("listvault")), awk.out);
}

// A source that cannot be opened must not leave an empty target behind, which a reader would take
// for a listing without files.
TEST_F(ListingRewriteTest, MissingSourceFails)
{
    EXPECT_FALSE(RewriteListing(env.Path("nothing"), env.Path("listvault")));
    EXPECT_FALSE(QFile::exists(env.Path("listvault")));
}

} // namespace
