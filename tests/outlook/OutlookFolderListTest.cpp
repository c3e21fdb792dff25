/*
 * Checks which folders the folder list writes, with which numbers, and which stores it leaves out
 * because an IMAP account bears their name. Those names come from the account keys of the Outlook
 * profiles in the registry, so the tests delete or seed such keys, call FolderList and read the
 * file back. The last test feeds the name decoder directly and needs no store.
 */
#include "OutlookFixture.h"

#include "outlook/ImapAccounts.h"
#include "platform/RegistryStore.h"

namespace {

using OutlookFolderListTest = OutlookTest;

// The manifest's listed folders as the list writes them.
QStringList ExpectedList(const QJsonObject& manifest)
{
    // Folders that are not listed give no line, but the others keep their numbers, which is where
    // the gaps come from.
    QStringList lines;
    for (const QJsonValue& f : manifest["folders"].toArray())
        if (f["listed"].toBool())
            lines << QStringLiteral("%1|%2|%3")
                         .arg(f["number"].toInt())
                         .arg(f["name"].toString())
                         .arg(f["parentNumber"].toInt());
    return lines;
}

TEST_F(OutlookFolderListTest, ListEqualsTheManifestsListedFoldersByteForByte)
{
    const QString list = env.Path("oefl");
    // Older text is in place beforehand, so a list that was appended to it would fail the byte
    // comparison.
    WriteAll(list, "an older list that is longer than the new one\r\n");
    ASSERT_EQ(FolderList(list), 1);
    // join() puts CR LF only between lines, so the last one gets its own.
    EXPECT_EQ(ReadAll(list), ExpectedList(manifest).join("\r\n").toUtf8() + "\r\n");
    // What the manifest stands for, written out: numbers with gaps where a
    // folder was met and left out; '|', '/' and accents kept; the local
    // "Projets" listed although an IMAP account has its name.
    EXPECT_EQ(Lines(list),
              QStringList({"2|Dossiers personnels|0", QString::fromUtf8("3|Bo\u00eete de r\u00e9ception|2"),
                           "4|Projets|3", "5|a|b|4", "7|x/y|3",
                           QString::fromUtf8("8|\u00c9l\u00e9ments envoy\u00e9s|2")}));
}

TEST_F(OutlookFolderListTest, WithoutImapAccountsTheirStoresAreListed)
{
    plat::RegistryStore().DeleteKey("HKEY_CURRENT_USER", kOutlookProfiles + "\\Outlook\\00000001");
    const QString list = env.Path("oefl");
    ASSERT_EQ(FolderList(list), 1);
    // mid(6) skips the six lines of the full list above. The jump from 8 to 10 is again a folder
    // that was met and left out, and INBOX names 10 as its parent.
    EXPECT_EQ(Lines(list).mid(6), QStringList({"10|imap.example.org|0", "11|INBOX|10"}))
        << "the other account's store stays out";
}

// The IMAP values of one account key, each row a key's values in order:
// which stores the list leaves out besides the folders that are not mail.
TEST_F(OutlookFolderListTest, ImapValuesPairWithinOneKeyInEitherOrder)
{
    const QString profile = kOutlookProfiles + "\\Other\\";
    struct Value {
        const char* name;
        QByteArray data;
    };
    const QByteArray imapName = AccountNameData("imap.example.org");
    const QByteArray projets = AccountNameData("Projets");
    // Seven letters of two bytes make 14, without the two zero bytes that would end the name. The
    // length is given because the text itself holds zeros.
    const QByteArray noNul = QByteArray("P\0r\0o\0j\0e\0t\0s\0", 14);
    struct Case {
        const char* what;
        // Each inner list becomes one account key, its values seeded in this order. That lets a
        // case put name and server into one key or into two.
        QList<QList<Value>> keys;
        QStringList leftOut; // the stores named like an account
    } cases[] = {
        {"name then server", {{{"Account Name", imapName}, {"IMAP Server", "x"}}}, {"imap.example.org"}},
        {"server then name", {{{"IMAP Server", "x"}, {"Account Name", projets}}}, {"Projets"}},
        {"a server in a key without a name takes no name from the key before",
         {{{"Account Name", projets}}, {{"IMAP Server", "x"}}},
         {}},
        {"a name without a server", {{{"Account Name", imapName}, {"POP3 Server", "x"}}}, {}},
        {"a name without its NUL", {{{"Account Name", noNul}, {"IMAP Server", "x"}}}, {"Projets"}},
        {"a name of odd length", {{{"Account Name", noNul + 'Z'}, {"IMAP Server", "x"}}}, {"Projets"}},
        {"an empty name", {{{"Account Name", QByteArray()}, {"IMAP Server", "x"}}}, {}},
        {"a name of one byte", {{{"Account Name", "P"}, {"IMAP Server", "x"}}}, {}},
        {"names containing the words", {{{"My IMAP Server 2", "x"}, {"001f Account Name", projets}}}, {"Projets"}},
    };
    const QStringList stores = {"imap.example.org", "Projets"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::RegistryStore registry;
        QStringList profiles;
        registry.SubKeys("HKEY_CURRENT_USER", kOutlookProfiles, &profiles);
        // Clears the account keys of every profile, those of the case before included, so that
        // only this case's keys decide.
        for (const QString& p : profiles) {
            QStringList keys;
            registry.SubKeys("HKEY_CURRENT_USER", kOutlookProfiles + '\\' + p, &keys);
            for (const QString& k : keys)
                registry.DeleteKey("HKEY_CURRENT_USER", kOutlookProfiles + '\\' + p + '\\' + k);
        }
        int key = 0;
        for (const QList<Value>& values : c.keys) {
            // The keys are named "1", "2" and so on, which puts the name's key ahead of the
            // server's in the case with two.
            const QString path = profile + QString::number(++key);
            for (const Value& v : values)
                SeedRegistryValue("HKEY_CURRENT_USER", path, v.name, "REG_BINARY", v.data);
        }
        const QString list = env.Path("oefl");
        ASSERT_EQ(FolderList(list), 1);
        const QStringList lines = Lines(list);
        for (const QString& store : stores) {
            const bool listed = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
                // Parent 0 marks a store. The folder "Projets" inside the inbox, "4|Projets|3",
                // must not pass for the store of that name.
                return line.endsWith('|' + store + "|0");
            });
            // Both stores are checked in each case, so leaving out one too many fails as well as
            // one too few.
            EXPECT_EQ(listed, !c.leftOut.contains(store)) << store.toStdString();
        }
    }
}

TEST(ImapAccountsTest, AccountNamesDecodeUpToTheirFirstNul)
{
    // The data is UTF-16 with the low byte first and the answer UTF-8: E9 00 AC 20 is U+00E9 and
    // U+20AC, hence C3 A9 E2 82 AC. Decoding stops at the first zero unit, so the 'z' is lost, and
    // an odd last byte is dropped, so "A\0b" gives "A".
    const std::pair<QByteArray, std::string> cases[] = {
        {QByteArray("A\0b\0\0\0z\0", 8), "Ab"}, {QByteArray("A\0b\0", 4), "Ab"},
        {QByteArray("A\0b", 3), "A"},           {QByteArray(), ""},
        {QByteArray("\0\0A\0", 4), ""},         {QByteArray("\xe9\0\xac\x20", 4), "\xc3\xa9\xe2\x82\xac"},
        {QByteArray("\x00\xd8", 2), "?"}, // a lone surrogate
    };
    for (const auto& [data, text] : cases)
        EXPECT_EQ(outlook::DecodeAccountName(data), text) << data.toHex().toStdString();
}

} // namespace
