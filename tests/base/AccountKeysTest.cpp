/*
 * Checks how C_RJAccountKeys judges the account entries of a settings store. Salvage gets loose
 * key and value pairs and either moves the account into the store or leaves the store's values
 * alone; Present and CipherKeysPresent then tell what a store holds.
 */
#include "base/AccountKeys.h"
#include "base/ConfigFile.h"

#include <gtest/gtest.h>

namespace {

using Entries = std::vector<std::pair<QString, QString>>;

// The keys hold '=', a space and an accented letter on purpose: such characters are valid in a
// key. Tests below rely on the order, with login second and clef2 last.
const Entries kAccount = {
    {"serial", "TEST0001"}, {"login", "TEST0001"}, {"clef1", "k1=x"}, {"clef2", "k2 \u00e9"}};

// Works on a copy, so kAccount stays intact for the other cases.
Entries With(const QString& key, const QString& value)
{
    Entries entries = kAccount;
    for (auto& entry : entries) {
        if (entry.first == key)
            entry.second = value;
    }
    return entries;
}

// A store that fails its check gives up the account only when its four
// entries read as the program wrote them: all four or none.
TEST(AccountKeys, SalvageTakesTheWholeAccountOrNothing)
{
    // The repeated value is identical to the first, yet the duplicate alone is enough for a
    // refusal.
    Entries twice = kAccount;
    twice.emplace_back("clef1", "k1=x");
    Entries missing = kAccount;
    missing.pop_back();
    Entries withoutLogin = kAccount;
    withoutLogin.erase(withoutLogin.begin() + 1);
    Entries among = {{"proxyhost", "p"}};
    among.insert(among.end(), kAccount.begin(), kAccount.end());
    const struct {
        const char* what;
        Entries entries;
        bool taken;
    } cases[] = {
        {"the four as written, among other lines", among, true},
        {"an empty login, as before a start copies the serial", With("login", ""), true},
        {"no login at all", withoutLogin, true},
        {"a login other than the serial", With("login", "TEST0002"), false},
        {"a serial that is no account name", With("serial", "TEST 0001"), false},
        {"an empty serial", With("serial", ""), false},
        {"an empty key", With("clef2", ""), false},
        {"a key with a control character", With("clef1", "k1\x01x"), false},
        {"a key with an undecodable byte", With("clef1", QString::fromUtf8("k1\xff")), false},
        {"a key given twice", twice, false},
        {"a key missing", missing, false},
    };
    for (const auto& c : cases) {
        C_RJConfigFile store;
        // The store starts with an empty serial and its own proxyhost, so a wrongly copied entry
        // shows up.
        store.Set("serial", "");
        store.Set("proxyhost", "default");
        EXPECT_EQ(C_RJAccountKeys::Salvage(store, c.entries), c.taken) << c.what;
        EXPECT_EQ(C_RJAccountKeys::Present(store), c.taken) << c.what;
        EXPECT_EQ(store.Get("clef1"), c.taken ? "k1=x" : "") << c.what;
        // An accepted account ends with login equal to serial, even where the login was empty or
        // absent.
        EXPECT_EQ(store.Get("login"), c.taken ? "TEST0001" : "") << c.what;
        EXPECT_EQ(store.Get("proxyhost"), "default") << c.what << ": nothing else is taken";
    }
}

TEST(AccountKeys, BackupsNeedBothKeysAndTheProgramTheAccountToo)
{
    C_RJConfigFile store;
    EXPECT_FALSE(C_RJAccountKeys::CipherKeysPresent(store));
    store.Set("clef1", "a");
    EXPECT_FALSE(C_RJAccountKeys::CipherKeysPresent(store));
    store.Set("clef2", "b");
    EXPECT_TRUE(C_RJAccountKeys::CipherKeysPresent(store));
    // Both keys without a serial are enough for CipherKeysPresent but not for Present. Login is
    // never set here, so Present does not depend on it.
    EXPECT_FALSE(C_RJAccountKeys::Present(store));
    store.Set("serial", "TEST0001");
    EXPECT_TRUE(C_RJAccountKeys::Present(store));
}

} // namespace
