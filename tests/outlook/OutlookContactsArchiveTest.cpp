/*
 * Checks the contacts archive in both directions: what a save writes, and what a restore creates
 * from a saved or handmade archive. A save numbers the cards by their position in the folder and
 * lists them in contacts.toc, whose last field is that number; a restore follows those lines back
 * to the cards. Most tests save, change the folder or set a fault, call an export again and
 * compare contents. The folder starts with two contacts, so the expected counts build on 2.
 */
#include "ContactsFixture.h"
#include "support/FileSizeLimit.h"

#include <QDirIterator>
#include <QRegularExpression>

namespace {

class OutlookContactsArchiveTest : public OutlookContactsTest {
protected:
    QString Tar() const { return env.Path("out/contacts.tar"); }
    // Every file below the test's folder, to show what a call left behind.
    QStringList AllFiles() const
    {
        QStringList files;
        // Hidden and system files are listed too, so a leftover cannot escape the check by its
        // name.
        QDirIterator it(env.Path(""), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }
    // An archive of the given entries (name, bytes), written by Python.
    void WriteTar(const QString& tar, const QList<QPair<QString, QByteArray>>& entries)
    {
        QDir().mkpath(QFileInfo(tar).absolutePath());
        QStringList args{tar};
        for (const auto& [name, bytes] : entries) {
            // The list holds the tar path and then two arguments per entry, so the files are
            // entry1, entry3, entry5 and so on. An entry's name may hold slashes or dots and is
            // therefore never used for the file on disk.
            const QString file = env.Path(QStringLiteral("entry%1").arg(args.size()));
            WriteAll(file, bytes);
            args << name << file;
        }
        const ProgramResult r = RunPython(R"(
import sys, tarfile
with tarfile.open(sys.argv[1], "w", format=tarfile.USTAR_FORMAT) as tar:
    for name, path in zip(sys.argv[2::2], sys.argv[3::2]):
        tar.add(path, arcname=name)
)",
                                          args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    QString Failures() const { return TempRoot() + kRestoreContactsFailures; }
    // The contacts' cards, sorted.
    QStringList Cards() const
    {
        QStringList cards;
        for (const int32_t id : ContactIds())
            cards << QString::fromStdString(Card(id).Text());
        // Restored contacts may come back in another order. Sorting makes the comparison ignore
        // that but still count duplicates.
        cards.sort();
        return cards;
    }
    QStringList FullNames() const
    {
        // Names stay in folder order, so last() is the contact added most recently.
        QStringList names;
        for (const int32_t id : ContactIds())
            names << QString::fromStdString(Card(id).Get("FN", -1));
        return names;
    }
};

TEST_F(OutlookContactsArchiveTest, SaveWritesTheContactsAndTheirTocSortedWithTimeZero)
{
    for (int i = 0; i < 9; ++i)
        AddContact("Contact " + std::to_string(i), i == 3 ? "Chef\r\nde projet" : "");
    // Two contacts were there and nine are added, which makes 11. Contact 3 is the fourth added
    // and so stands at position 6, the number its toc line must end with.
    ASSERT_EQ(SaveContacts(Tar()), 11);
    EXPECT_FALSE(QDir(TempRoot() + "BackupTmp/OlContacts").exists());
    // The archive must end in one zero block of 512 bytes, not two. Names are sorted as bytes, so
    // 10 and 11 come before 2. The line break in the title must not split its toc line: 11 lines
    // and the empty rest after the last break make 12.
    const ProgramResult r = RunPython(R"(
import sys, tarfile
data = open(sys.argv[1], "rb").read()
assert len(data) % 512 == 0 and data.endswith(b"\0" * 512) and not data.endswith(b"\0" * 1024), len(data)
with tarfile.open(sys.argv[1]) as tar:
    members = tar.getmembers()
    names = [m.name for m in members]
    assert names == sorted([str(n) for n in range(1, 12)] + ["contacts.toc"], key=lambda s: s.encode()), names
    assert all(m.mtime == 0 and m.isfile() for m in members)
    toc = tar.extractfile("contacts.toc").read().decode("utf-8")
lines = toc.split("\r\n")
assert lines[-1] == "" and len(lines) == 12, lines
assert lines[0] == "Jean Dupont|Quintel|xmpp:jean@example.org|Ventes|Directeur|Jr.|1", lines[0]
assert any(l.startswith("Contact 3||||Chef") and l.endswith("de projet||6") for l in lines), lines
print("ok")
)",
                                      {Tar()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The listing prints local time, so the zone is fixed to UTC for time zero to read as
    // 1970-01-01 00:00:00. The 12 entries are 11 cards and the toc.
    const ProgramResult tar = RunProgram("env", {"TZ=UTC", "tar", "--full-time", "-tvf", Tar()});
    EXPECT_EQ(tar.exitCode, 0);
    EXPECT_EQ(tar.out.count("1970-01-01 00:00:00"), 12);
    QDir().mkpath(env.Path("x"));
    ASSERT_EQ(RunProgram("tar", {"-xf", Tar(), "-C", env.Path("x")}).exitCode, 0);
    // Each entry holds the card at its position, whatever the order entries are written in.
    const std::vector<int32_t> ids = ContactIds();
    ASSERT_EQ(ids.size(), 11u);
    // Entry names are positions counted from 1, not item ids, so entry n belongs to ids[n - 1].
    for (size_t n = 1; n <= ids.size(); ++n)
        EXPECT_EQ(ReadAll(env.Path("x/" + QString::number(n))),
                  QByteArray::fromStdString(*outlookmodel::ReadFile(CardFile(ids[n - 1]))))
            << n;
}

TEST_F(OutlookContactsArchiveTest, AnItemThatCannotBeSavedIsLeftOut)
{
    AddContact("Troisième");
    SetFaults({"SaveAs@2"});
    // The answer is 3 although only two cards are archived: the skipped contact still counts. Its
    // number stays a gap and the third card keeps the name 3, so toc lines and entries still
    // agree.
    ASSERT_EQ(SaveContacts(Tar()), 3);
    const ProgramResult r = RunPython(R"(
import sys, tarfile
with tarfile.open(sys.argv[1]) as tar:
    assert tar.getnames() == ["1", "3", "contacts.toc"], tar.getnames()
    lines = tar.extractfile("contacts.toc").read().decode("utf-8").split("\r\n")
assert [l.split("|")[-1] for l in lines[:-1]] == ["1", "3"], lines
print("ok")
)",
                                      {Tar()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST_F(OutlookContactsArchiveTest, FailedSaveKeepsThePreviousPackageAndDropsTheIndex)
{
    // A path below a plain file can never become a folder, which makes the second case fail.
    WriteAll(env.Path("blocker"), "a file where a folder should be");
    // The contact files and the toc stay below the file size limit; the
    // archive of three contacts does not.
    constexpr long kPackingFails = 2048;
    const struct {
        const char* name;
        QString fault;
        QString tar;
        long fileSizeLimit;
    } cases[] = {
        {"no contacts folder", "GetDefaultFolder", Tar(), 0},
        {"a tar file whose folder cannot be made", "", env.Path("blocker/contacts.tar"), 0},
        {"a contact wrapper refused", "RJOutlookExtract.SafeContactItem", Tar(), 0},
        {"a write fault during packing", "", Tar(), kPackingFails},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the fault of the previous case, since the save that follows has to succeed.
        SetFaults({});
        ASSERT_EQ(SaveContacts(Tar()), 2);
        // Whether the index exists before the compare, which writes it: the
        // order in which a call's arguments are evaluated is the compiler's.
        const int firstAnswer = QFile::exists(Index()) ? 0 : 1;
        ASSERT_EQ(Compare(), firstAnswer);
        // Without an index at this point, the later check that it is gone would prove nothing.
        ASSERT_TRUE(QFile::exists(Index()));
        const QByteArray previous = ReadAll(Tar());
        // With a third contact the folder no longer matches the archive, so an archive rewritten
        // by mistake would differ from the previous bytes.
        AddContact("Nouveau");
        SetFaults({c.fault});
        // A limit of 0 means the save runs without one. Under the limit, three cards and the toc
        // need four headers of 512 bytes, which is 2048 already, so the card data goes past it.
        const bool failed = c.fileSizeLimit == 0 ? SaveContacts(c.tar) == -1
                                                 : RunWithFileSizeLimit(c.fileSizeLimit, [&] {
                                                       return int(SaveContacts(c.tar) == -1);
                                                   }) == 1;
        EXPECT_TRUE(failed);
        // The earlier package is at the usual path even in the case that saves to another one,
        // while the .part check follows the path of the case.
        EXPECT_EQ(ReadAll(Tar()), previous);
        EXPECT_FALSE(QFile::exists(Index()));
        EXPECT_FALSE(QFile::exists(c.tar + ".part"));
        EXPECT_FALSE(QDir(TempRoot() + "BackupTmp/OlContacts").exists());
        // Takes the added contact out again, so the next case's first save answers 2.
        SetContactIds({1, 2});
    }
}

TEST_F(OutlookContactsArchiveTest, EmptyFolderWritesNoArchiveAndKeepsAnOlderOne)
{
    SetContactIds({});
    EXPECT_EQ(SaveContacts(Tar()), 0);
    EXPECT_FALSE(QFile::exists(Tar()));
    // An answer of 0 says nothing about whether an archive exists: an older one stays as it was.
    WriteAll(Tar(), "older");
    EXPECT_EQ(SaveContacts(Tar()), 0);
    EXPECT_EQ(ReadAll(Tar()), "older");
}

TEST_F(OutlookContactsArchiveTest, RestoreCreatesTheMissingContactsOnce)
{
    ASSERT_EQ(SaveContacts(Tar()), 2);
    const std::vector<int32_t> before = ContactIds();
    std::vector<VCard> cards;
    for (const int32_t id : before)
        cards.push_back(Card(id));
    // The cards were read beforehand, because the restored contacts are compared by their text and
    // not by id.
    SetContactIds({});
    EXPECT_EQ(RestoreContacts(Tar()), 2);
    const std::vector<int32_t> after = ContactIds();
    ASSERT_EQ(after.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(Card(after[i]).Text(), cards[i].Text());
    // The answer counts the contacts created, not those in the archive, so a repeated restore
    // gives 0.
    EXPECT_EQ(RestoreContacts(Tar()), 0) << "every contact is there now";
    EXPECT_EQ(ContactIds().size(), 2u);
    EXPECT_FALSE(QDir(TempRoot() + "BackupTmp/OlContacts").exists());
    // One save and two restores ran on this thread, and each left one initialization open.
    EXPECT_EQ(plat::OutlookCoDepth(), 3);
}

// A contact is there when one holds the same, not one of the same name: a
// deleted namesake comes back, and of two contacts alike in everything each
// stands for one. A title with a line break, which the toc holds as a blank,
// is still the contact's own.
TEST_F(OutlookContactsArchiveTest, ContactsAreFoundByWhatTheyHoldNotByTheirName)
{
    const int32_t kept = AddContact("Jean Martin");
    SetProperty(kept, "EMAIL", -1, "jean@ventes.example");
    const int32_t deleted = AddContact("Jean Martin");
    SetProperty(deleted, "EMAIL", -1, "jean@atelier.example");
    AddContact("Paul Roux", "Comptable");
    const int32_t twin = AddContact("Paul Roux", "Comptable");
    AddContact("Contact 3", "Chef\r\nde projet");
    // Two contacts from the start and five added here make 7.
    ASSERT_EQ(SaveContacts(Tar()), 7);
    const QStringList all = Cards();
    std::vector<int32_t> left = ContactIds();
    left.erase(std::remove_if(left.begin(), left.end(), [&](int32_t id) { return id == deleted || id == twin; }),
               left.end());
    SetContactIds(left);

    // The archive holds two equal cards for Paul Roux and the folder still has one. That one can
    // stand for only one of them, so the other is created, together with the deleted Jean Martin.
    EXPECT_EQ(RestoreContacts(Tar()), 2);
    EXPECT_EQ(Cards(), all);
    // A second restore finds all seven, including the contact whose title has a line break.
    // Comparing that title with the toc's blank would create it again.
    EXPECT_EQ(RestoreContacts(Tar()), 0);
    EXPECT_EQ(Cards(), all);
}

// A contact that cannot be written fails the restore, which names it; one
// that Outlook cannot take at all fails it without a name.
TEST_F(OutlookContactsArchiveTest, ARestoreThatCannotWriteAContactFailsAndNamesIt)
{
    ASSERT_EQ(SaveContacts(Tar()), 2);
    const QStringList names = FullNames();
    const struct {
        const char* fault;
        QByteArray listed;
    } cases[] = {
        {"Save", (names.join("\r\n") + "\r\n").toUtf8()},
        {"GetDefaultFolder", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        SetContactIds({});
        // Removes the list of the case before, so the names read below can only come from this
        // restore.
        QFile::remove(Failures());
        SetFaults({c.fault});
        EXPECT_EQ(RestoreContacts(Tar()), -1);
        // A contact whose save fails must not remain in the folder half made.
        EXPECT_TRUE(ContactIds().empty());
        EXPECT_EQ(ReadAll(Failures()), c.listed);
    }
    // The failed attempts left nothing behind, so the same archive now yields both contacts.
    SetFaults({});
    EXPECT_EQ(RestoreContacts(Tar()), 2);
}

TEST_F(OutlookContactsArchiveTest, ArchivesWithoutAContactsTocRestoreNothingAndFail)
{
    // The card alone is not enough: without a toc line that points to it, entry 1 is not restored.
    WriteTar(Tar(), {{"1", "BEGIN:VCARD\r\nEND:VCARD\r\n"}});
    for (const QString& tar : {Tar(), env.Path("missing.tar")}) {
        SCOPED_TRACE(tar.toStdString());
        EXPECT_EQ(RestoreContacts(tar), -1);
        EXPECT_EQ(ContactIds().size(), 2u);
        EXPECT_FALSE(QDir(TempRoot() + "BackupTmp").exists()
                     && QDir(TempRoot() + "BackupTmp/OlContacts").exists());
    }
}

TEST_F(OutlookContactsArchiveTest, HostileNamesWriteNothingOutsideTheWorkFolder)
{
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:X\r\nEND:VCARD\r\n";
    WriteTar(Tar(), {{"../x", card},
                     {"/x/y", card},
                     {"a/b", card},
                     {"C:\\x", card},
                     {"1/../../x", card},
                     {"7", card},
                     {"contacts.toc", "Par points|||||||../../x\r\nMauvais|||||1a\r\nSans toc|||||2\r\n"
                                      "Bon||||||7\r\n"}});
    const QStringList before = AllFiles();
    // The restore answers -1 but does not stop at the bad lines. Only the line for Bon has seven
    // fields and ends in an entry the archive holds, so that contact is created and the folder
    // grows from 2 to 3.
    EXPECT_EQ(RestoreContacts(Tar()), -1) << "three lines name no contact file";
    EXPECT_EQ(ReadAll(Failures()), "Par points\r\nMauvais\r\nSans toc\r\n");
    // Looks for the last parts of the planted names anywhere below the test's folder. The source
    // files are called entry1, entry3 and so on, so they cannot match.
    EXPECT_EQ(AllFiles().filter(QRegularExpression("/x$|/b$|/y$")), QStringList());
    // This is where ../x would land when resolved from the work folder BackupTmp/OlContacts.
    EXPECT_FALSE(QFile::exists(env.Path("temp/BackupTmp/x")));
    EXPECT_EQ(FullNames().last(), "Bon");
    EXPECT_EQ(FullNames().size(), 3);
}

TEST_F(OutlookContactsArchiveTest, TocInWindows1252OrUtf8RestoresTheRightCharacters)
{
    // The card's own name is X in both cases, so a right name afterwards shows that the toc's
    // field replaced it.
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:X\r\nEND:VCARD\r\n";
    const struct {
        const char* name;
        QByteArray toc;
        // In the first text the byte E9 is followed by a plain l, which is not valid UTF-8, and 9C
        // is œ only in Windows-1252, being a control character in Latin-1.
        QString fullName;
    } cases[] = {
        {"Windows-1252", "H\xe9l\xe8ne \x9cuvre|||||Dr|1\r\n", QString::fromUtf8("Hélène œuvre")},
        {"UTF-8", "Дмитрий Иванов|||||Dr|1\r\n", QString::fromUtf8("Дмитрий Иванов")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTar(Tar(), {{"1", card}, {"contacts.toc", c.toc}});
        EXPECT_EQ(RestoreContacts(Tar()), 1);
        EXPECT_EQ(FullNames().last(), c.fullName);
        // Component 4, counted from zero, is the suffix in a vCard's N property. It comes from the
        // sixth toc field.
        EXPECT_EQ(QString::fromStdString(Card(ContactIds().back()).Get("N", 4)), "Dr");
    }
}

} // namespace
