/*
 * Runs the contacts compare against a seeded store and its encrypted index file, and checks the
 * answer together with what the compare leaves on disk. The answers are 1 for a difference or a
 * missing index, 0 for no change and -1 for a failure. Tests usually lay an index down with a
 * first compare, disturb the contacts, the file, the password or the disk, and compare again. A
 * further compare that answers 0 shows that the new index was stored. PlainIndex turns the index
 * back into lines, one contact each, with fields parted by '|'.
 */
#include "ContactsFixture.h"
#include "IndexReference.h"

#include "outlook/CodeFile3DES.h"
#include "outlook/Hashes.h"
#include "support/PlatformSeeds.h"
#include "support/SmallDisk.h"

#include <QRegularExpression>

#include <functional>

namespace {

using OutlookContactsIndexTest = OutlookContactsTest;

TEST_F(OutlookContactsIndexTest, FirstCompareWritesTheIndexTheNextFindsNoChange)
{
    EXPECT_EQ(Compare(), 1);
    ASSERT_TRUE(QFile::exists(Index()));
    EXPECT_FALSE(QFile::exists(DataRoot() + "data/OlContacts.tmp"));
    EXPECT_EQ(PlainIndex(env, Index()),
              QStringList({QString::fromUtf8("Jean Dupont|Quintel|xmpp:jean@example.org|Ventes|Directeur|Jr."),
                           "Marie Curie|||||"}));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(Index()).constData(), &st), 0);
    // The mask drops the file type bits, which st_mode holds beside the permissions; without it
    // the comparison with 0600 would fail for a regular file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(DataRoot() + "data").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(Compare(), 0);
    EXPECT_EQ(plat::OutlookCoDepth(), 2) << "each compare returns with the runtime one higher";
}

// Each change against an index of the seeded contacts, then a second compare.
TEST_F(OutlookContactsIndexTest, ChangesAndWhatIsNoChange)
{
    // The cases share one store and build on each other: "added" brings the two seeded contacts to
    // three, "deleted" takes them back to two, and the next cases need both ids [0] and [1].
    // Moving a case can therefore change its answer.
    const struct {
        const char* name;
        std::function<void()> change;
        int32_t answer;
    } cases[] = {
        {"added", [this] { AddContact("Paul Valéry"); }, 1},
        {"deleted",
         [this] {
             std::vector<int32_t> ids = ContactIds();
             ids.pop_back();
             SetContactIds(ids);
         },
         1},
        {"renamed", [this] { SetProperty(ContactIds()[1], "FN", -1, "Marie Sklodowska"); }, 1},
        {"swapped",
         [this] {
             // Both ids are read before the new order is written. The answer 0 means that the
             // order of the contacts is no part of what is compared.
             SetContactIds({ContactIds()[1], ContactIds()[0]});
         },
         0},
        {"case only",
         [this] {
             const int32_t id = ContactIds()[0];
             // Writes back the same name in capitals, so letter case is all that differs from the
             // index.
             SetProperty(id, "FN", -1, QString::fromStdString(Card(id).Get("FN", -1)).toUpper().toStdString());
         },
         0},
        {"accents and Cyrillic", [this] { AddContact("Élodie Ærø", "Инженер"); }, 1},
        {"a line break", [this] { AddContact("Anne", "Chef\r\nde projet"); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whether the index exists before the compare, which writes it: the
        // order in which a call's arguments are evaluated is the compiler's.
        const int firstAnswer = QFile::exists(Index()) ? 0 : 1;
        // Only the first case starts without an index, since each pass ends with one that matches.
        // The assertion stops the test here, as the later answers mean nothing without that
        // baseline.
        ASSERT_EQ(Compare(), firstAnswer);
        c.change();
        EXPECT_EQ(Compare(), c.answer);
        EXPECT_EQ(Compare(), 0) << "the index was rewritten";
    }
    // A contact is one line of the index, so the CR LF in the title must not split it. The title
    // is the fifth field, after three empty ones, and the pattern accepts one or more spaces where
    // the break was.
    const QStringList anne = PlainIndex(env, Index()).filter(QRegularExpression("^Anne\\|"));
    ASSERT_EQ(anne.size(), 1);
    EXPECT_TRUE(QRegularExpression("^Anne\\|\\|\\|\\|Chef +de projet\\|$").match(anne[0]).hasMatch())
        << anne[0].toStdString();
}

TEST_F(OutlookContactsIndexTest, EmptyFolderLeavesTheIndexAsItIs)
{
    SetContactIds({});
    EXPECT_EQ(Compare(), 1) << "no index";
    EXPECT_FALSE(QFile::exists(Index()));
    SetContactIds({1, 2});
    ASSERT_EQ(Compare(), 1);
    const QByteArray before = ReadAll(Index());
    // With an index present, an emptied folder answers 0, although without one it answered 1
    // above. The byte comparison shows that the old index was not even rewritten.
    SetContactIds({});
    EXPECT_EQ(Compare(), 0);
    EXPECT_EQ(ReadAll(Index()), before);
}

TEST_F(OutlookContactsIndexTest, AnIndexThatCannotBeReadIsRewritten)
{
    QByteArray noise(1000, '\0');
    // The formula gives the same bytes in every run: i = 1 gives 7919 >> 3 = 989, which is stored
    // as 0xDD.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) >> 3);
    const struct {
        const char* name;
        std::function<void()> spoil;
    } cases[] = {
        {"random bytes", [&] { WriteAll(Index(), noise); }},
        {"another password",
         [&] {
             // The file ends up well formed but written under "autre", while the option is back at
             // "Quintel" for the compare that follows. A failed assertion in here leaves only the
             // lambda, not the test.
             ASSERT_EQ(setOption("contacts_index_password", "autre"), 1);
             QFile::remove(Index());
             ASSERT_EQ(Compare(), 1);
             ASSERT_EQ(setOption("contacts_index_password", "Quintel"), 1);
         }},
        {"empty", [&] { WriteAll(Index(), ""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Index());
        c.spoil();
        // The contacts have not changed, so the 1 can come only from the spoilt file.
        EXPECT_EQ(Compare(), 1);
        EXPECT_EQ(PlainIndex(env, Index()).size(), 2);
        EXPECT_EQ(Compare(), 0);
    }
    {
        ScopedFileModesBind modesBind;
        ASSERT_TRUE(QFile::setPermissions(Index(), {}));
        EXPECT_EQ(Compare(), 1) << "an index that cannot be read";
    }
    EXPECT_EQ(Compare(), 0);
}

TEST_F(OutlookContactsIndexTest, PasswordOptionKeysTheIndex)
{
    ASSERT_EQ(setOption("contacts_index_password", "x"), 1);
    ASSERT_EQ(Compare(), 1);
    EXPECT_EQ(PlainIndex(env, Index(), "x").size(), 2);
    const QString plain = env.Path("with-default");
    // Tries the default password on an index written under "x". The return value is not looked at:
    // what counts is that the contact's name does not come out.
    outlook::CodeFile3DES(false, "Quintel", "Quintel", Index().toStdString(), plain.toStdString(), false);
    EXPECT_FALSE(ReadAll(plain).contains("Jean Dupont"));
    EXPECT_EQ(Compare(), 0);
}

TEST_F(OutlookContactsIndexTest, OutlookUnreachableIsAFailureAndLeavesTheIndex)
{
    ASSERT_EQ(Compare(), 1);
    AddContact("Nouveau");
    const QByteArray before = ReadAll(Index());
    for (const QString& fault : {"Outlook.Application", "GetDefaultFolder", "RJOutlookExtract.SafeContactItem"}) {
        SCOPED_TRACE(fault.toStdString());
        // "Nouveau" is already in the store but not in the index, so a compare that ignored the
        // fault would answer 1. The unchanged index lets the change still be reported once the
        // faults are gone.
        SetFaults({fault});
        EXPECT_EQ(Compare(), -1);
        EXPECT_EQ(ReadAll(Index()), before);
        EXPECT_FALSE(QFile::exists(DataRoot() + "data/OlContacts.tmp"));
    }
    SetFaults({});
    EXPECT_EQ(Compare(), 1);
}

TEST_F(OutlookContactsIndexTest, RootsThatAreEmptyOrRelativeAreRefused)
{
    for (const char* root : {"", "user/", "./"}) {
        SCOPED_TRACE(root);
        EXPECT_EQ(compareContacts(root), -1);
    }
    // A root joined without a check would have made these folders in the working directory: ""
    // leads to "data", and "user/" to "user/data".
    EXPECT_FALSE(QFile::exists("data"));
    EXPECT_FALSE(QFile::exists("user"));
}

// The index's folder on a disk of its own that fills up.
class OutlookContactsFullIndexTest : public WithSmallDisks<OutlookContactsTest> {};

// A new index that cannot be written in full fails the compare, and leaves no
// index behind: without one the contacts would count as changed, and be
// stored again, at every backup. With room again the compare writes it.
TEST_F(OutlookContactsFullIndexTest, AnIndexThatCannotBeWrittenFailsTheCompare)
{
    SmallDisk disk(DataRoot() + "data", 1 << 20);
    ASSERT_TRUE(disk.Failure().isEmpty()) << disk.Failure().toStdString();
    // No room for its plain copy; room for that copy, not for the index.
    for (const qint64 free : {qint64(0), qint64(4096)}) {
        SCOPED_TRACE(free);
        ASSERT_TRUE(disk.LeaveFree(free));
        EXPECT_EQ(Compare(), -1);
        EXPECT_FALSE(QFile::exists(Index()));
        EXPECT_FALSE(QFile::exists(DataRoot() + "data/OlContacts.tmp"));
        // Gives the room back, so that the next pass sets its own limit and the compare after the
        // loop can write.
        disk.Free();
    }
    EXPECT_EQ(Compare(), 1);
    EXPECT_EQ(PlainIndex(env, Index()).size(), 2);
    EXPECT_EQ(Compare(), 0);
}

} // namespace
