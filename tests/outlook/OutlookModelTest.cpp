// The object-model stand-in itself, as the library and its callers rely on it.
#include "platform/OutlookModel.h"
#include "OutlookStoreFiles.h"
#include "OutlookStoreSeed.h"

namespace {

// Gives each test a freshly seeded store, the manifest that describes it, and a session opened on
// it. Tests act through the object model and then read the store's files directly, so both the
// returned values and what reaches the disk are checked.
class OutlookModelTest : public TempEnvTest {
protected:
    void SetUp() override
    {
        manifest = SeedOutlookStore(env);
        // The runtime has to be up before the first object is asked for, since creation gives null
        // without it.
        ASSERT_TRUE(plat::OutlookCoInitialize());
        application = plat::CreateOutlookObjectAs("Outlook.Application", &plat::OutlookObject::AsApplication);
        ASSERT_TRUE(application);
        ASSERT_EQ(application->GetNameSpace("MAPI", space), plat::kOutlookOk);
    }
    // Balances the one initialization of SetUp, so a test that changes the depth itself has to end
    // at 1. The application and the namespace are members and are destroyed only after this call.
    void TearDown() override { plat::OutlookCoUninitialize(); }

    static std::unique_ptr<plat::OutlookObject> Create(const char* progId)
    {
        return plat::CreateOutlookObject(progId);
    }
    // Hands the item over to a contact wrapper, through which the tests then read, change, import
    // and save it.
    std::unique_ptr<plat::OutlookContactWrapper> Contact(std::shared_ptr<plat::OutlookItem> item)
    {
        auto wrapper = plat::CreateOutlookObjectAs("RJOutlookExtract.SafeContactItem",
                                                   &plat::OutlookObject::AsContactWrapper);
        EXPECT_EQ(wrapper->SetItem(std::move(item)), plat::kOutlookOk);
        return wrapper;
    }
    std::unique_ptr<plat::OutlookFolder> Contacts()
    {
        std::unique_ptr<plat::OutlookFolder> folder;
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns one. After a failure the caller therefore goes on with whatever
        // the pointer holds.
        EXPECT_EQ(space->GetDefaultFolder(plat::kOutlookContactsFolder, folder), plat::kOutlookOk);
        return folder;
    }
    std::unique_ptr<plat::OutlookItems> ItemsOf(plat::OutlookFolder& folder)
    {
        std::unique_ptr<plat::OutlookItems> items;
        EXPECT_EQ(folder.Items(items), plat::kOutlookOk);
        return items;
    }
    std::string Get(plat::OutlookContactWrapper& contact, plat::OutlookContactField field)
    {
        std::string value;
        EXPECT_EQ(contact.Get(field, value), plat::kOutlookOk);
        return value;
    }
    // The directory ends with a separator, so callers append a file name such as "1.vcf" directly.
    QString ContactsDir() const { return QString::fromStdString(outlookmodel::FolderDir(ContactsId())); }
    // Takes the folder of the manifest's first contact as the contacts folder.
    int32_t ContactsId() const { return manifest["contacts"][0]["folder"].toInt(); }

    QJsonObject manifest;
    std::unique_ptr<plat::OutlookApplication> application;
    std::unique_ptr<plat::OutlookNamespace> space;
};

TEST_F(OutlookModelTest, ObjectsNeedTheRuntimeAndAKnownProgId)
{
    EXPECT_EQ(Create("Outlook.Contacts"), nullptr);
    EXPECT_NE(Create("RJOutlookExtract.SafeMailItem")->AsMailWrapper(), nullptr);
    // The name is known but the object is no application, so the cast gives null instead of an
    // object of the wrong kind.
    EXPECT_EQ(plat::CreateOutlookObjectAs("Redemption.SafeMailItem", &plat::OutlookObject::AsApplication),
              nullptr);
    EXPECT_EQ(plat::OutlookCoDepth(), 1);
    plat::OutlookCoUninitialize();
    EXPECT_EQ(Create("Outlook.Application"), nullptr) << "no runtime on this thread";
    plat::OutlookCoUninitialize();
    EXPECT_EQ(plat::OutlookCoDepth(), 0) << "never below 0";
    ASSERT_TRUE(plat::OutlookCoInitialize());
    // A ProgID listed in faults.txt makes its creation fail although the runtime is up again.
    WriteAll(env.PlatformRoot() + "outlook/faults.txt", "Outlook.Application\n");
    EXPECT_EQ(Create("Outlook.Application"), nullptr);
    WriteAll(env.PlatformRoot() + "outlook/faults.txt", "CoInitialize\n");
    EXPECT_FALSE(plat::OutlookCoInitialize());
    // The refused initialization must not count: the depth stays at the 1 reached before it, which
    // TearDown then takes back to 0.
    EXPECT_EQ(plat::OutlookCoDepth(), 1);
}

TEST_F(OutlookModelTest, ContactPropertiesLiveInTheVCard)
{
    const std::unique_ptr<plat::OutlookFolder> contacts = Contacts();
    const std::unique_ptr<plat::OutlookItems> items = ItemsOf(*contacts);
    std::unique_ptr<plat::OutlookItem> item;
    // Collections count from 1, as in Outlook's own object model.
    ASSERT_EQ(items->Item(1, item), plat::kOutlookOk);
    std::string name;
    ASSERT_EQ(item->FullName(name), plat::kOutlookOk);
    EXPECT_EQ(name, "Jean Dupont");
    const auto contact = Contact(std::move(item));
    using F = plat::OutlookContactField;
    EXPECT_EQ(Get(*contact, F::CompanyName), "Quintel");
    EXPECT_EQ(Get(*contact, F::Department), "Ventes");
    EXPECT_EQ(Get(*contact, F::Title), "Directeur");
    EXPECT_EQ(Get(*contact, F::Suffix), "Jr.");
    EXPECT_EQ(Get(*contact, F::IMAddress), "xmpp:jean@example.org");

    // A change stays in the item until it is saved; every other line is kept.
    const QByteArray before = ReadAll(ContactsDir() + "1.vcf");
    ASSERT_EQ(contact->Set(F::Title, "Chef; de, projet"), plat::kOutlookOk);
    ASSERT_EQ(contact->Set(F::Suffix, "Sr."), plat::kOutlookOk);
    EXPECT_EQ(ReadAll(ContactsDir() + "1.vcf"), before);
    ASSERT_EQ(contact->Save(), plat::kOutlookOk);
    // The expectation is the old file with two spots replaced, so a lost, moved or rewritten line
    // elsewhere would fail. The semicolon and comma of the title are escaped with a backslash on
    // disk, and Get removes the escapes again.
    EXPECT_EQ(
        ReadAll(ContactsDir() + "1.vcf"),
        QByteArray(before).replace("TITLE:Directeur", "TITLE:Chef\\; de\\, projet").replace(";;Jr.", ";;Sr."));
    EXPECT_EQ(Get(*contact, F::Title), "Chef; de, projet");

    ASSERT_EQ(contact->SaveAs(env.Path("jean.vcf").toStdString()), plat::kOutlookOk);
    EXPECT_EQ(ReadAll(env.Path("jean.vcf")), ReadAll(ContactsDir() + "1.vcf"));
    // SaveAs reports a missing target folder as a failure and does not create it.
    EXPECT_NE(contact->SaveAs(env.Path("no/such/jean.vcf").toStdString()), plat::kOutlookOk);
}

TEST_F(OutlookModelTest, StructuredValuesSplitOnlyAtUnescapedSemicolons)
{
    struct Row {
        const char* lines;
        const char* company;
        const char* department;
        const char* suffix;
        const char* title;
    };
    // In the first row the escaped semicolon belongs to the company, giving "Quin;tel" and
    // "Ven,tes". In the second, two backslashes stand for one, so the semicolon after them does
    // split: "A\" and "B". Its lower-case n shows that property names match in either case. The
    // third row lacks parts, which read as empty, and has a parameter before the value. In the
    // last, the suffix is the fifth part, "f\", as the first semicolon is escaped.
    const Row rows[] = {
        {"ORG:Quin\\;tel;Ven\\,tes\r\nN:Dupont;Jean;;;Jr.\r\n", "Quin;tel", "Ven,tes", "Jr.", ""},
        {"ORG:A\\\\;B\r\nn:;;;;\r\n", "A\\", "B", "", ""},
        {"ORG:Solo\r\nN:Dupont\r\nTITLE;LANGUAGE=fr:Chef\\nadjoint\r\n", "Solo", "", "", "Chef\nadjoint"},
        {"N:a\\;b;c;d;e;f\\\\\r\n", "", "", "f\\", ""},
    };
    using F = plat::OutlookContactField;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lines);
        WriteAll(ContactsDir() + "1.vcf", QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jean\r\n") + row.lines
                                              + "END:VCARD\r\n");
        std::unique_ptr<plat::OutlookItem> item;
        // The folder and its collection are temporaries that end with this statement, so the item
        // has to stay usable without them. It is fetched anew for each row because the card on
        // disk has just been replaced.
        ASSERT_EQ(ItemsOf(*Contacts())->Item(1, item), plat::kOutlookOk);
        const auto contact = Contact(std::move(item));
        EXPECT_EQ(Get(*contact, F::CompanyName), row.company);
        EXPECT_EQ(Get(*contact, F::Department), row.department);
        EXPECT_EQ(Get(*contact, F::Suffix), row.suffix);
        EXPECT_EQ(Get(*contact, F::Title), row.title);
    }
}

TEST_F(OutlookModelTest, NewItemsAreKeptOnlyOnceSaved)
{
    const QByteArray items = ReadAll(ContactsDir() + "items.txt");
    WriteAll(env.Path("card.vcf"), "BEGIN:VCARD\nVERSION:3.0\nFN:Ana\nX-OTHER:kept\nEND:VCARD\n");
    {
        std::unique_ptr<plat::OutlookItem> unsaved;
        ASSERT_EQ(application->CreateItem(plat::kOutlookContactItem, unsaved), plat::kOutlookOk);
        const auto contact = Contact(std::move(unsaved));
        ASSERT_EQ(contact->Import(env.Path("card.vcf").toStdString()), plat::kOutlookOk);
        EXPECT_EQ(Get(*contact, plat::OutlookContactField::FullName), "Ana");
    }
    // The item and its wrapper are gone by now. Import alone filled the item in memory and did not
    // add it to the folder's list.
    EXPECT_EQ(ReadAll(ContactsDir() + "items.txt"), items) << "an unsaved item leaves nothing";

    std::unique_ptr<plat::OutlookItem> created;
    ASSERT_EQ(application->CreateItem(plat::kOutlookContactItem, created), plat::kOutlookOk);
    const auto contact = Contact(std::move(created));
    // Neither a missing file nor one that is not a card spoils the item: the import after them
    // works on the same object.
    EXPECT_NE(contact->Import(env.Path("missing.vcf").toStdString()), plat::kOutlookOk);
    WriteAll(env.Path("bad.vcf"), "not a card\n");
    EXPECT_NE(contact->Import(env.Path("bad.vcf").toStdString()), plat::kOutlookOk);
    ASSERT_EQ(contact->Import(env.Path("card.vcf").toStdString()), plat::kOutlookOk);
    ASSERT_EQ(contact->Save(), plat::kOutlookOk);
    // Saving appends the new id on a line of its own and leaves the earlier lines alone.
    EXPECT_EQ(ReadAll(ContactsDir() + "items.txt"), items + "3\n");
    // The card was read with bare line feeds and is stored with CRLF, and the property the model
    // has no field for is kept.
    EXPECT_EQ(ReadAll(ContactsDir() + "3.vcf"),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ana\r\nX-OTHER:kept\r\nEND:VCARD\r\n");
}

TEST_F(OutlookModelTest, MailItemsMoveBetweenFoldersAndStayInTheirOwn)
{
    std::unique_ptr<plat::OutlookFolders> stores;
    ASSERT_EQ(space->Folders(stores), plat::kOutlookOk);
    std::unique_ptr<plat::OutlookFolder> top;
    ASSERT_EQ(stores->Item(1, top), plat::kOutlookOk);
    std::unique_ptr<plat::OutlookFolders> subFolders;
    ASSERT_EQ(top->Folders(subFolders), plat::kOutlookOk);
    std::unique_ptr<plat::OutlookFolder> target, refused;
    EXPECT_NE(subFolders->Add("", refused), plat::kOutlookOk);
    // A folder name may not be empty or contain a line break; both are refused before "Cible" is
    // added.
    EXPECT_NE(subFolders->Add("two\nlines", refused), plat::kOutlookOk);
    ASSERT_EQ(subFolders->Add("Cible", target), plat::kOutlookOk);
    std::string path;
    ASSERT_EQ(target->FolderPath(path), plat::kOutlookOk);
    EXPECT_EQ(path, "\\\\Dossiers personnels\\Cible");

    // These are the items of the store's top folder, so the new mail is listed in that folder's
    // items.txt once it is saved.
    const std::unique_ptr<plat::OutlookItems> inbox = ItemsOf(*top);
    std::unique_ptr<plat::OutlookItem> added;
    ASSERT_EQ(inbox->Add(plat::kOutlookMailItem, added), plat::kOutlookOk);
    auto mail = plat::CreateOutlookObjectAs("Redemption.SafeMailItem", &plat::OutlookObject::AsMailWrapper);
    ASSERT_EQ(mail->SetItem(std::move(added)), plat::kOutlookOk);
    EXPECT_NE(mail->Move(*target), plat::kOutlookOk) << "an unsaved item cannot move";
    // The import fills the item and Save gives it its place in the folder, which Move requires.
    ASSERT_EQ(mail->Import(manifest["messages"][0]["path"].toString().toStdString(), plat::kOutlookMessageFormat),
              plat::kOutlookOk);
    ASSERT_EQ(mail->Save(), plat::kOutlookOk);
    const int32_t topId = manifest["folders"][0]["id"].toInt();
    EXPECT_EQ(*outlookmodel::ReadIds(outlookmodel::FolderDir(topId) + "items.txt"), std::vector<int32_t>{1});
    // A move into the folder the item is already in must neither drop its id nor list it twice.
    ASSERT_EQ(mail->Move(*top), plat::kOutlookOk);
    EXPECT_EQ(*outlookmodel::ReadIds(outlookmodel::FolderDir(topId) + "items.txt"), std::vector<int32_t>{1});
    ASSERT_EQ(mail->Move(*target), plat::kOutlookOk);
    EXPECT_TRUE(outlookmodel::ReadIds(outlookmodel::FolderDir(topId) + "items.txt")->empty());
    std::unique_ptr<plat::OutlookItems> moved = ItemsOf(*target);
    int32_t count = 0;
    ASSERT_EQ(moved->Count(count), plat::kOutlookOk);
    EXPECT_EQ(count, 1);
    std::string subject;
    // The wrapper still reaches its item after the move, so callers need not fetch it again from
    // the target.
    ASSERT_EQ(mail->Subject(subject), plat::kOutlookOk);
    EXPECT_EQ(subject, "Bonjour");
}

// The switches of faults.txt as they stand when an object is created.
TEST_F(OutlookModelTest, FaultsNameAMemberOrOneFolder)
{
    const int32_t inbox = manifest["folders"][1]["id"].toInt();
    // "Name@" with a folder id makes Name fail for that folder only, and "trace" has the calls
    // written to calls.txt.
    WriteAll(env.PlatformRoot() + "outlook/faults.txt", QStringLiteral("Name@%1\ntrace\n").arg(inbox).toUtf8());
    // The objects from SetUp were created before this file was written, so the application and the
    // namespace are both replaced.
    application = plat::CreateOutlookObjectAs("Outlook.Application", &plat::OutlookObject::AsApplication);
    ASSERT_EQ(application->GetNameSpace("MAPI", space), plat::kOutlookOk);
    std::unique_ptr<plat::OutlookFolders> stores;
    ASSERT_EQ(space->Folders(stores), plat::kOutlookOk);
    std::unique_ptr<plat::OutlookFolder> top, first;
    ASSERT_EQ(stores->Item(1, top), plat::kOutlookOk);
    std::unique_ptr<plat::OutlookFolders> subFolders;
    ASSERT_EQ(top->Folders(subFolders), plat::kOutlookOk);
    ASSERT_EQ(subFolders->Item(1, first), plat::kOutlookOk);
    std::string name;
    EXPECT_EQ(top->Name(name), plat::kOutlookOk);
    EXPECT_NE(first->Name(name), plat::kOutlookOk);
    EXPECT_EQ(first->FolderPath(name), plat::kOutlookOk);
    const QList<QByteArray> calls = ReadAll(env.PlatformRoot() + "outlook/calls.txt").trimmed().split('\n');
    // One line per call: the creation, GetNameSpace, then Folders and Item twice each, Name twice
    // and FolderPath make 9. Index 7 is thus the refused Name, which shows that a failing call is
    // logged too, with the folder's id.
    ASSERT_EQ(calls.size(), 9);
    EXPECT_TRUE(calls[0].endsWith("\tOutlook.Application")) << calls[0].toStdString();
    EXPECT_TRUE(calls[7].endsWith(QStringLiteral("\tName@%1").arg(inbox).toUtf8())) << calls[7].toStdString();
}

} // namespace
