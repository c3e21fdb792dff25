/*
 * Calls the library's contact exports with the paths of the test's own folders, and lets a test
 * read or change the same contacts without going through the library. The export wrappers share
 * one data root and one temp root, so a save, a compare and a restore in one test work on the same
 * index. The other helpers go straight to the folder's id list and card files, and what they write
 * is what the next export call finds.
 */
#pragma once

#include "OutlookFixture.h"

#include "OutlookStoreFiles.h"
#include "VCard.h"
#include "platform/OutlookModel.h"

// The contacts exports bound from the library, and the stand-in's default
// contacts folder changed through its own files.
class OutlookContactsTest : public OutlookTest {
protected:
    void SetUp() override
    {
        OutlookTest::SetUp();
        saveContacts = Bind<SaveOutlookContactsFn>(kSaveOutlookContactsSymbol);
        restoreContacts = Bind<RestoreOutlookContactsFn>(kRestoreOutlookContactsSymbol);
        compareContacts = Bind<CompareOutlookContactsFn>(kCompareOutlookContactsSymbol);
        setOption = Bind<SetOutlookOptionFn>(kSetOutlookOptionSymbol);
        // A fatal failure here makes GoogleTest skip the test body, so the wrappers below can call
        // the pointers unchecked.
        ASSERT_TRUE(saveContacts && restoreContacts && compareContacts && setOption);
    }
    void TearDown() override
    {
        // Export calls can leave initializations open on this thread. They are given back before
        // the base class takes its environment down.
        while (plat::OutlookCoDepth() > 0)
            plat::OutlookCoUninitialize();
        OutlookTest::TearDown();
    }

    QString DataRoot() const { return env.Path("user/"); }
    QString TempRoot() const { return env.Path("temp/"); }
    QString Index() const { return DataRoot() + "data/OlContact.toc"; }
    int32_t Compare() { return compareContacts(DataRoot().toUtf8().constData()); }
    int32_t SaveContacts(const QString& tar)
    {
        // The UTF-8 temporaries live until the call returns, so the pointers are valid just that
        // long.
        return saveContacts(tar.toUtf8().constData(), TempRoot().toUtf8().constData(),
                            DataRoot().toUtf8().constData());
    }
    int32_t RestoreContacts(const QString& tar)
    {
        return restoreContacts(tar.toUtf8().constData(), TempRoot().toUtf8().constData(),
                               DataRoot().toUtf8().constData());
    }

    int32_t ContactsFolder() const { return manifest["contacts"].toArray().at(0).toObject()["folder"].toInt(); }
    std::string ItemsFile() const { return outlookmodel::FolderDir(ContactsFolder()) + "items.txt"; }
    std::vector<int32_t> ContactIds() const { return *outlookmodel::ReadIds(ItemsFile()); }
    std::string CardFile(int32_t id) const { return outlookmodel::ItemFile(ContactsFolder(), id, ".vcf"); }
    VCard Card(int32_t id) const { return VCard(*outlookmodel::ReadFile(CardFile(id))); }

    // A new contact at the end of the folder; its id.
    int32_t AddContact(const std::string& fullName, const std::string& title = std::string())
    {
        VCard card = VCard::Blank();
        card.Set("FN", -1, fullName);
        card.Set("TITLE", -1, title);
        return outlookmodel::AddItem(ContactsFolder(), {{".vcf", card.Text()}});
    }
    void SetProperty(int32_t id, const std::string& property, int component, const std::string& value)
    {
        VCard card = Card(id);
        card.Set(property, component, value);
        // The whole card is read, changed and written back, so the other properties keep their
        // values. A failed assertion leaves this helper only, not the calling test.
        ASSERT_TRUE(outlookmodel::RewriteItem(ContactsFolder(), id, {{".vcf", card.Text()}}));
    }
    void SetContactIds(const std::vector<int32_t>& ids) { ASSERT_TRUE(outlookmodel::WriteIds(ItemsFile(), ids)); }

    SaveOutlookContactsFn saveContacts = nullptr;
    RestoreOutlookContactsFn restoreContacts = nullptr;
    CompareOutlookContactsFn compareContacts = nullptr;
    SetOutlookOptionFn setOption = nullptr;
};
