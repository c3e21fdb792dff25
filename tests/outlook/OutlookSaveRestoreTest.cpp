/*
 * Runs Save and Restore against the seeded Outlook store and checks the outcome in the store's own
 * files. Save takes a folder path, an item position and a target file; Restore takes a message
 * file and a folder path and makes the folders that are missing. Both give 1 on success and 0 on
 * refusal or failure. The fixture's helpers go from a folder's id to its folders.txt and
 * items.txt, so the results are not judged by the code under test alone.
 */
#include "OutlookFixture.h"

#include "OutlookStoreFiles.h"

namespace {

const QString kInbox = QString::fromUtf8("Dossiers personnels/Bo\u00eete de r\u00e9ception");

class OutlookSaveRestoreTest : public OutlookTest {
protected:
    // The id of the folder's sub-folder of that name; 0 when it has none.
    static int32_t SubFolder(int32_t parent, const QString& name)
    {
        for (const int32_t id : *outlookmodel::ReadIds(outlookmodel::FolderDir(parent) + "folders.txt"))
            if (outlookmodel::ReadFolder(id)->name == name.toStdString())
                return id;
        return 0;
    }
    static std::vector<int32_t> Items(int32_t folder)
    {
        return *outlookmodel::ReadIds(outlookmodel::FolderDir(folder) + "items.txt");
    }
    // The message file of the folder's last item.
    static QByteArray LastMessage(int32_t folder)
    {
        // The tests rely on a new item's id being appended to items.txt, which makes the last one
        // the item just restored.
        const std::vector<int32_t> items = Items(folder);
        return items.empty()
                   ? QByteArray()
                   : ReadAll(QString::fromStdString(outlookmodel::ItemFile(folder, items.back(), ".eml")));
    }
    int32_t InboxId() const { return Folder(kInbox)["id"].toInt(); }
    // A message file of the fixture, outside the store.
    QString MessageFile()
    {
        const QString file = env.Path("restore/message.eml");
        // The copy keeps the bytes of the inbox's first message, so a restored item can be
        // compared with it byte for byte.
        WriteAll(file, ReadAll(Entries("messages", "folderPath", kInbox).value(0)["path"].toString()));
        return file;
    }
};

TEST_F(OutlookSaveRestoreTest, SaveWritesTheStoresMessageFile)
{
    for (const QJsonObject& m : Entries("messages", "folderPath", kInbox)) {
        // Other classes take up positions too, but Save gives 0 for them, as the next test checks.
        if (m["class"].toInt() != 43)
            continue;
        const QString saved = env.Path(QStringLiteral("saved/%1.eml").arg(m["position"].toInt()));
        QDir().mkpath(env.Path("saved"));
        ASSERT_EQ(Save(kInbox, m["position"].toInt(), saved), 1);
        EXPECT_EQ(ReadAll(saved), ReadAll(m["path"].toString()));
    }
}

TEST_F(OutlookSaveRestoreTest, SaveOfAPositionWithoutAMailItemIsFalseAndWritesNothing)
{
    // Positions count from 1, so 0 is already out of range. INT32_MIN is the value that would
    // overflow if 1 were taken from it to get an index.
    const std::pair<QString, int32_t> cases[] = {
        {kInbox, 2}, // a meeting request
        {kInbox, 4}, // a report
        {kInbox, 0},
        {kInbox, -1},
        {kInbox, 9}, // past the end
        {kInbox, INT32_MIN},
        {"Dossiers personnels/Nulle part", 1},
        {"imap.example.org/INBOX", 1},
        {"Dossiers personnels/Contacts", 1},
    };
    for (const auto& [folder, position] : cases) {
        SCOPED_TRACE(folder.toStdString() + " " + std::to_string(position));
        // The rows share one target name, so a file wrongly written by one row also shows in those
        // after it.
        const QString saved = env.Path("saved.eml");
        EXPECT_EQ(Save(folder, position, saved), 0);
        EXPECT_FALSE(QFile::exists(saved));
    }
}

// Saves from one folder follow the positions of the folder found before; a
// store changed in between must still give the folder the path names.
TEST_F(OutlookSaveRestoreTest, SavesAfterTheStoreChangedFindTheFolderThePathNamesNow)
{
    const QString sent = QString::fromUtf8("Dossiers personnels/\u00c9l\u00e9ments envoy\u00e9s");
    const QByteArray sentMessage = ReadAll(Entries("messages", "folderPath", sent).value(0)["path"].toString());
    const QString siblings = QString::fromStdString(
        outlookmodel::FolderDir(Folder("Dossiers personnels")["id"].toInt()) + "folders.txt");
    const QString saved = env.Path("saved.eml");
    // This first save is what finds the folder; the later ones then start from a position that is
    // already known.
    ASSERT_EQ(Save(sent, 1, saved), 1);
    ASSERT_EQ(ReadAll(saved), sentMessage);

    // The inbox, whose first item is a mail too, now stands at the sent folder's position.
    QList<QByteArray> order = ReadAll(siblings).split('\n');
    // Only the order of the two ids changes; the folders keep their ids, names and items.
    order.swapItemsAt(0, 1);
    WriteAll(siblings, order.join('\n'));
    ASSERT_EQ(Save(sent, 1, saved), 1);
    // A save that trusted the old position would have written the inbox's first mail and still
    // returned 1, so the content has to be compared.
    EXPECT_EQ(ReadAll(saved), sentMessage);

    // The folder found before now fails while it is examined: nothing else matches.
    QFile::remove(saved);
    // The id after the @ limits the fault to the sent folder; its siblings can still be read, and
    // none of them may be taken in its place.
    SetFaults({QStringLiteral("Name@%1").arg(Folder(sent)["id"].toInt())});
    EXPECT_EQ(Save(sent, 1, saved), 0);
    // The file of the earlier saves was removed above, so one found here could only come from this
    // call.
    EXPECT_FALSE(QFile::exists(saved));
}

TEST_F(OutlookSaveRestoreTest, RestoreCreatesTheMissingFoldersOnceAndReusesThem)
{
    const QString message = MessageFile();
    const auto before = Items(InboxId());
    ASSERT_EQ(Restore(message, kInbox + "/Nouveau"), 1);
    const int32_t created = SubFolder(InboxId(), "Nouveau");
    ASSERT_NE(created, 0);
    EXPECT_EQ(Items(created).size(), 1u);
    EXPECT_EQ(LastMessage(created), ReadAll(message));
    EXPECT_EQ(Items(InboxId()), before) << "nothing is left in the folder above";

    ASSERT_EQ(Restore(message, kInbox + "/Nouveau"), 1);
    EXPECT_EQ(SubFolder(InboxId(), "Nouveau"), created);
    // A second folder of the same name would make this 5.
    EXPECT_EQ(outlookmodel::ReadIds(outlookmodel::FolderDir(InboxId()) + "folders.txt")->size(), 4u);
    EXPECT_EQ(Items(created).size(), 2u);

    // The restored message is listed with the properties of its headers.
    const QString list = env.Path("msgs");
    ASSERT_EQ(MessageList(kInbox + "/Nouveau", list), 1);
    const QStringList lines = Lines(list);
    ASSERT_EQ(lines.size(), 2);
    // The first two fields are skipped; the last one compared is the size of the message file in
    // bytes.
    EXPECT_EQ(lines[0].section('|', 2),
              QStringLiteral("Bonjour|alice@example.org|1|%1").arg(ReadAll(message).size()));
}

TEST_F(OutlookSaveRestoreTest, RestorePathsLandInTheFolderTheyName)
{
    const QString message = MessageFile();
    const int32_t top = Folder("Dossiers personnels")["id"].toInt();
    // Slashes and backslashes both separate names, and separators around the path are ignored. A
    // path of one name is the store's top folder itself.
    const std::pair<QString, int32_t> cases[] = {
        {"/" + kInbox + "/", InboxId()},
        {"\\\\" + QString(kInbox).replace('/', '\\') + "\\", InboxId()},
        {kInbox, InboxId()},
        {"Dossiers personnels", top},
        {"/Dossiers personnels/", top},
    };
    for (const auto& [path, folder] : cases) {
        SCOPED_TRACE(path.toStdString());
        // Counted anew for each row, because the rows share folders: the inbox receives three
        // messages and the top folder two.
        const size_t count = Items(folder).size();
        const auto folders = *outlookmodel::ReadIds(outlookmodel::FolderDir(folder) + "folders.txt");
        ASSERT_EQ(Restore(message, path), 1);
        EXPECT_EQ(Items(folder).size(), count + 1);
        EXPECT_EQ(LastMessage(folder), ReadAll(message));
        // An outer separator taken for an empty name, or a name not recognised, would show here as
        // a new sub-folder.
        EXPECT_EQ(*outlookmodel::ReadIds(outlookmodel::FolderDir(folder) + "folders.txt"), folders);
    }
}

TEST_F(OutlookSaveRestoreTest, RestoreRefusalsCreateNothing)
{
    const QString message = MessageFile();
    const std::pair<QString, QString> cases[] = {
        {message, "imap.example.org/INBOX"}, // another store
        {message, "Archives/Neu"},
        {message, "dossiers personnels/Neu"}, // names compare exactly
        {message, ""},
        {message, "/"},
        {env.Path("restore/missing.eml"), kInbox + "/Neu"},
        {env.Path("restore"), kInbox + "/Neu"}, // a folder is no message file
    };
    // Taken once before the loop, so a change made by any row shows at that row.
    const auto before = Snapshot();
    for (const auto& [file, path] : cases) {
        SCOPED_TRACE(file.toStdString() + " -> " + path.toStdString());
        EXPECT_EQ(Restore(file, path), 0);
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(OutlookSaveRestoreTest, RestoreFailuresKeepTheFoldersMadeBefore)
{
    const QString message = MessageFile();
    // Each row names the step that fails and the chain of folders that must exist afterwards, each
    // one inside the one before it.
    const struct {
        QStringList faults;
        QString path;
        QStringList made; // below the inbox
    } cases[] = {
        {{"Import"}, kInbox + "/Neu/Deeper", {"Neu", "Deeper"}},
        {{"Save"}, kInbox + "/Autre", {"Autre"}},
        {{"Move"}, kInbox + "/Encore", {"Encore"}},
        {{"Items.Add"}, kInbox + "/Plus", {"Plus"}},
        {{}, kInbox + "/Vide//Sous", {"Vide"}}, // an empty name is refused where it stands
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The last row has no fault, so its refusal has to come from the empty name in its path.
        SetFaults(c.faults);
        EXPECT_EQ(Restore(message, c.path), 0);
        // Walks down from the inbox along the expected names; the checks after the loop then look
        // at the deepest folder.
        int32_t folder = InboxId();
        for (const QString& name : c.made) {
            folder = SubFolder(folder, name);
            ASSERT_NE(folder, 0) << name.toStdString();
        }
        // For Vide//Sous this shows that neither the empty name nor Sous was made below Vide.
        EXPECT_TRUE(outlookmodel::ReadIds(outlookmodel::FolderDir(folder) + "folders.txt")->empty());
        // A move concerns an item that may already be saved, so nothing is claimed about the items
        // in that row.
        if (c.faults != QStringList{"Move"}) {
            EXPECT_TRUE(Items(folder).empty()) << "an item not saved leaves nothing";
        }
    }
}

} // namespace
