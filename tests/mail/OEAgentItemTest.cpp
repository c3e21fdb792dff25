/*
 * Checks how single Outlook Express messages are saved, listed, found and restored, both by direct
 * RunAgent calls and through C_RJDataMail items. RunAgent takes a command letter first: S saves a
 * message, L lists a folder and R restores a file. It answers 1 on success, 0 when the request
 * cannot be met and -1 when the agent crashes. The tests compare message files byte by byte and
 * use a Snapshot of the store to show that failures leave it unchanged.
 */
#include "mail/DataMail.h"
#include "mail/MailScanners.h"
#include "mail/OutlookExpress.h"

#include "OEStoreFixture.h"
#include "support/RecordingSink.h"
#include "support/SeenNow.h"

#include <sys/stat.h>

namespace {

class OEAgentItemTest : public OEStoreTest {
protected:
    // The item of a store message as the scan records it.
    std::unique_ptr<C_RJDataMail> Item(int code, const QString& folder, qint32 folderId, qint64 messageId,
                                       const QString& subject, const QString& sender, const QString& date,
                                       const plat::FileIdentity& seen = {})
    {
        // The record is filled first and then handed over by move, so the item owns it. The
        // identity stays empty unless the caller passes one, as the address book test does.
        auto record = std::make_unique<C_RJDataMailInfo>();
        record->code = code;
        record->folder = folder;
        record->folderId = folderId;
        record->messageId = messageId;
        record->subject = subject;
        record->sender = sender;
        record->date = date;
        record->identity = seen;
        return NewMailItem(std::move(record));
    }
    // These values describe message 3 of folder 1 in the store; Exists compares them, so a change
    // here breaks the tests that expect a match.
    std::unique_ptr<C_RJDataMail> Hello(int code = 6)
    {
        return Item(code, "Dossiers locaux/Inbox/", 1, 3, "hello", "Bob Martin", "2008-06-03 12:05:09");
    }
    // The exit code is 0 for equal files, 1 for different ones and above 1 when a file cannot be
    // read, so a result of 0 also proves that both exist.
    static int Cmp(const QString& a, const QString& b) { return RunProgram("/usr/bin/cmp", {a, b}).exitCode; }
    // Takes a message out of the store, as a user deleting it would.
    void DeleteFromStore(int folder, int id)
    {
        QList<QByteArray> kept;
        for (const QByteArray& line : ReadAll(Store() + QStringLiteral("f%1/index.txt").arg(folder)).split('\n')) {
            // The tab belongs to the compared prefix: without it, deleting message 3 would also
            // take the lines of 30 or 31.
            if (!line.isEmpty() && !line.startsWith(QByteArray::number(id) + '\t'))
                kept << line + '\n';
        }
        WriteAll(Store() + QStringLiteral("f%1/index.txt").arg(folder), kept.join());
        QFile::remove(MessageFile(folder, id));
    }
};

TEST_F(OEAgentItemTest, AgentSavesAndListsLikeTheStoreWalk)
{
    const QString saved = env.Path("saved.eml");
    EXPECT_EQ(C_RJOutlookExpress::RunAgent({"S", "1", "3", saved}), 1);
    EXPECT_EQ(Cmp(saved, MessageFile(1, 3)), 0);
    // Message 6 is marked deleted in the store and 99 is not there at all; both get the same
    // answer as an unknown command.
    EXPECT_EQ(C_RJOutlookExpress::RunAgent({"S", "1", "6", env.Path("deleted.eml")}), 0);
    EXPECT_EQ(C_RJOutlookExpress::RunAgent({"S", "1", "99", env.Path("unknown.eml")}), 0);
    EXPECT_EQ(C_RJOutlookExpress::RunAgent({"X"}), 0);

    ASSERT_EQ(C_RJOutlookExpress::RunAgent({"L", "1", env.Path("agent")}), 1);
    // The last argument false lists in this process instead of through the agent. The two ways
    // must write the same list and the same .idx file, byte for byte.
    ASSERT_TRUE(C_RJOEScan().ListMessages(1, env.Path("walk"), false));
    EXPECT_EQ(ReadAll(env.Path("agent")), ReadAll(env.Path("walk")));
    EXPECT_EQ(ReadAll(env.Path("agent") + ".idx"), ReadAll(env.Path("walk") + ".idx"));
    EXPECT_EQ(C_RJOutlookExpress::RunAgent({"L", "42", env.Path("none")}), 0);
}

TEST_F(OEAgentItemTest, AgentRestoreReadsPropertiesFromTheHeaders)
{
    // "Re: with file" (multipart/mixed) into Sub, the UTF-8 encoded "€uro" into Sent.
    const QString source = env.Path("source.eml");
    QFile::copy(MessageFile(1, 7), source);
    ASSERT_EQ(C_RJOutlookExpress::RunAgent({"R", "7", source}), 1);
    // Folder 7 already holds message 2, so the restored message becomes number 3 and its index
    // entry is the second line.
    EXPECT_EQ(Cmp(source, MessageFile(7, 3)), 0);
    const QJsonObject m = Message(1, 7);
    // The fields are id, state, flags, time, size, sender and subject. The flag 1 stands for the
    // attachment, and the subject has lost its "Re: " here, though the message file keeps it.
    EXPECT_EQ(ReadAll(Store() + "f7/index.txt").split('\n')[1],
              QStringLiteral("3\t0\t1\t%1\t%2\tDan\twith file").arg(m["filetime"].toDouble(), 0, 'f', 0).arg(m["size"].toInt()).toUtf8());
    const char headers[] = "import email,sys; m=email.message_from_binary_file(open(sys.argv[1],'rb')); "
                           "print(m['Subject'], m['From'], m['Date'])";
    EXPECT_EQ(RunPython(headers, {MessageFile(7, 3)}).out, RunPython(headers, {source}).out);

    ASSERT_EQ(C_RJOutlookExpress::RunAgent({"R", "2", MessageFile(1, 8)}), 1);
    // The index holds the subject in code page 1252, where the euro sign is the single byte 0x80,
    // whatever encoding the header used.
    EXPECT_TRUE(ReadAll(Store() + "f2/index.txt").endsWith("\tEve\t\x80uro\n"));
    EXPECT_EQ(C_RJOutlookExpress::RunAgent({"R", "42", source}), 0) << "an unknown folder";
    EXPECT_EQ(C_RJOutlookExpress::RunAgent({"R", "7", env.Path("missing.eml")}), 0);
}

TEST_F(OEAgentItemTest, ItemsSaveAndFindTheirMessage)
{
    for (int code : {6, 5}) {
        SCOPED_TRACE(code);
        auto item = Hello(code);
        const QString package = env.Path(QStringLiteral("package%1").arg(code));
        ASSERT_TRUE(item->Save(package));
        EXPECT_EQ(Cmp(package, MessageFile(1, 3)), 0);
        // An empty path asks for the item's own folder; a path asks for that folder placed below
        // it.
        EXPECT_TRUE(item->Exists(""));
        EXPECT_FALSE(item->Exists("/home/u/x/")) << "no such folder";
        EXPECT_FALSE(Item(code, "Dossiers locaux/Inbox/", 1, 3, "hello", "Bob Martin", "2001-01-01 00:00:00")->Exists(""))
            << "the own folder needs the date too";
        EXPECT_FALSE(Item(code, "Dossiers locaux/Inbox/", 1, 3, "hello", "Other", "2008-06-03 12:05:09")->Exists(""));
    }
    // Saving and searching go through work files in the temporary folder, and none with these
    // prefixes may be left behind.
    EXPECT_TRUE(QDir(StringFile::TempFolder()).entryList({"oefl*", "wmfl*", "tmpoefl*"}, QDir::Files).isEmpty());
}

TEST_F(OEAgentItemTest, RestorePutsTheMessageBackOrIntoANewFolder)
{
    auto item = Hello();
    const QString package = env.Path("package");
    ASSERT_TRUE(item->Save(package));
    DeleteFromStore(1, 3);
    EXPECT_FALSE(item->Exists(""));
    EXPECT_EQ(item->Restore(package, "", false), "ok");
    EXPECT_TRUE(item->Exists(""));
    // The store gives the message a new number, 9, instead of its old 3. The item is still found
    // because Exists goes by subject, sender and date, not by the recorded id.
    EXPECT_EQ(Cmp(package, MessageFile(1, 9)), 0);

    EXPECT_FALSE(item->Exists("/home/u/x/"));
    EXPECT_EQ(item->Restore(package, "/home/u/x/", false), "ok");
    // The root "Dossiers locaux" is dropped and the rest is placed below the given path. That
    // makes four folders, home, u, x and Inbox, numbered 8 to 11.
    EXPECT_EQ(C_RJOutlookExpress().GetFolderId("/home/u/x/Inbox"), 11);
    EXPECT_TRUE(item->Exists("/home/u/x/"));
    EXPECT_EQ(Cmp(package, MessageFile(11, 2)), 0);
}

TEST_F(OEAgentItemTest, FailedRestoresAnswerEmptyAndChangeNothing)
{
    auto item = Hello();
    const QString package = env.Path("package");
    ASSERT_TRUE(item->Save(package));
    const QByteArray before = Snapshot();
    // The agent flag false takes the program away for one case; it is installed again at the end
    // of the round so that the next case starts complete.
    struct Case {
        const char* name;
        QStringList faults;
        bool agent;
        QString file;
    } cases[] = {
        {"agent exits 0", {"agent-R"}, true, package},
        {"agent crashes", {"agent-crash"}, true, package},
        {"agent missing", {}, false, package},
        {"file missing", {}, true, env.Path("missing.eml")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFaults(c.faults);
        if (!c.agent)
            Uninstall("RJMailAgent");
        RecordingLogger log;
        EXPECT_EQ(item->Restore(c.file, "", false), "");
        EXPECT_EQ(Snapshot(), before);
        if (!c.agent)
            Install("RJMailAgent");
    }
    SetFaults({"agent-crash"});
    RecordingLogger log;
    EXPECT_EQ(C_RJOutlookExpress::RunAgent({"S", "1", "3", env.Path("x")}), -1);
    EXPECT_TRUE(log.Has("-Error-RJMailAgent S : code -1"));
    // The agent is still set to crash, yet the logged reason is the absent source file.
    EXPECT_FALSE(C_RJOutlookExpress().RestoreMessage(env.Path("missing.eml"), 1));
    EXPECT_TRUE(log.Has("-Error-Impossible de restaurer le message Outlook Express: le fichier eml source n'existe pas"));
}

TEST_F(OEAgentItemTest, AddressBookConfigurationAndPreview)
{
    // Folder id -3 marks the special entries; the message id then tells them apart, 0 for the
    // address book and 1 for the configuration.
    auto book = Item(6, "$$Address Book", -3, 0, "#mailwab6.w$$", ".", "", SeenNow(Wab()));
    const QString saved = env.Path("book");
    ASSERT_TRUE(book->Save(saved));
    EXPECT_EQ(ReadAll(saved), ReadAll(Wab()));

    WriteAll(env.Path("new.wab"), "new book");
    EXPECT_EQ(book->Restore(env.Path("new.wab"), "", false), "ok");
    EXPECT_EQ(ReadAll(Wab()), "new book");
    {
        // A copy that cannot be written beside the book leaves it as it was.
        ScopedFileModesBind modes;
        const QString folder = QFileInfo(Wab()).absolutePath();
        // Mode 0500 still lets the folder be read and entered but allows no new file in it. The
        // mode is set back below so that the folder can be written and removed again.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
        RecordingLogger log;
        EXPECT_EQ(book->Restore(saved, "", false), "");
        EXPECT_TRUE(log.Has("-Error-Impossible de restaurer le carnet d'adresses Outlook Express"));
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    EXPECT_EQ(ReadAll(Wab()), "new book");

    RecordingLogger log;
    auto configuration = Item(6, "$$Configuration", -3, 1, "#mailconf6.w$$", ".", "");
    // A configuration has no content to save: the call answers false, logs the reason and leaves
    // no file.
    EXPECT_FALSE(configuration->Save(env.Path("conf")));
    EXPECT_FALSE(QFile::exists(env.Path("conf")));
    EXPECT_TRUE(log.Lines().contains("-Error-Impossible de sauver la configuration Outlook Express"));

    const QByteArray before = Snapshot();
    const QString viewer = env.Path("view/");
    QDir().mkpath(viewer);
    // With the last argument true, the second one is the folder for a preview copy, and the answer
    // is the path of that copy instead of "ok". The store is not touched.
    EXPECT_EQ(Hello()->Restore(saved, viewer, true), viewer + "preview.eml");
    EXPECT_EQ(QDir(viewer).entryList(QDir::Files), QStringList({"preview.eml"}));
    EXPECT_EQ(Snapshot(), before);
}

} // namespace
