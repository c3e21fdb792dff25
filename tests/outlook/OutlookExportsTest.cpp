/*
 * Calls the library's exports as a client would and checks their answers for good, malformed and
 * faulted input, and the depth at which each call leaves the Outlook runtime. Exports() brings
 * functions of different signatures into one form with three texts, and GoodArguments() supplies
 * valid values under the same names, so a test can loop over them. The remaining tests use the
 * fixture's typed wrappers. They share the files under out/ and the one seeded store, so earlier
 * calls can matter to later ones.
 */
#include "ContactsFixture.h"

#include "platform/OutlookModel.h"

#include <functional>
#include <set>

namespace {

const QString kInbox = QString::fromUtf8("Dossiers personnels/Bo\u00eete de r\u00e9ception");

class OutlookExportsTest : public OutlookContactsTest {
protected:
    void SetUp() override
    {
        // The base has to run first: it seeds the store and fills the manifest that Entries()
        // searches below.
        OutlookContactsTest::SetUp();
        QDir().mkpath(env.Path("out"));
        // Copies the first inbox message out of the store, so that a restore reads a file of its
        // own.
        WriteAll(message, ReadAll(Entries("messages", "folderPath", kInbox).value(0)["path"].toString()));
    }

    // The seven exports with text arguments, each as a named call.
    using Call = std::function<int32_t(const char*, const char*, const char*)>;
    // The argument count bounds the loop over bad arguments. The contact exports fail with -1
    // rather than 0, because 0 is a proper answer there: nothing to restore, or no change.
    struct Export {
        const char* name;
        int arguments;
        Call call;
        int32_t failure = 0;
    };
    // The lambdas hold the fixture's pointer and read the bound functions when called, so the list
    // must not outlive the test. A save takes message 1, the index being no text argument.
    std::vector<Export> Exports()
    {
        return {
            {"folder list", 1, [this](const char* a, const char*, const char*) { return folderList(a); }},
            {"message list", 2, [this](const char* a, const char* b, const char*) { return messageList(a, b); }},
            {"save", 2, [this](const char* a, const char* b, const char*) { return saveMessage(a, 1, b); }},
            {"restore", 2, [this](const char* a, const char* b, const char*) { return restoreMessage(a, b); }},
            {"save contacts", 3,
             [this](const char* a, const char* b, const char* c) { return saveContacts(a, b, c); }, -1},
            {"restore contacts", 3,
             [this](const char* a, const char* b, const char* c) { return restoreContacts(a, b, c); }, -1},
            {"compare contacts", 1, [this](const char* a, const char*, const char*) { return compareContacts(a); },
             -1},
        };
    }
    // Valid arguments of each export: the folder list, the inbox's list, its
    // first message saved, a message restored into it; the contacts' files.
    std::vector<QByteArray> GoodArguments(const char* name) const
    {
        const QByteArray list = env.Path("out/list").toUtf8(), inbox = kInbox.toUtf8();
        const std::map<std::string, std::vector<QByteArray>> arguments = {
            {"folder list", {list}},
            {"message list", {inbox, list}},
            {"save", {inbox, env.Path("out/saved.eml").toUtf8()}},
            {"restore", {message.toUtf8(), inbox}},
            {"save contacts",
             {env.Path("out/c.tar").toUtf8(), env.Path("out/").toUtf8(), env.Path("out/").toUtf8()}},
            {"restore contacts",
             {env.Path("out/c.tar").toUtf8(), env.Path("out/").toUtf8(), env.Path("out/").toUtf8()}},
            {"compare contacts", {env.Path("out/").toUtf8()}},
        };
        // at() throws for a name that is not in the map, so an export added to Exports() without
        // arguments here fails its tests instead of being called with nothing.
        return arguments.at(name);
    }
    static int32_t Run(const Export& e, const std::vector<const char*>& args)
    {
        // Places beyond the export's own arguments are filled with null, which its lambda ignores.
        return e.call(args[0], args.size() > 1 ? args[1] : nullptr, args.size() > 2 ? args[2] : nullptr);
    }
    static std::vector<const char*> Pointers(const std::vector<QByteArray>& args)
    {
        // The pointers lead into the byte arrays of args, which the caller must keep alive and
        // unchanged until the call is over.
        std::vector<const char*> pointers;
        for (const QByteArray& a : args)
            pointers.push_back(a.constData());
        return pointers;
    }

    const QString message = env.Path("message.eml");
};

TEST_F(OutlookExportsTest, TheEightExportsAreTheLibrarysOnlyDynamicSymbols)
{
    const ProgramResult nm = RunProgram("nm", {"-D", "--defined-only", env.Home() + "libRJOutlook.so"});
    ASSERT_EQ(nm.exitCode, 0) << nm.err.toStdString();
    std::set<std::string> ours;
    for (const QByteArray& line : nm.out.split('\n')) {
        // nm prints address, type and name parted by spaces, so the name is field 2 counted from
        // 0. The empty last line of the output gives an empty name and is skipped.
        const QByteArray name = line.split(' ').value(2);
        // The C++ library's own templates (std and its __gnu_cxx helpers)
        // keep their default visibility.
        if (!name.isEmpty() && !name.startsWith("_ZNSt") && !name.startsWith("_ZSt") && !name.startsWith("_ZNKSt")
            && !name.startsWith("_ZTISt") && !name.startsWith("_ZTSSt") && !name.startsWith("_ZTVSt")
            && !name.startsWith("_ZN9__gnu_cxx") && !name.startsWith("_ZNK9__gnu_cxx"))
            ours.insert(name.toStdString());
    }
    // Comparing whole sets catches both a missing export and an internal symbol that became
    // visible.
    EXPECT_EQ(ours,
              (std::set<std::string>{"_GetOutlookFolderList", "_GetOutlookMessageList", "_SaveOutlookMessage",
                                     "_RestoreOutlookMessage", "_SaveOutlookContacts", "_RestoreOutlookContacts",
                                     "_CompareOutlookContacts", "_SetOutlookOption"}));
}

TEST_F(OutlookExportsTest, GoodArgumentsWork)
{
    // The order of Exports() matters: "save contacts" writes the out/c.tar that "restore contacts"
    // then reads.
    for (const Export& e : Exports()) {
        SCOPED_TRACE(e.name);
        const std::vector<QByteArray> args = GoodArguments(e.name);
        // The two contacts are saved, both are there at the restore, and the
        // compare finds no index.
        const std::map<std::string, int32_t> answers = {{"save contacts", 2}, {"restore contacts", 0}};
        EXPECT_EQ(Run(e, Pointers(args)), answers.count(e.name) ? answers.at(e.name) : 1);
    }
}

TEST_F(OutlookExportsTest, BadArgumentsGiveTheFailureValue)
{
    // 0xC3 opens a two-byte sequence, but '(' cannot continue it, and 0xFF occurs nowhere in
    // UTF-8.
    const QByteArray invalid = "\xc3(\xff";
    for (const Export& e : Exports()) {
        for (int i = 0; i < e.arguments; ++i) {
            SCOPED_TRACE(std::string(e.name) + " argument " + std::to_string(i));
            const std::vector<QByteArray> good = GoodArguments(e.name);
            std::vector<const char*> args = Pointers(good);
            // One argument is spoilt at a time while the others stay valid, so the failure must
            // come from this one.
            args[size_t(i)] = nullptr;
            EXPECT_EQ(Run(e, args), e.failure) << "null";
            // The bytes need a named variable, because args keeps only a pointer to them until the
            // call.
            const QByteArray bad = good[size_t(i)] + invalid;
            args[size_t(i)] = bad.constData();
            EXPECT_EQ(Run(e, args), e.failure) << "not UTF-8";
        }
    }
    EXPECT_EQ(plat::OutlookCoDepth(), 0) << "bad arguments leave the runtime alone";
}

// Files that cannot be, and the texts the Parts give other answers for.
TEST_F(OutlookExportsTest, EmptyAndUnwritableFileNamesFail)
{
    const QString missing = env.Path("no/such/folder/file");
    EXPECT_EQ(FolderList(""), 0);
    EXPECT_EQ(FolderList(missing), 0);
    EXPECT_EQ(FolderList(env.Path("out")), 0) << "a folder is no list file";
    EXPECT_EQ(MessageList(kInbox, ""), 0);
    EXPECT_EQ(MessageList(kInbox, missing), 0);
    EXPECT_EQ(Save(kInbox, 1, ""), 0);
    EXPECT_EQ(Save(kInbox, 1, missing), 0);
    EXPECT_EQ(Save("", 1, env.Path("out/saved.eml")), 0);
    EXPECT_EQ(Restore("", kInbox), 0);
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(OutlookExportsTest, FaultsOfOutlookGiveTheFailureValue)
{
    // The number ties the fault to a single object: "Name@" and this id fail the name of this
    // store and no other.
    const QString storeName = QString::number(Folder("Dossiers personnels")["id"].toInt());
    // The two SafeMailItem rows show which helper each call needs: without the RJOutlookExtract
    // one only the message list fails, without the Redemption one only save and restore do.
    const struct {
        QString fault;
        std::vector<int32_t> answers; // folder list, message list, save, restore
        bool emptyList;               // a message list of 1 holds no line
    } cases[] = {
        {"Outlook.Application", {0, 0, 0, 0}, false},
        {"GetNameSpace", {0, 0, 0, 0}, false},
        {"CoInitialize", {0, 0, 0, 0}, false},
        {"RJOutlookExtract.SafeMailItem", {1, 0, 1, 1}, false},
        {"Redemption.SafeMailItem", {1, 1, 0, 0}, false},
        // The first store's name: the folder walk and the restore cannot
        // read it; the searches skip the store, so the folder is not found.
        {"Name@" + storeName, {0, 1, 0, 0}, true},
        // The stores cannot be counted: the search fails, which the message
        // list takes for a folder that lists nothing.
        {"Folders.Count@0", {0, 1, 0, 0}, true},
        {"SaveAs", {1, 1, 0, 1}, false},
        {"Class", {1, 1, 0, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault.toStdString());
        SetFaults({c.fault});
        const QString list = env.Path("out/list");
        // Removes the last case's file, so that its existence below tells of this save alone.
        QFile::remove(env.Path("out/saved.eml"));
        EXPECT_EQ(FolderList(list), c.answers[0]);
        EXPECT_EQ(MessageList(kInbox, list), c.answers[1]);
        if (c.answers[1] == 1) {
            // Both list calls write to the same file, so an empty list also shows that the message
            // list replaced the folder list's lines.
            EXPECT_EQ(Lines(list).isEmpty(), c.emptyList);
        }
        EXPECT_EQ(Save(kInbox, 1, env.Path("out/saved.eml")), c.answers[2]);
        EXPECT_EQ(QFile::exists(env.Path("out/saved.eml")), c.answers[2] == 1);
        EXPECT_EQ(Restore(message, kInbox), c.answers[3]);
        // Save and restore leave the runtime raised, even after a failure, but not when
        // CoInitialize is refused. The loop therefore counts down to 0 instead of undoing a fixed
        // number.
        while (plat::OutlookCoDepth() > 0)
            plat::OutlookCoUninitialize();
    }
}

TEST_F(OutlookExportsTest, OptionExportTakesOnlyItsKeyAndLeavesTheRuntime)
{
    const auto setOption = Bind<SetOutlookOptionFn>(kSetOutlookOptionSymbol);
    ASSERT_TRUE(setOption);
    EXPECT_EQ(setOption("contacts_index_password", "x"), 1);
    // An empty value is accepted, while the null value below is refused.
    EXPECT_EQ(setOption("contacts_index_password", ""), 1);
    EXPECT_EQ(setOption("other", "x"), 0);
    EXPECT_EQ(setOption(nullptr, "x"), 0);
    EXPECT_EQ(setOption("contacts_index_password", nullptr), 0);
    EXPECT_EQ(setOption("contacts_index_password", "\xc3("), 0);
    EXPECT_EQ(plat::OutlookCoDepth(), 0);
}

TEST_F(OutlookExportsTest, ListsLeaveTheRuntimeAsFoundTheOthersOneHigher)
{
    EXPECT_EQ(plat::OutlookCoDepth(), 0);
    int expected = 0;
    for (const Export& e : Exports()) {
        SCOPED_TRACE(e.name);
        const std::vector<QByteArray> args = GoodArguments(e.name);
        Run(e, Pointers(args));
        // Five of the seven names lack "list", so the depth climbs to 5 by the end of the loop.
        if (QByteArray(e.name).contains("list") == false)
            ++expected;
        EXPECT_EQ(plat::OutlookCoDepth(), expected);
    }
    SetFaults({"Outlook.Application"});
    EXPECT_EQ(FolderList(env.Path("out/list")), 0);
    EXPECT_EQ(Save(kInbox, 1, env.Path("out/other.eml")), 0);
    // The failed folder list adds nothing and the failed save adds one, which makes 6. The refused
    // start further down leaves it at 6.
    EXPECT_EQ(plat::OutlookCoDepth(), expected + 1) << "a failed export leaves the same depth";
    SetFaults({"CoInitialize"});
    EXPECT_EQ(Save(kInbox, 1, env.Path("out/other.eml")), 0);
    EXPECT_EQ(plat::OutlookCoDepth(), expected + 1) << "a refused runtime is not raised";
}

} // namespace
