// Outlook through the built libRJOutlook.so over the object-model stand-in:
// the wrappers of C_RJOutlook, the Outlook item's save, exists and restore,
// and the scanner's contacts entry.
#include "mail/DataMail.h"
#include "mail/MailScanners.h"
#include "mail/Outlook.h"

#include "IndexReference.h"
#include "MailTestUtil.h"
#include "OutlookStoreFiles.h"
#include "OutlookStoreSeed.h"
#include "app/CentreFixture.h"
#include "app/CoreConfig.h"
#include "base/ConfigFile.h"
#include "base/Log.h"
#include "base/Shortcuts.h"
#include "data/RestoreRun.h"
#include "data/StringFile.h"
#include "platform/OutlookModel.h"
#include "support/RecordingSink.h"

#include <solvanta_build_settings.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Folder paths as the selection names them, ending with '/'.
const QString kInbox = QString::fromUtf8("Dossiers personnels/Bo\u00eete de r\u00e9ception/");
// The compare's answer that the wrapper table below counts as success; a failed compare has to
// give something else, or the failure tests would not see it.
constexpr auto kChanged = I_RJOutlookAccess::E_Contacts::Changed;

// The library is not linked during SetUp, so a test can run without it, with the built one, or
// with a variant linked under the same name.
class OutlookLibraryTest : public TempEnvTest {
protected:
    void SetUp() override
    {
        center = StartTestCentre();
        LoadCoreConfig(core, userFolders);
        manifest = SeedOutlookStore(env);
        // Read last, so that ExpectDepthKept measures the test's own calls and not what the set-up
        // did.
        startDepth = plat::OutlookCoDepth();
    }
    // Ends the centre while the other members still exist. Left to the destructor it would go
    // after them, since members are destroyed in reverse order of declaration and it comes first.
    void TearDown() override { center.reset(); }

    void LinkLibrary() { LinkIntoProgramFolder(env, "libRJOutlook.so"); }
    // Compares with the depth at the end of SetUp, so a wrapper that enters the runtime and does
    // not leave it again shows up, on its error paths too.
    void ExpectDepthKept() { EXPECT_EQ(plat::OutlookCoDepth(), startDepth); }

    // The lines of a list file the library wrote.
    static QStringList Lines(const QString& path)
    {
        // The text after the last line end is an empty piece: "a\r\nb\r\n" splits into "a", "b"
        // and "", and the last is dropped. An empty file gives an empty list. A final line without
        // its \r\n would be lost.
        QStringList lines = QString::fromUtf8(ReadAll(path)).split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }
    QStringList MessageLines(const QString& folder)
    {
        // Each call reuses the same file, so the lines are read and returned by value before the
        // next listing replaces it. The folder comes without its leading '/', which is added for
        // the wrapper.
        const QString list = env.Path("list");
        EXPECT_TRUE(outlook.GetMessageList(QLatin1Char('/') + folder, list)) << folder.toStdString();
        return Lines(list);
    }
    // An item as the restore action builds it from a listing line: the folder
    // without its leading '/'.
    std::unique_ptr<C_RJDataMail> ListedItem(const QString& folder, const QString& line)
    {
        // The line's fields are split at '|' and handed over as they stand, so a test can pass a
        // line from MessageLines or one it built itself.
        return NewMailItem(
            std::make_unique<C_RJDataMailInfo>(C_RJDataMailInfo::ListedMessage(7, folder, line.split('|'), 0)));
    }
    QJsonObject Message(int folder, int position) const
    {
        // The position is the one the listing shows and SaveMessage takes, counted within its
        // folder. Without a match the object is empty, and its "path" then reads as an empty
        // string.
        for (const QJsonValue& m : manifest["messages"].toArray())
            if (m["folder"].toInt() == folder && m["position"].toInt() == position)
                return m.toObject();
        return {};
    }
    int FolderId(const QString& path) const
    {
        // The manifest's paths lack the final '/', which kInbox has, so it is added before
        // comparing. An unknown path gives 0.
        for (const QJsonValue& f : manifest["folders"].toArray())
            if (f["path"].toString() + '/' == path)
                return f["id"].toInt();
        return 0;
    }
    // Takes the first contact's folder as the folder of them all, so the manifest must hold at
    // least one contact.
    int32_t ContactsFolder() const { return manifest["contacts"].toArray().at(0)["folder"].toInt(); }
    // The list of the contacts folder's item ids. Tests write an empty list here to empty the
    // folder, or an earlier list to undo an addition.
    std::string ContactIdsFile() const { return outlookmodel::FolderDir(ContactsFolder()) + "items.txt"; }
    QStringList ContactNames() const
    {
        // Keeps the manifest's order, which matters where the names are compared with the index
        // lines and with the names joined in an error line.
        QStringList names;
        for (const QJsonValue& c : manifest["contacts"].toArray())
            names << c["fullName"].toString();
        return names;
    }
    // Where a scan leaves the contacts' package. The 7 is the same number as in the selection line
    // "1|7|Carnet d'adresses".
    QString Package() const { return GetUserDataPath() + "#mailwab7.w$$"; }
    QString Index() const { return GetUserDataPath() + "data/OlContact.toc"; }

    std::unique_ptr<C_RJAppCenter> center;
    C_RJConfigFile core;
    C_RJConfigFile userFolders;
    QJsonObject manifest;
    int startDepth = 0;
    // Built with the fixture, before a test links the library, so it has to find the library when
    // a wrapper is called.
    C_RJOutlook outlook;
};

// The steps build on each other: the inbox lines are the reference for the restored copy, the
// first compare writes the index the second one reads, and the saved package refills the emptied
// contacts folder.
TEST_F(OutlookLibraryTest, EveryWrapperWorksOnTheStoreWithPosixPathsAndKeepsTheRuntimeDepth)
{
    LinkLibrary();
    // Paths with blanks and several levels: each reaches the library with its '/'.
    const QString out = env.Path("sortie a/b c/");
    ASSERT_TRUE(QDir().mkpath(out));

    EXPECT_TRUE(outlook.GetFolderList(out + "dossiers"));
    EXPECT_TRUE(Lines(out + "dossiers").contains("2|Dossiers personnels|0"));
    ExpectDepthKept();

    EXPECT_TRUE(outlook.GetMessageList('/' + kInbox, out + "messages"));
    // The lists name the user's folders and messages: for this user only.
    for (const char* list : {"dossiers", "messages"})
        EXPECT_EQ(QFileInfo(out + list).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                  QFile::ReadOwner | QFile::WriteOwner)
            << list;
    const QStringList inbox = Lines(out + "messages");
    EXPECT_EQ(inbox.size(), 6) << "mail items only";
    ExpectDepthKept();

    const int inboxId = FolderId(kInbox);
    EXPECT_TRUE(outlook.SaveMessage('/' + kInbox, 1, out + "1.eml"));
    // The saved file must match the seeded message byte for byte, not just in its headers.
    EXPECT_EQ(ReadAll(out + "1.eml"), ReadAll(Message(inboxId, 1)["path"].toString()));
    ExpectDepthKept();

    EXPECT_TRUE(outlook.RestoreMessage(out + "1.eml", "/Dossiers personnels/Copie"));
    // Stops the test here if the copy is missing, because the next line takes element 0.
    ASSERT_EQ(MessageLines("Dossiers personnels/Copie/").size(), 1);
    // Counted from 0, fields 1 to 3 are date, subject and sender. Field 0 is the position in the
    // folder and is left out.
    EXPECT_EQ(MessageLines("Dossiers personnels/Copie/")[0].section('|', 1, 3), inbox[0].section('|', 1, 3));
    ExpectDepthKept();

    // This first compare also writes the index, which is why the same call right after it finds
    // the contacts unchanged.
    EXPECT_EQ(outlook.CompareContacts(), kChanged) << "no index yet";
    ExpectDepthKept();
    EXPECT_EQ(outlook.CompareContacts(), I_RJOutlookAccess::E_Contacts::Unchanged);
    ExpectDepthKept();

    // The result is the number of contacts saved, not a plain success flag.
    EXPECT_EQ(outlook.SaveContacts(out + "contacts.tar"), 2);
    ExpectDepthKept();
    const ProgramResult listing = RunProgram("tar", {"-tvf", out + "contacts.tar"});
    EXPECT_EQ(listing.exitCode, 0);
    EXPECT_TRUE(listing.out.contains(" contacts.toc\n")) << listing.out.toStdString();
    // The blank before and the line end after each number make it match a whole entry name: an
    // entry "11" would not pass for "1".
    EXPECT_TRUE(listing.out.contains(" 1\n") && listing.out.contains(" 2\n")) << listing.out.toStdString();

    // Empties the contacts folder first, so the two ids found after the restore can only come from
    // the package.
    ASSERT_TRUE(outlookmodel::WriteIds(ContactIdsFile(), {}));
    EXPECT_TRUE(outlook.RestoreContacts(out + "contacts.tar"));
    EXPECT_EQ(outlookmodel::ReadIds(ContactIdsFile())->size(), 2u);
    ExpectDepthKept();
}

// Each wrapper's call and the error lines it must leave.
struct WrapperCase {
    // For the seven cases of WrapperCases this is the export's name, and it also completes the
    // file name of the library built without that export. Further cases may use any text, as it
    // then serves for the trace alone.
    const char* name;
    // True means success. The file is the output of the listing and saving calls and the input of
    // the restoring ones; the compare ignores it.
    std::function<bool(C_RJOutlook&, const QString& file)> call;
    QStringList lines; // the wrapper's own; a missing library logs the load line before them
};

// The logged text says RJOutlook.dll although the tests link libRJOutlook.so. The lines are
// compared exactly, so this must stay as the log has it.
const QString kLoadLine = QStringLiteral("-Error-Impossible de charger RJOutlook.dll");

// OutlookMissingExportTest picks its case by index, so the number of entries must agree with the
// range given to INSTANTIATE_TEST_SUITE_P. The three contacts cases have no lines: those wrappers
// add no error line of their own.
std::vector<WrapperCase> WrapperCases()
{
    return {
        {"_GetOutlookFolderList",
         [](C_RJOutlook& o, const QString& f) { return o.GetFolderList(f); },
         {"-Error-Impossible d'etablir la liste des dossiers Outlook"}},
        {"_GetOutlookMessageList",
         [](C_RJOutlook& o, const QString& f) { return o.GetMessageList("/" + kInbox, f); },
         {"-Error-Impossible d'etablir la liste des message du dossier Outlook /" + kInbox}},
        {"_SaveOutlookMessage",
         [](C_RJOutlook& o, const QString& f) { return o.SaveMessage("/" + kInbox, 3, f); },
         {"-Error-Impossible de sauvegarder le message Outlook /" + kInbox + " Message Id: 3"}},
        {"_RestoreOutlookMessage",
         [](C_RJOutlook& o, const QString& f) { return o.RestoreMessage(f, "/" + kInbox); },
         {"-Error-Impossible de restaurer le message Outlook dans /" + kInbox}},
        {"_SaveOutlookContacts", [](C_RJOutlook& o, const QString& f) { return o.SaveContacts(f) > 0; }, {}},
        {"_RestoreOutlookContacts", [](C_RJOutlook& o, const QString& f) { return o.RestoreContacts(f); }, {}},
        {"_CompareOutlookContacts",
         [](C_RJOutlook& o, const QString&) { return o.CompareContacts() == kChanged; },
         {}},
    };
}

// The error lines logged, one text, so that a failure shows them.
std::string ErrorLines(const RecordingLogger& log)
{
    // Keeps the order of the error lines and drops other log output. With no error the result is
    // an empty string, which equals Joined of an empty list.
    return log.Lines().filter(QRegularExpression("^-Error-")).join('\n').toStdString();
}
std::string Joined(const QStringList& lines)
{
    return lines.join('\n').toStdString();
}

TEST_F(OutlookLibraryTest, WithoutTheLibraryEachWrapperLogsTheLoadFailureAndFails)
{
    const QString file = env.Path("message.eml");
    // A real message, so that the restore cases cannot fail merely because their input is absent.
    WriteAll(file, ReadAll(Message(FolderId(kInbox), 1)["path"].toString()));
    std::vector<WrapperCase> cases = WrapperCases();
    // The address book goes through the message wrappers under a special folder name. Its two
    // cases expect the load line alone, without the line about a message that SaveMessage and
    // RestoreMessage log for ordinary folders.
    cases.push_back({"the address book's save",
                     [](C_RJOutlook& o, const QString& f) { return o.SaveMessage("/$$Address Book", 0, f); },
                     {}});
    cases.push_back({"the address book's restore",
                     [](C_RJOutlook& o, const QString& f) { return o.RestoreMessage(f, "/$$Address Book"); },
                     {}});
    for (const WrapperCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new logger for each case, so that one wrapper's lines are not counted for the next.
        RecordingLogger log;
        EXPECT_FALSE(c.call(outlook, file));
        // For the folder list this expects two lines, the load failure and then the wrapper's own;
        // for the contacts cases just the first.
        EXPECT_EQ(ErrorLines(log), Joined(QStringList{kLoadLine} + c.lines));
        ExpectDepthKept();
    }
    // The library is looked for again at the next call.
    LinkLibrary();
    // The same wrapper object failed above, so a failed load must not be remembered.
    EXPECT_TRUE(outlook.GetFolderList(env.Path("dossiers")));
}

TEST_F(OutlookLibraryTest, SavingAPositionOutsideTheExportsRangeFailsWithoutCallingIt)
{
    LinkLibrary();
    // Has to be written before the call: the missing calls.txt checked at the end means something
    // only while tracing is on.
    WriteAll(env.PlatformRoot() + "outlook/faults.txt", "trace\n");
    RecordingLogger log;
    // 2^32 + 1 would reach a 32-bit export as position 1.
    EXPECT_FALSE(outlook.SaveMessage("/" + kInbox, (qint64(1) << 32) + 1, env.Path("x.eml")));
    EXPECT_FALSE(QFile::exists(env.Path("x.eml")));
    // The line shows the position in full, 4294967296 + 1, and not the 1 that would remain after
    // cutting it to 32 bits.
    EXPECT_EQ(ErrorLines(log), Joined({"-Error-Impossible de sauvegarder le message Outlook /" + kInbox
                                       + " Message Id: 4294967297"}));
    EXPECT_FALSE(QFile::exists(env.PlatformRoot() + "outlook/calls.txt")) << "the library was not called";
    ExpectDepthKept();
}

// A library without one of its exports: built from the library's own source
// in tests/mail, one per export.
class OutlookMissingExportTest : public OutlookLibraryTest, public ::testing::WithParamInterface<int> {};

TEST_P(OutlookMissingExportTest, TheMatchingWrapperFailsWithItsLine)
{
    const std::vector<WrapperCase> cases = WrapperCases();
    const WrapperCase& c = cases.at(GetParam());
    // Linked under the library's usual name so that the wrappers load it. LinkLibrary must not be
    // called in this test, as that name is then taken.
    ASSERT_TRUE(QFile::link(QStringLiteral(SV_OUTLOOK_WITHOUT_DIR "/libRJOutlook_without") + c.name + ".so",
                            env.Home() + "libRJOutlook.so"));
    const QString file = env.Path("message.eml");
    WriteAll(file, ReadAll(Message(FolderId(kInbox), 1)["path"].toString()));
    RecordingLogger log;
    EXPECT_FALSE(c.call(outlook, file));
    // No load line is expected here, unlike in the test without the library: the library loads and
    // one function is missing.
    EXPECT_EQ(ErrorLines(log), Joined(c.lines));
    ExpectDepthKept();
    // The other exports are still there.
    EXPECT_TRUE(c.name == QLatin1String("_GetOutlookFolderList") || outlook.GetFolderList(env.Path("dossiers")));
}

// The end is exclusive, so this gives 0 to 6, one for each entry of WrapperCases. A new entry
// there needs a higher end here.
INSTANTIATE_TEST_SUITE_P(EachExport, OutlookMissingExportTest, ::testing::Range(0, 7));

// Without that export the core setting cannot reach the library, so the index must still open
// under the password set at build time, and comparing and saving go on working.
TEST_F(OutlookLibraryTest, ALibraryWithoutTheOptionExportKeepsItsOwnIndexPassword)
{
    ASSERT_TRUE(QFile::link(QStringLiteral(SV_OUTLOOK_WITHOUT_DIR "/libRJOutlook_without_SetOutlookOption.so"),
                            env.Home() + "libRJOutlook.so"));
    core.Set("outlook_index_pass", "autre secret");
    EXPECT_EQ(outlook.CompareContacts(), kChanged);
    EXPECT_EQ(PlainIndex(env, Index(), QStringLiteral(SOLVANTA_OUTLOOK_INDEX_PASS)).size(), 2);
    EXPECT_EQ(outlook.SaveContacts(Package()), 2);
    ExpectDepthKept();
}

// The index is read back with the password from the core setting, then the setting is changed to
// show that the library really depends on it.
TEST_F(OutlookLibraryTest, TheIndexIsEncipheredUnderTheCoreSettingAndNeverLogged)
{
    LinkLibrary();
    EXPECT_EQ(core.Get("outlook_index_pass"), QStringLiteral(SOLVANTA_OUTLOOK_INDEX_PASS));
    const QString password = QString::fromUtf8("d\u00e9j\u00e0 vu 42");
    // Set before the scan, because the scan's compare writes the index. The accented letters also
    // check that both sides turn the password into the same bytes.
    core.Set("outlook_index_pass", password);
    WriteSelection(env.Path("dossiers.txt"), {"1|7|Carnet d'adresses"});
    C_RJOutlookScan scan;
    scan.Init(env.Path("dossiers.txt"));
    scan.Scan();
    EXPECT_EQ(scan.GetContainer()->GetCount(), 1u);

    QStringList names;
    // The first field of an index line is the contact's full name.
    for (const QString& line : PlainIndex(env, Index(), password))
        names << line.section('|', 0, 0);
    EXPECT_EQ(names, ContactNames());
    // Under the build's default the library cannot read it: it counts as missing.
    core.Set("outlook_index_pass", QStringLiteral(SOLVANTA_OUTLOOK_INDEX_PASS));
    // An index that cannot be deciphered is reported as a change, so the contacts get saved again
    // instead of the scan failing.
    EXPECT_EQ(outlook.CompareContacts(), kChanged);

    EXPECT_EQ(MaskSecret("outlook_index_pass", password), "***");
    EXPECT_FALSE(ReadAll(env.Home() + "Log/Core.log").contains(password.toUtf8()));
}

// Walks one store through successive scans. Each result depends on the index and package left by
// the scan before, so the steps cannot be reordered.
TEST_F(OutlookLibraryTest, TheContactsAreRecordedWhenChangedAndSaved)
{
    LinkLibrary();
    WriteSelection(env.Path("dossiers.txt"), {"1|7|Carnet d'adresses"});
    // One backup's scan: whether it recorded the address book.
    const auto scanRecords = [&] {
        // A new scan object each time, so what carries over from one call to the next is on disk
        // and not in the object.
        C_RJOutlookScan scan;
        scan.Init(env.Path("dossiers.txt"));
        scan.Scan();
        EXPECT_EQ(scan.GetCount(), 1u) << "the entry counts either way";
        return scan.GetContainer()->GetCount() == 1;
    };

    EXPECT_TRUE(scanRecords()) << "first scan";
    const ProgramResult tar = RunProgram("tar", {"-tvf", Package()});
    EXPECT_TRUE(tar.out.contains(" contacts.toc\n")) << tar.out.toStdString();
    EXPECT_FALSE(scanRecords()) << "nothing changed";

    // Kept from before the addition, to put the folder back to its first two contacts further
    // down.
    std::vector<int32_t> ids = *outlookmodel::ReadIds(ContactIdsFile());
    // The new contact is a copy of the first one's vCard under a new id, so even a contact with
    // the same content counts as a change.
    const int32_t added = outlookmodel::AddItem(
        ContactsFolder(),
        {{".vcf", *outlookmodel::ReadFile(outlookmodel::ItemFile(ContactsFolder(), ids[0], ".vcf"))}});
    ASSERT_GT(added, 0);
    EXPECT_TRUE(scanRecords()) << "a contact added";

    // The package cannot be written: the save fails after the compare
    // rewrote the index, and the library drops the index again.
    ASSERT_TRUE(outlookmodel::WriteIds(ContactIdsFile(), ids));
    // A folder that is not empty now stands where the .part file belongs, which makes the save
    // fail while the compare still works.
    ASSERT_TRUE(QDir().mkpath(Package() + ".part/blocker"));
    const QByteArray before = ReadAll(Package());
    EXPECT_FALSE(scanRecords()) << "a save fault";
    // A failed save must leave the previous package as it was.
    EXPECT_EQ(ReadAll(Package()), before);
    ASSERT_TRUE(QDir(Package() + ".part").removeRecursively());
    // The contacts are the same as at the failed scan. Had the index of that scan been kept, the
    // compare would answer unchanged and the removal would not get into a package.
    EXPECT_TRUE(scanRecords()) << "the scan after the fault";

    ASSERT_TRUE(outlookmodel::WriteIds(ContactIdsFile(), {}));
    // An emptied folder differs from the last index, yet nothing is recorded for it, on this scan
    // or on the next.
    EXPECT_FALSE(scanRecords()) << "an empty contacts folder";
    EXPECT_FALSE(scanRecords()) << "still empty";

    // Contacts that cannot be reached fail the entry, with a line saying why.
    WriteAll(env.PlatformRoot() + "outlook/faults.txt", "GetDefaultFolder\n");
    RecordingLogger log;
    C_RJOutlookScan scan;
    scan.Init(env.Path("dossiers.txt"));
    scan.Scan();
    EXPECT_EQ(scan.GetContainer()->GetCount(), 0u);
    // The entry that failed is kept under its whole selection line, which sets it apart from an
    // entry skipped because nothing changed.
    EXPECT_EQ(scan.GetSkippedKeys(), QStringList({"1|7|Carnet d'adresses"}));
    EXPECT_EQ(ErrorLines(log),
              Joined({"-Error-Impossible de lire les contacts Outlook",
                      "-Error-C_RJOutlookScan::Scan() > Dossier illisible : 7|Carnet d'adresses"}));
}

// A restore's checks see each folder as the run first listed it, each
// folder with its own list: a message written into it meanwhile counts only
// from the next run on, and the run's lists go when it ends.
TEST_F(OutlookLibraryTest, DuringARestoreEachFolderIsSeenAsItWasBeforeTheRun)
{
    LinkLibrary();
    const QString eml = env.Path("m.eml");
    // Both names consist of the same letters, so a list name made from a mere sum of characters
    // would be the same for the two folders. The messages differ in their subject alone.
    for (const QString& folder : {QStringLiteral("ab"), QStringLiteral("ba")}) {
        WriteAll(eml, "From: x@example.org\r\nSubject: seul dans " + folder.toUtf8()
                          + "\r\nDate: Mon, 05 Jan 2026 10:00:00 +0000\r\n\r\ncorps\r\n");
        ASSERT_TRUE(outlook.RestoreMessage(eml, "/Dossiers personnels/" + folder));
    }
    const QString ab = "Dossiers personnels/ab/";
    const QString ba = "Dossiers personnels/ba/";
    auto inAb = ListedItem(ab, MessageLines(ab)[0]);
    auto inBa = ListedItem(ba, MessageLines(ba)[0]);
    // Looks for the run's list files by their prefix in the temporary folder.
    const auto lists = [] { return QDir(StringFile::TempFolder()).entryList({"oml*"}, QDir::Files); };
    // Declared outside the block, because the same item is asked again after the run has ended.
    std::unique_ptr<C_RJDataMail> late;
    {
        const C_RJRestoreRun run;
        EXPECT_TRUE(inAb->Exists(""));
        EXPECT_TRUE(inBa->Exists(""));
        // A folder passed to Exists replaces the item's own one, so each message is looked for in
        // the other folder's list.
        EXPECT_FALSE(inBa->Exists(ab)) << "the same subject in another folder";
        EXPECT_FALSE(inAb->Exists(ba));
        WriteAll(eml,
                 "From: y@example.org\r\nSubject: tardif\r\nDate: Mon, 05 Jan 2026 11:00:00 +0000\r\n\r\nx\r\n");
        ASSERT_TRUE(outlook.RestoreMessage(eml, "/Dossiers personnels/ab"));
        // MessageLines asks the library directly and sees the new message as the second line,
        // while Exists below still answers from the list the run made earlier.
        late = ListedItem(ab, MessageLines(ab)[1]);
        EXPECT_FALSE(late->Exists("")) << "written during the run";
        // Shows that the run does keep files with this prefix; without it the empty result after
        // the block would prove nothing.
        EXPECT_FALSE(lists().isEmpty());
    }
    EXPECT_EQ(lists(), QStringList()) << "the run's lists went with it";
    EXPECT_TRUE(late->Exists("")) << "outside a run, as the folder is now";
    const C_RJRestoreRun next;
    EXPECT_TRUE(late->Exists(""));
}

TEST_F(OutlookLibraryTest, RestoresGoBelowTheFirstStore)
{
    LinkLibrary();
    const QJsonObject first = Message(FolderId(kInbox), 1);
    const QString file = env.Path("1.eml");
    WriteAll(file, ReadAll(first["path"].toString()));
    const QString line = MessageLines(kInbox)[0];
    // The listing gives the folder back without its leading '/'.
    auto item = ListedItem(kInbox, line);
    EXPECT_TRUE(item->Exists(""));

    // An empty target means the item's own folder. Restore answers "ok" on success and an empty
    // string on failure; for a preview it gives the path of the file written.
    EXPECT_EQ(item->Restore(file, "", false), "ok");
    QStringList lines = MessageLines(kInbox);
    ASSERT_EQ(lines.size(), 7);
    // The position is left out of the comparison: the copy is the seventh message, the original
    // the first. The remaining fields must be equal.
    EXPECT_EQ(lines.last().section('|', 1), line.section('|', 1));

    // A folder listed before a restore into it: the restored message is
    // found at once, not after the list's 300 seconds.
    auto elsewhere = ListedItem("Dossiers personnels/Neuf/", line);
    EXPECT_FALSE(elsewhere->Exists(""));
    EXPECT_EQ(elsewhere->Restore(file, "", false), "ok");
    EXPECT_TRUE(elsewhere->Exists(""));
    EXPECT_EQ(MessageLines("Dossiers personnels/Neuf/").size(), 1);

    // A path chosen as target becomes a folder below the first store, here Dossiers
    // personnels/srv/R/.
    EXPECT_EQ(item->Restore(file, "/srv/R/", false), "ok");
    EXPECT_EQ(MessageLines("Dossiers personnels/srv/R/").size(), 1);

    EXPECT_EQ(item->Restore(env.Path("absent.eml"), "", false), "");
    WriteAll(env.PlatformRoot() + "outlook/faults.txt", "Import\n");
    {
        RecordingLogger log;
        EXPECT_EQ(item->Restore(file, "", false), "") << "a failed import";
        EXPECT_EQ(ErrorLines(log), Joined({"-Error-Impossible de restaurer le message Outlook dans /" + kInbox}));
    }
    // The fault is cleared before counting. Still seven: the six seeded messages and the one good
    // restore into the inbox, so the failed ones left nothing behind.
    WriteAll(env.PlatformRoot() + "outlook/faults.txt", "");
    EXPECT_EQ(MessageLines(kInbox).size(), 7);

    const QString preview = env.Path("apercu/");
    ASSERT_TRUE(QDir().mkpath(preview));
    EXPECT_EQ(item->Restore(file, preview, true), preview + "preview.eml");
    EXPECT_EQ(ReadAll(preview + "preview.eml"), ReadAll(file));
    ExpectDepthKept();
}

// The GUI thread lists the folders when the tree opens Outlook while an
// action's thread saves messages and looks for them.
TEST_F(OutlookLibraryTest, FoldersAreListedOnOneThreadWhileAnotherSavesAndFindsMessages)
{
    LinkLibrary();
    ASSERT_TRUE(outlook.GetFolderList(env.Path("dossiers")));
    // The inbox's first mail as its list line gives it.
    const QJsonObject first = Message(FolderId(kInbox), 1);
    // Gives a line such as "1|05/01/2026 10:00:00|subject|sender|1|size". The manifest has the
    // date as 2026-01-05 10:00:00, so it is rewritten to the listing's day/month/year form.
    const QString line = QStringLiteral("1|%1|%2|%3|1|%4")
                             .arg(QDateTime::fromString(first["sent"].toString(), "yyyy-MM-dd HH:mm:ss")
                                      .toString("dd/MM/yyyy HH:mm:ss"),
                                  first["subject"].toString(), first["sender"].toString())
                             .arg(first["size"].toInt());
    // Holds the second thread back until the main one is about to start its own work, so that the
    // two loops overlap.
    std::atomic<bool> go{false};
    std::thread gui([&] {
        while (!go)
            std::this_thread::yield();
        // The thread has its own wrapper object; what the two threads share lies below it, in the
        // library and the lists that Exists uses.
        C_RJOutlook tree;
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(tree.GetFolderList(env.Path(QStringLiteral("dossiers%1").arg(i))));
        EXPECT_FALSE(ListedItem("Dossiers personnels/Autre/", line)->Exists(""));
    });
    go = true;
    // A scan's record has the folder with its leading '/', a listing's without.
    auto scanned = ListedItem('/' + kInbox, line);
    auto listed = ListedItem(kInbox, line);
    // Between starting the thread and joining it there are just EXPECT checks. An ASSERT would
    // return early, and destroying a thread that has not been joined ends the program.
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(scanned->Save(env.Path(QStringLiteral("%1.eml").arg(i))));
        EXPECT_TRUE(listed->Exists(""));
    }
    gui.join();
    EXPECT_EQ(ReadAll(env.Path("9.eml")), ReadAll(first["path"].toString()));
    ExpectDepthKept();
}

TEST_F(OutlookLibraryTest, TheAddressBookRecordSavesAndRestoresTheContacts)
{
    LinkLibrary();
    auto saved = NewMailItem(std::make_unique<C_RJDataMailInfo>(C_RJDataMailInfo::AddressBook(7, 0, "")));
    const QString package = env.Path("#mailwab7.w$$");
    EXPECT_TRUE(saved->Save(package));

    ASSERT_TRUE(outlookmodel::WriteIds(ContactIdsFile(), {}));
    // As the restore action builds it from the listing, with the root it passes.
    C_RJDataMailInfo record = C_RJDataMailInfo::AddressBook(7, 0, "");
    // A record from the listing carries this name as its folder, which the one made by AddressBook
    // with an empty last argument has to be given by hand.
    record.folder = "$$Address Book";
    auto restored = NewMailItem(std::make_unique<C_RJDataMailInfo>(record));
    EXPECT_FALSE(restored->Exists("$$Address Book"));
    EXPECT_EQ(restored->Restore(package, "$$Address Book", false), "ok");
    EXPECT_EQ(outlookmodel::ReadIds(ContactIdsFile())->size(), 2u);
    EXPECT_EQ(restored->Restore(package, "$$Address Book", false), "ok");
    EXPECT_EQ(outlookmodel::ReadIds(ContactIdsFile())->size(), 2u) << "existing contacts are not created twice";
    ExpectDepthKept();

    // Contacts that cannot be written fail the restore, named in the log.
    ASSERT_TRUE(outlookmodel::WriteIds(ContactIdsFile(), {}));
    WriteAll(env.PlatformRoot() + "outlook/faults.txt", "Save\n");
    {
        RecordingLogger log;
        EXPECT_EQ(restored->Restore(package, "$$Address Book", false), "");
        // Both contacts fail, so the line counts two and names them in the manifest's order.
        EXPECT_EQ(ErrorLines(log),
                  Joined({"-Error-Impossible de restaurer 2 contact(s) Outlook : " + ContactNames().join(", ")}));
    }
    WriteAll(env.PlatformRoot() + "outlook/faults.txt", "");
    // The failed restore must not leave ids of contacts that were not written.
    EXPECT_TRUE(outlookmodel::ReadIds(ContactIdsFile())->empty());
    ExpectDepthKept();

    // Into a chosen folder: the contacts as vCard files, Outlook's left alone.
    LinkIntoProgramFolder(env, "libRJTar.so");
    const QString chosen = env.Path("choisi/");
    ASSERT_TRUE(QDir().mkpath(chosen));
    EXPECT_FALSE(restored->Exists(chosen));
    EXPECT_EQ(restored->Restore(package, chosen, false), "ok");
    EXPECT_TRUE(restored->Exists(chosen));
    // Hidden files are included in the listing, so a leftover temporary file with a leading dot
    // would show up as well.
    EXPECT_EQ(QDir(chosen + "Outlook - carnet d'adresses").entryList(QDir::Files | QDir::Hidden),
              QStringList({"1.vcf", "2.vcf"}));
    // Writes the package's entry "1" to the output, to check that 1.vcf is that entry unchanged.
    const ProgramResult first = RunProgram("tar", {"-xOf", package, "1"});
    EXPECT_EQ(ReadAll(chosen + "Outlook - carnet d'adresses/1.vcf"), first.out);
    EXPECT_TRUE(outlookmodel::ReadIds(ContactIdsFile())->empty());
}

} // namespace
