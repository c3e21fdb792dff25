// The vault's short replies, read without a network.
#include "net/Vault.h"
#include "net/VaultReply.h"
#include "support/RecordingSink.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

namespace {

TEST(VaultReply, ErrorLinesGiveResultCodes)
{
    // A code n from -11 to 29 gives n + 11: 5 becomes 16 and 29 becomes 40. A code outside that
    // range, or text that is no number, gives 1. The code -11 therefore gives 0, the same value as
    // a reply that is no error line. An error line needs three items, "ERROR" in capitals first;
    // with fewer the result is 0.
    const struct {
        const char* reply;
        int result;
    } cases[] = {
        {"ERROR:RJVDP1:5\n", 16},
        {"ERROR:RJVDP1:-11\n", 0},
        {"ERROR:RJVDP1:29\n", 40},
        {"ERROR:RJVDP1:30\n", 1},
        {"ERROR:RJVDP1:-12\n", 1},
        {"ERROR:RJVDP1:99999999999999999999\n", 1},
        {"ERROR:RJVDP1:x\n", 1},
        {"ERROR:RJVDP1:5\r\n", 1},
        {"ERROR:RJVDP1:5", 1},            // no line end: the last digit is taken for it
        {"ERROR:RJVDP1:\n", 1},
        {"ERROR:RJVDP1:", 1},
        {"ERROR:RJBGP_5_2:2\n", 13},
        {"ERROR:RJBGP_5_3:0\n", 11},
        {"ERROR::RJVDP1:5\n", 0},         // "::" is one ':' inside an item: two items
        {"ERROR:RJVDP1", 0},
        {"NOTE:RJVDP1:5\n", 0},
        {"error:RJVDP1:5\n", 0},
        {"", 0},
        {"OK", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(C_RJVault::IsResultError(QString::fromLatin1(c.reply)), c.result) << c.reply;
}

TEST(VaultReply, UnknownTagIsLogged)
{
    // An unknown tag gives 10 whatever its number says: with a known tag the same 5 would give 16.
    RecordingLogger logger(2);
    EXPECT_EQ(C_RJVault::IsResultError("ERROR:XYZ:5\n"), 10);
    EXPECT_EQ(logger.Entries().size(), 1u);
    EXPECT_TRUE(logger.Has("-Error-C_RJVault::IsResultError() > Unknow protocol version : XYZ"));
}

TEST(VaultReply, LoginSizeSpaceAndLinkReaders)
{
    // The result tells whether the reply could be read, the flag whether the login was accepted.
    // "0" is a readable refusal, so its result is 0. An empty reply leaves the flag as the caller
    // set it, so callers must start from a known value.
    const struct {
        const char* reply;
        int result;
        bool accepted;   // starting from true
    } logins[] = {{"1", 0, true}, {"1\n", 0, true}, {"0", 0, false}, {"x", 1, false}, {"", 0, true}};
    for (const auto& c : logins) {
        bool accepted = true;
        EXPECT_EQ(ReadVaultLogin(c.reply, accepted), c.result) << c.reply;
        EXPECT_EQ(accepted, c.accepted) << c.reply;
    }

    // The number follows a single '='; without one the whole text is taken. Text that cannot be
    // read gives 0, as does a number of twenty digits that does not fit in qint64, so 0 alone does
    // not prove an empty file.
    const struct {
        const char* reply;
        qint64 size;
    } sizes[] = {{"SIZE=123", 123}, {"456", 456}, {"SIZE=7\n", 7}, {"A=B=9", 0}, {"SIZE=", 0},
                 {"SIZE=-3", -3},   {"SIZE=99999999999999999999", 0}, {"x", 0}};
    for (const auto& c : sizes)
        EXPECT_EQ(ReadVaultSize(c.reply), c.size) << c.reply;

    // The first ten characters of the first item and the first eleven of the second are dropped
    // unread, the lengths of "SPACE_MAX=" and "SPACE_USED=". That is why ten letters and a 7 give
    // a maximum of 7. An item with nothing after its prefix counts as 0, and an empty reply
    // succeeds without setting either value.
    const struct {
        const char* reply;
        int result;
        qint64 used, maximum;   // -1: left as it was
    } spaces[] = {
        {"SPACE_MAX=100|SPACE_USED=40", 0, 40, 100},
        {"SPACE_MAX=100|SPACE_USED=40|more", 0, 40, 100},
        {"ABCDEFGHIJ7|ABCDEFGHIJK8", 0, 8, 7},     // prefixes go by length
        {"SPACE_MAX=|SPACE_USED=", 0, 0, 0},
        {"ERROR", 1, -1, -1},
        {"ERRORS|x", 1, -1, -1},
        {"SPACE_MAX=100", 1, -1, -1},
        {"", 0, -1, -1},
    };
    for (const auto& c : spaces) {
        // Starting from -1 separates a value left alone from one that was set to 0.
        qint64 used = -1, maximum = -1;
        EXPECT_EQ(ReadVaultSpace(c.reply, used, maximum), c.result) << c.reply;
        EXPECT_EQ(used, c.used) << c.reply;
        EXPECT_EQ(maximum, c.maximum) << c.reply;
    }

    QString link = "old", key = "old";
    // A reply that is refused leaves the old link in place.
    EXPECT_FALSE(ReadVaultLink("no bar", link, key));
    EXPECT_EQ(link, "old");
    // The link is the first item joined to the second, and the key is the second alone. In
    // "a||b|c" the doubled bar belongs to the first item, so the items are "a|b" and "c" and the
    // link is "a|bc".
    EXPECT_TRUE(ReadVaultLink("https://h/vault/link/|k1|x", link, key));
    EXPECT_EQ(link, "https://h/vault/link/k1");
    EXPECT_EQ(key, "k1");
    EXPECT_TRUE(ReadVaultLink("a||b|c", link, key));
    EXPECT_EQ(link, "a|bc");
}

// Process-wide settings: each test runs in its own process, so no client exists yet.
TEST(VaultSettings, CredentialsFollowTheirTable)
{
    TempEnv env;
    EXPECT_TRUE(C_RJVault::SetCredentials("alice", "pw"));   // no client yet: nothing stored
    EXPECT_EQ(C_RJVault::GetLogin(), "");
    C_RJVault client;
    // The steps build on each other and must keep their order. The result is true only when a
    // stored login that is not empty gets a different pair. "carol" gives false because the step
    // before it emptied the login. False is no refusal: the new login is stored in each step.
    const struct {
        const char* login;
        const char* password;
        bool result;
    } steps[] = {
        {"alice", "pw", false},   // stored login was empty
        {"alice", "pw", false},   // same pair
        {"alice", "pw2", true},
        {"bob", "pw2", true},
        {"", "", true},
        {"carol", "x", false},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(C_RJVault::SetCredentials(s.login, s.password), s.result) << s.login << " " << s.password;
        EXPECT_EQ(C_RJVault::GetLogin(), s.login);
    }
}

TEST(VaultSettings, PlainUrlIsRefusedAndNothingIsSent)
{
    TempEnv env;
    // Created before the client, so that the message of its constructor is recorded as well.
    RecordingLogger logger(4);
    C_RJVault::SetVaultUrl("http://127.0.0.1:9/vault/");
    EXPECT_TRUE(logger.Has("-Error-C_RJVault::SetVaultUrl() > refused URL, https only"));
    C_RJVault client;
    EXPECT_EQ(client.Init(0), true);
    EXPECT_EQ(client.IsAvailable(), 1);
    C_RJVault::SetCredentials("alice", "pw");
    qint64 used = 0, maximum = 0;
    // The refused address is 25 characters long, yet the request fails on a URL shorter than 8. So
    // the address was not kept, and both calls end with 3 before connecting.
    EXPECT_EQ(client.Req_INFO(&used, &maximum), 3);
    bool accepted = false;
    EXPECT_EQ(client.Req_CHECKLOGIN(accepted, "alice", "pw"), 3);
    EXPECT_TRUE(logger.Has("-Error-C_RJNet::RequestForm() > url length < 8"));
    EXPECT_TRUE(logger.Has("C_RJVault::C_RJVault()"));
    EXPECT_TRUE(logger.Has("C_RJVault::Init()"));
}

} // namespace
