// The configuration page's controller against a recording core side: typed
// input, then the frames sent (decoded by tests/tools/rjframe.py) or the box
// shown, and the GUI store afterwards.
#include "../net/NetTestUtil.h"
#include "ReactionsFixture.h"
#include "ServiceStandIn.h"

#include "base/CommandIds.h"
#include "base/IAppCenter.h"
#include "gui/GuiPassword.h"
#include "gui/PanelFooter.h"
#include "gui/PanelMain.h"
#include "gui/PanelTabBar.h"
#include "gui/kit/Label.h"
#include "gui/kit/SkinButtons.h"
#include "gui/pages/PanConfig.h"
#include "gui/pages/PanConfigForms.h"
#include "gui/pages/PanConfigGeneral.h"
#include "gui/pages/PanSave.h"
#include "gui/trees/BackTree.h"
#include "platform/AutostartEntry.h"
#include "support/FrameTool.h"
#include "support/Process.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The keys of a settings text as Python's query parser reads it, strictly;
// each value's comma-separated entry count after its key.
QStringList QueryKeys(const QString& text)
{
    // Leading '&' signs are stripped first, because strict parsing treats the empty pair before
    // them as an error. The text "&rapport=1,1,1,0" thus becomes one pair and yields "rapport:4".
    // A key without a value still counts one entry, as splitting an empty text gives one empty
    // piece.
    const ProgramResult parsed = RunPython(
        "import json, sys, urllib.parse\n"
        "pairs = urllib.parse.parse_qsl(sys.argv[1].lstrip('&'), strict_parsing=True, keep_blank_values=True)\n"
        "print(json.dumps(['%s:%d' % (k, len(v.split(','))) for k, v in pairs]))\n",
        {text});
    // A text the strict parser rejects ends Python with a non-zero exit code and no JSON. The
    // check records the failure but goes on, so the caller then gets an empty list and fails its
    // own comparison too.
    EXPECT_EQ(parsed.exitCode, 0) << parsed.err.toStdString();
    QStringList keys;
    for (const QJsonValue& key : QJsonDocument::fromJson(parsed.out).array())
        keys << key.toString();
    return keys;
}

// Fixture shared by the tests below. A test puts values in the stores, fills a form's fields,
// clicks its button, then reads three records: the boxes shown, the frames the core side received
// and the log. The records build up until they are cleared, so a loop over cases has to clear them
// at the start of each pass.
class ConfigControllerTest : public ReactionsTest {
protected:
    // The base fixture goes first, as the page is asked for once it has run. A missing page is a
    // fatal failure, which also keeps the test body from running with null pointers. Clearing the
    // boxes last means that a test counts only those it causes itself.
    void SetUp() override
    {
        ReactionsTest::SetUp();
        page = GetConfigPage();
        ASSERT_NE(page, nullptr);
        forms = page->ConfigPan();
        // No service here: the connection test meets a closed port.
        qputenv("SOLVANTA_FRONT_URL", "https://127.0.0.1:1/");
        box.runs.clear();
    }
    // The environment belongs to the whole process, so the address is removed here, or later tests
    // in the same run would inherit it. This also undoes the value that the proxy test puts in its
    // place.
    void TearDown() override
    {
        qunsetenv("SOLVANTA_FRONT_URL");
        ReactionsTest::TearDown();
    }

    // The texts keep the order in which the boxes were shown. Comparing the whole list with a
    // one-entry list therefore checks the wording and also that no second box followed.
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const FakeMessageBox::Run& run : box.runs)
            texts << run.text;
        return texts;
    }
    // Returns one decoded line per frame, in the order received. With nothing recorded it returns
    // an empty list without calling the decoder.
    QStringList Sent() const
    {
        return coreSide.Frames().isEmpty() ? QStringList() : FrameToolDecodeAll(coreSide.Frames());
    }
    // Empties the boxes and the frames together, so that one case cannot pass on what an earlier
    // one left. It does not touch box.answer, box.scripts or the log: an answer set for one case
    // stays in force until it is set again.
    void ClearRecords()
    {
        box.runs.clear();
        coreSide.Clear();
    }
    // Both accessors return references to the window's own stores, so Set() through them changes
    // what the forms read. It changes memory only: a test that needs the value in the file must
    // also call Save().
    C_RJConfigFile& GuiStore() { return gui->GetGuiStore(); }
    C_RJConfigFile& CoreStore() { return gui->GetCoreStore(); }
    // This is a total for the log so far, including the trees built before the test began. Callers
    // have to take the difference between two readings.
    int TreeBuilds() const
    {
        return int(log->Lines().filter("C_RJBackTree::populate() > Init Selection tree RootNodes OK").size());
    }

    // Both pointers are borrowed from the window that the base fixture builds and are set again
    // for each test. Nothing here deletes them.
    C_Panel_Content_PanConfig* page = nullptr;
    C_Panel_Content_PanConfig_ConfigPan* forms = nullptr;
};

// The look's refresh reloads the forms from the stored settings; a malformed
// reports, planning or version-count value makes it false.
TEST_F(ConfigControllerTest, LookRefreshJoinsTheFormsResults)
{
    // The empty key is the well-formed pass. Each other pass starts again from good settings and
    // spoils one key with "1,1,1", which has the wrong number of entries for that key, so a false
    // result can come only from that one.
    for (const char* key : {"", "rapport", "numversions", "cron_schedule", "cron_retry"}) {
        SetWellFormedFormSettings(CoreStore());
        CoreStore().Set("usedsize", "0");
        CoreStore().Set("maxsize", "0");
        CoreStore().Set("tmp_path", "/donnees/Tmp/");
        CoreStore().Set("email", "jean@exemple.fr");
        if (*key)
            CoreStore().Set(key, "1,1,1");
        ASSERT_TRUE(CoreStore().Save(true));
        // A text that differs from the stored folder shows that the refresh really rewrites the
        // field. Stored as "/donnees/Tmp/", the folder is displayed as "/donnees/", without its
        // last part.
        forms->TempDirForm()->TempDirPan()->FolderField()->setText("typed");
        // !*key is true only for the empty key, so a true result is expected there and false for
        // the four others. The two checks that follow hold in every pass: a malformed value in one
        // form does not keep the others from being reloaded.
        EXPECT_EQ(look->RefreshSettings(), !*key) << key;
        EXPECT_EQ(forms->TempDirForm()->TempDirPan()->FolderField()->text(), "/donnees/") << key;
        EXPECT_EQ(forms->EmailForm()->EmailPan()->CurrentAddressLabel()->text(), "jean@exemple.fr") << key;
    }
}

TEST_F(ConfigControllerTest, EmailIsSentOnlyInItsAcceptedForm)
{
    const struct {
        const char* typed;
        bool sent;
    } cases[] = {
        {"ab@c.de", false},    // seven characters
        {"@bcdef.fr", false},  // '@' first
        {"a@bcdef.fr", false}, // '@' second
        {"abc@.defg", false},  // '.' right after '@'
        {"abc@defg.", false},  // '.' last
        {"abc@defgh", false},  // no '.'
        {"jean@exemple.fr", true},
        {"ab@c.def", true},            // eight characters, the least
        {"jo.e@exemple", false},       // the only '.' before '@'
        {"jean@exemple.fr\nx", false}, // the settings keep one line
        {"jean\r@exemple.fr", false},
    };
    QLineEdit* field = forms->EmailForm()->EmailPan()->NewAddressField();
    for (const auto& c : cases) {
        ClearRecords();
        // setText() keeps line breaks, unlike typing in the field, so the two cases with "\n" and
        // "\r" reach the controller as written. The last check of the loop relies on this too.
        field->setText(c.typed);
        forms->EmailForm()->ValidateButton()->click();
        if (c.sent) {
            EXPECT_TRUE(box.runs.isEmpty()) << c.typed;
            // An accepted address gives exactly one frame and no box at this point. The
            // confirmation is not expected here, since it comes with the core's answer.
            EXPECT_EQ(Sent(), QStringList{QString("id=26 ans=0 code=0 fields=[str:'%1']").arg(c.typed)});
        } else {
            EXPECT_EQ(BoxTexts(), QStringList{"Format d'e-mail incorrect"}) << c.typed;
            EXPECT_TRUE(coreSide.Frames().isEmpty()) << c.typed;
        }
        EXPECT_EQ(field->text(), c.typed) << "the field keeps its text";
    }
    EXPECT_FALSE(log->Lines().filter("C_Behavior_Config::emailClicked()").isEmpty());
}

// The core's answer to the address: the form shows what the core stored.
TEST_F(ConfigControllerTest, EmailAnswerRefreshesTheForm)
{
    C_Panel_Content_PanConfig_ConfigPan_EmailPan* pane = forms->EmailForm()->EmailPan();
    // What the core stored, read back by the answer.
    CoreStore().Set("email", "<b>nouveau@exemple.fr</b>");
    ASSERT_TRUE(CoreStore().Save(true));
    // Memory now holds another address than the file. The label can show "nouveau" only if the
    // answer makes the window read the saved settings again; without that step it would show
    // "ancien".
    CoreStore().Set("email", "ancien@exemple.fr");
    pane->NewAddressField()->setText("nouveau@exemple.fr");
    CoreSends(CMD_SET_EMAIL, 1);
    EXPECT_TRUE(box.runs.isEmpty());
    EXPECT_EQ(pane->CurrentAddressLabel()->text(), "<b>nouveau@exemple.fr</b>");
    // Plain text makes the tags in the stored value appear as characters. With automatic format
    // detection a label would take them as markup and hide them.
    EXPECT_EQ(pane->CurrentAddressLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(pane->NewAddressField()->text(), "");
    // The status line is read only after a flush, which brings the pending text to the label. The
    // other tests do the same before each look at the footer.
    look->FlushFooter();
    EXPECT_EQ(look->MainPanel()->Footer()->StatusLine1()->text(), "Votre e-mail a bien été enregistré.");

    pane->NewAddressField()->setText("x@y.fr");
    // Two ways to fail: a result code of 0, and an answer whose field is the text "oui" instead of
    // a number. Each has its own wording, and neither empties the field, so the user can correct
    // the address and try again.
    CoreSends(CMD_SET_EMAIL, 0);
    Send(CMD_SET_EMAIL, {S("oui")});
    EXPECT_EQ(BoxTexts(), (QStringList{"Une erreur s'est produite lors de la sauvegarde de votre e-mail.",
                                       "Une erreur s'est produite lors de la sauvegarde de votre configuration."}));
    EXPECT_EQ(pane->NewAddressField()->text(), "x@y.fr");
}

// Set, change and remove in turn: each step's box, the panes shown, the
// fields emptied and what the store then accepts.
TEST_F(ConfigControllerTest, PasswordSetChangeAndRemove)
{
    C_Panel_Content_PanConfig_ConfigPan_Password* form = forms->PasswordForm();
    auto* set = form->SetPane();
    auto* change = form->ChangePane();
    auto* remove = form->DeletePane();
    enum Pane { SET, CHANGE, REMOVE };
    const struct {
        Pane pane;
        const char* old;
        const char* typed;
        const char* confirm;
        const char* box;
        const char* accepted; // the password the store then holds; "" none
        const char* oldLeft;  // the change pane's old field afterwards
    } steps[] = {
        {SET, "", "", "x", "Le mot de passe saisi est invalide !", "", ""},
        {SET, "", "abc", "abd", "Les mots de passe saisis ne correspondent pas !", "", ""},
        {REMOVE, "", "", "", "Le mot de passe a été désactivé.", "", ""},
        {SET, "", "abc", "abc", "Le nouveau mot de passe a bien été enregistré.", "abc", ""},
        {CHANGE, "abc", "", "z", "Le mot de passe saisi est invalide !", "abc", "abc"},
        {CHANGE, "bad", "n1", "n1", "L'ancien mot de passe saisi est invalide !", "abc", ""},
        {CHANGE, "abc", "n1", "n2", "Les mots de passe saisis ne correspondent pas !", "abc", ""},
        {CHANGE, "abc", "n1", "n1", "Le nouveau mot de passe a bien été enregistré.", "n1", ""},
        {REMOVE, "abc", "", "", "Le mot de passe saisi est invalide !", "n1", ""},
        {REMOVE, "n1", "", "", "Le mot de passe a été désactivé.", "", ""},
    };
    int number = 0;
    for (const auto& s : steps) {
        ++number;
        box.runs.clear();
        // The fifth step leaves "abc" in this field, so it is emptied before each step to keep one
        // step's input out of the next.
        change->OldField()->clear();
        switch (s.pane) {
        case SET:
            set->NewField()->setText(s.typed);
            set->ConfirmField()->setText(s.confirm);
            set->ValidateButton()->click();
            // The joined text is empty only if both fields are. It is checked after refusals as
            // well as successes, so a typed password does not stay in the pane.
            EXPECT_EQ(set->NewField()->text() + set->ConfirmField()->text(), "") << number;
            break;
        case CHANGE:
            change->OldField()->setText(s.old);
            change->NewField()->setText(s.typed);
            change->ConfirmField()->setText(s.confirm);
            change->ValidateButton()->click();
            EXPECT_EQ(change->OldField()->text(), s.oldLeft) << number;
            EXPECT_EQ(change->NewField()->text() + change->ConfirmField()->text(), "") << number;
            break;
        case REMOVE:
            remove->OldField()->setText(s.old);
            remove->ValidateButton()->click();
            EXPECT_EQ(remove->OldField()->text(), "") << number;
            break;
        }
        EXPECT_EQ(BoxTexts(), QStringList{QString::fromUtf8(s.box)}) << number;
        const QString stored = GuiStore().Get("password");
        if (*s.accepted) {
            // The stored text holds a salt and a digest, not the password, so it cannot be
            // compared with a literal. The prefix tells the format and Check() tells whether the
            // expected password opens it.
            EXPECT_TRUE(stored.startsWith("pbkdf2-sha256$")) << number;
            EXPECT_TRUE(C_RJGuiPassword::Check(stored, s.accepted)) << number;
        } else {
            EXPECT_EQ(stored, "") << number;
        }
        // The panes follow each successful change.
        const bool passwordSet = !stored.isEmpty();
        // isVisibleTo() tells whether the pane would show if the form did, so the check works
        // although the password form is not the one on screen. The set pane and the two others
        // exclude each other.
        EXPECT_EQ(set->isVisibleTo(form), !passwordSet) << number;
        EXPECT_EQ(remove->isVisibleTo(form), passwordSet) << number;
        EXPECT_EQ(change->isVisibleTo(form), passwordSet) << number;
    }
    // The frames are not cleared anywhere in this test, so this covers all ten steps: setting,
    // changing and removing the password concerns the GUI store alone.
    EXPECT_TRUE(coreSide.Frames().isEmpty());
}

// A GUI store that cannot be written (its temporary file cannot be made):
// each form says that nothing was saved, the logon entry stays as it was, and
// a password is taken back.
TEST_F(ConfigControllerTest, AStoreThatCannotBeSavedIsToldAsNotSaved)
{
    const QString notSaved = "Une erreur s'est produite lors de la sauvegarde de votre configuration.";
    C_Panel_Content_PanConfig_ConfigPan_Password* form = forms->PasswordForm();
    form->SetPane()->NewField()->setText("abc");
    form->SetPane()->ConfirmField()->setText("abc");
    form->SetPane()->ValidateButton()->click();
    ASSERT_TRUE(C_RJGuiPassword::Check(GuiStore().Get("password"), "abc"));
    const QByteArray saved = ReadAll(GuiStore().FileName());
    // A folder placed at the temporary file's path makes opening that file for writing fail, even
    // for root, whom a read-only mode would not stop. It is made only after the first password is
    // saved, so that there is a good file to compare with later.
    ASSERT_TRUE(QDir().mkpath(GuiStore().FileName() + ".tmp"));

    ClearRecords();
    // The dash is a marker. If the footer still shows it after the refused save, no message of
    // success has replaced it.
    look->SetStatus("-", QString(), false);
    QTest::mouseClick(look->MainPanel()->TabBar()->Tab(TAB_CONFIG), Qt::LeftButton);
    page->ConfigListPan()->List()->setCurrentRow(CONFIG_FORM_GENERAL);
    // The script runs while the box is open: it saves a picture of the box over the window, then
    // answers with the first button. The tab and the form are selected beforehand so that the
    // right page lies behind the box.
    box.scripts.push_back([this] {
        SaveBoxOverWindow("config-general-not-saved", box.runs.last());
        box.Answer(0);
    });
    // Whether the entry exists is noted instead of assumed. The start box is then toggled, so a
    // handler that changed the entry before saving the store would leave the opposite state.
    const bool startsAtLogon = QFile::exists(plat::AutostartEntryPath());
    forms->GeneralForm()->SelectionPan()->HiddenFilesBox()->toggle();
    forms->GeneralForm()->AutoStartPan()->StartBox()->toggle();
    forms->GeneralForm()->ValidateButton()->click();
    EXPECT_EQ(BoxTexts(), QStringList{notSaved});
    EXPECT_EQ(QFile::exists(plat::AutostartEntryPath()), startsAtLogon)
        << "the logon entry follows the saved store";
    look->FlushFooter();
    EXPECT_EQ(look->MainPanel()->Footer()->StatusLine1()->text(), "-");

    ClearRecords();
    C_Panel_Content_PanConfig_ConfigPan_PasswordChangePan* change = form->ChangePane();
    change->OldField()->setText("abc");
    change->NewField()->setText("n1");
    change->ConfirmField()->setText("n1");
    change->ValidateButton()->click();
    EXPECT_EQ(BoxTexts(), QStringList{"Impossible d'enregistrer le mot de passe."});
    // The old password "abc" was right and "n1" matched its confirmation, so only the save could
    // fail. The store in memory has to return to the old hash, or the running program would ask
    // for a password that the file does not hold.
    EXPECT_TRUE(C_RJGuiPassword::Check(GuiStore().Get("password"), "abc")) << "the password in force is kept";

    ClearRecords();
    form->DeletePane()->OldField()->setText("abc");
    form->DeletePane()->ValidateButton()->click();
    EXPECT_EQ(BoxTexts(), QStringList{notSaved});
    EXPECT_TRUE(C_RJGuiPassword::Check(GuiStore().Get("password"), "abc"));
    EXPECT_TRUE(form->DeletePane()->isVisibleTo(form)) << "the panes of a set password stay";
    // The file is compared byte for byte with the copy taken before the folder blocked it, after
    // three failed saves: the general options, the change and the removal.
    EXPECT_TRUE(ReadAll(GuiStore().FileName()) == saved);
}

// The gate with a hashed password, then with a plain one kept from an older
// version: accepted once, then stored hashed, as openssl and hashlib read the
// saved store.
TEST_F(ConfigControllerTest, GateAcceptsOnlyThePasswordAndRehashesALegacyOne)
{
    QLineEdit* field = forms->PasswordGate()->PasswordInput()->PasswordField();
    // One attempt at the gate: it is brought up again, the text is entered, and the result is
    // whether the list of forms became visible, which is how access shows. The field has to be
    // empty after a right password as well as a wrong one.
    const auto enter = [&](const QString& typed) {
        box.runs.clear();
        page->ShowPasswordInput();
        field->setText(typed);
        forms->PasswordGate()->PasswordInput()->ValidateButton()->click();
        EXPECT_EQ(field->text(), "");
        return page->ConfigListPan()->isVisibleTo(page);
    };
    // Set() without Save() is enough here, because the gate compares with the store in memory.
    // "Secret" differs from "secret" only by its capital and has to be refused.
    GuiStore().Set("password", C_RJGuiPassword::Hash("secret"));
    EXPECT_FALSE(enter("Secret"));
    EXPECT_EQ(BoxTexts(), QStringList{"Le mot de passe saisi est invalide !"});
    EXPECT_TRUE(forms->PasswordGate()->isVisibleTo(forms));
    EXPECT_TRUE(enter("secret"));
    EXPECT_TRUE(box.runs.isEmpty());
    EXPECT_TRUE(forms->GeneralForm()->isVisibleTo(forms));
    EXPECT_EQ(page->ConfigListPan()->List()->currentRow(), 0);

    // A value without the hash prefix is compared as it stands. The wrong attempt "plai" must
    // leave it unchanged, as only a successful entry gives the program the text to hash. The
    // second entry of "plain" then goes through the hashed comparison.
    GuiStore().Set("password", "plain");
    EXPECT_FALSE(enter("plai"));
    EXPECT_EQ(GuiStore().Get("password"), "plain");
    EXPECT_TRUE(enter("plain"));
    const QString stored = GuiStore().Get("password");
    ASSERT_TRUE(stored.startsWith("pbkdf2-sha256$"));
    EXPECT_TRUE(enter("plain")) << "still accepted once hashed";

    // Saved at once: the file as the outside cipher reads it.
    const QByteArray text = OpensslDecipher(UserData() + "config.cfg");
    // The line feed in the searched text ties the match to the start of a line, so a longer key
    // ending in "password" cannot match. The searched text has ten characters, hence the offset of
    // ten to the value, which runs up to the next line feed.
    const int at = text.indexOf("\npassword=");
    ASSERT_GE(at, 0);
    const QByteArray line = text.mid(at + 10, text.indexOf('\n', at + 1) - at - 10).trimmed();
    EXPECT_EQ(QString::fromLatin1(line), stored);
    // The digest is computed again without the program's own code. Splitting at '$' has to give
    // exactly four parts, and salt and digest are hexadecimal. Any other layout raises an error,
    // leaves the output empty and shows Python's message in the failure.
    const ProgramResult checked = RunPython(
        "import hashlib, sys\n"
        "scheme, rounds, salt, digest = sys.argv[1].split('$')\n"
        "computed = hashlib.pbkdf2_hmac('sha256', b'plain', bytes.fromhex(salt), int(rounds)).hex()\n"
        "print(scheme, computed == digest)\n",
        {QString::fromLatin1(line)});
    EXPECT_EQ(checked.out.trimmed(), "pbkdf2-sha256 True") << checked.err.toStdString();
}

// List entry n stands for n + 1 versions. With "5" stored, entry 2 means 3, which is lower and
// asks first: "Oui" sends 3, "Non" sends nothing and puts the list back to 5. An equal or higher
// count, or an empty stored value, is sent without a question.
TEST_F(ConfigControllerTest, VersionCountAsksBeforeLoweringAndShowsWhatIsStored)
{
    QComboBox* list = forms->VersionCountForm()->CountPan()->VersionList();
    const struct {
        const char* stored;
        int chosen; // the list's entry
        bool asked;
        int answer; // 0 "Oui", 1 "Non"
        bool sent;
        const char* shown; // the list afterwards: a refused count gives way to the stored one
    } cases[] = {
        {"3", 4, false, 0, true, "5"}, {"5", 2, true, 0, true, "3"}, {"5", 2, true, 1, false, "5"},
        {"5", 4, false, 0, true, "5"}, {"", 0, false, 0, true, "1"},
    };
    for (const auto& c : cases) {
        ClearRecords();
        CoreStore().Set("numversions", c.stored);
        list->setCurrentIndex(c.chosen);
        box.answer = c.answer;
        forms->VersionCountForm()->ValidateButton()->click();
        EXPECT_EQ(BoxTexts(), c.asked ? QStringList{"Diminuer le nombre de versions entraînera la suppression de "
                                                    "données.\nÊtes-vous sûr ?"}
                                      : QStringList{})
            << c.stored << " " << c.chosen;
        const QString text = QString("&numversions=%1").arg(c.chosen + 1);
        EXPECT_EQ(Sent(), c.sent ? QStringList{QString("id=9 ans=0 code=0 fields=[str:'%1']").arg(text)}
                                 : QStringList{})
            << c.stored << " " << c.chosen;
        if (c.sent)
            EXPECT_EQ(QueryKeys(text), QStringList{"numversions:1"});
        EXPECT_EQ(list->currentText(), c.shown) << c.stored << " " << c.chosen;
    }
    box.answer = 0;
}

// The fourth flag of the stored value goes back only as digits.
TEST_F(ConfigControllerTest, ReportsKeepTheStoredFourthFlagWhenItIsDigits)
{
    // The value sent is built from four parts: a first flag that is 1 whatever was stored, the two
    // boxes, then the stored fourth flag. For "0,0,0,7" with only the error box checked this gives
    // "1,0,1,7". Three entries, five entries, an empty fourth or one with other characters all
    // give 1 in fourth place.
    C_Panel_Content_PanConfig_ConfigPan_ReportsPan* pane = forms->ReportsForm()->ReportsPan();
    const struct {
        const char* stored;
        bool activity, error;
        const char* text;
    } cases[] = {
        {"1,1,1,0", true, true, "&rapport=1,1,1,0"},
        {"0,0,0,7", false, true, "&rapport=1,0,1,7"},
        {"1,1,1,1&x=y", true, false, "&rapport=1,1,0,1"},
        {"1,1,1", true, true, "&rapport=1,1,1,1"},
        {"1,1,1,0,0", false, false, "&rapport=1,0,0,1"},
        {"1,1,1,", true, true, "&rapport=1,1,1,1"},
    };
    for (const auto& c : cases) {
        ClearRecords();
        CoreStore().Set("rapport", c.stored);
        pane->ActivityBox()->setChecked(c.activity);
        pane->ErrorBox()->setChecked(c.error);
        forms->ReportsForm()->ValidateButton()->click();
        EXPECT_TRUE(box.runs.isEmpty());
        EXPECT_EQ(Sent(), QStringList{QString("id=9 ans=0 code=0 fields=[str:'%1']").arg(c.text)}) << c.stored;
        // The key count guards against a stored value that carries a separator: had "1&x=y" been
        // copied as it was, the parser would report a second key, "x".
        EXPECT_EQ(QueryKeys(c.text), QStringList{"rapport:4"}) << c.stored;
    }
}

// A round trip: the three stored lists of seven entries are loaded into the grid and must come out
// unchanged, in one frame and in this order. The refresh has to succeed first, since the button
// sends what the grid holds and not the store.
TEST_F(ConfigControllerTest, PlanningSendsTheGridsText)
{
    C_Panel_Content_PanConfig_ConfigPan_PlanificationForm* grid = forms->PlanningForm()->PlanificationForm();
    CoreStore().Set("cron_schedule", "2000,n,0130,n,n,n,2359");
    CoreStore().Set("cron_shutdown", "0,1,0,0,0,0,1");
    CoreStore().Set("cron_retry", "1,1,1,1,1,1,0");
    ASSERT_TRUE(grid->Refresh());
    forms->PlanningForm()->ValidateButton()->click();
    const QString text = "&cron_schedule=2000,n,0130,n,n,n,2359&cron_shutdown=0,1,0,0,0,0,1&cron_retry=1,1,1,1,1,1,0";
    EXPECT_EQ(Sent(), QStringList{QString("id=9 ans=0 code=0 fields=[str:'%1']").arg(text)});
    EXPECT_EQ(QueryKeys(text), (QStringList{"cron_schedule:7", "cron_shutdown:7", "cron_retry:7"}));
}

// Refusals before any test; with the proxy off the test runs, and against
// no service it fails with its text and sends nothing.
TEST_F(ConfigControllerTest, ProxyRefusalsAndAFailedTestSendNothing)
{
    C_Panel_Content_PanConfig_ConfigPan_Advanced_HttpForm* proxy = forms->AdvancedForm()->HttpForm();
    const QString address = "Vous devez spécifier une adresse et un port pour utiliser un proxy";
    const QString comma = "Les paramètres du proxy ne peuvent pas contenir de virgule.";
    const QString lineBreak = "Les paramètres du proxy ne peuvent pas contenir de retour à la ligne.";
    const QString failed = "Impossible d'établir la connexion, veuillez vérifier vos paramètres de connexion à "
                           "Internet.";
    const struct {
        bool use;
        const char *host, *port, *user, *password;
        QString box;
    } cases[] = {
        {true, "", "3128", "u", "p", address},
        {true, "proxy", "", "u", "p", address},
        {true, "pro,xy", "3128", "u", "p", comma},
        {true, "proxy", "31,28", "u", "p", comma},
        {true, "proxy", "3128", "u,", "p", comma},
        {true, "proxy", "3128", "u", "p,q", comma},
        {true, ",", "", "", "", comma},
        {false, "", "", "", "a,b", comma},
        {true, "proxy\nuse_http_proxy=0", "3128", "u", "p", lineBreak},
        {true, "proxy", "3128\r", "u", "p", lineBreak},
        {true, "proxy", "3128", "u\n", "p", lineBreak},
        {false, "", "", "", "p\rq", lineBreak},
        {false, "", "", "", "", failed},
    };
    for (const auto& c : cases) {
        ClearRecords();
        proxy->UseBox()->setChecked(c.use);
        proxy->HostField()->setText(c.host);
        proxy->PortField()->setText(c.port);
        proxy->UserField()->setText(c.user);
        proxy->PasswordField()->setText(c.password);
        forms->AdvancedForm()->ValidateButton()->click();
        EXPECT_EQ(BoxTexts(), QStringList{c.box}) << c.host << "|" << c.port << "|" << c.user << "|" << c.password;
        EXPECT_TRUE(coreSide.Frames().isEmpty());
    }
    EXPECT_FALSE(log->Lines().filter("C_Behavior_Config::testConnectClicked() > nchk").isEmpty());
    EXPECT_TRUE(log->Lines().filter("C_Behavior_Config::testConnectClicked() > chk").isEmpty())
        << "no test runs before the fields are accepted";
    // Override cursors are stacked and apply to the whole application, so one left behind by the
    // failed test would keep the wait cursor over every window.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor is gone";

    // The comma refusal as the look's box draws it, over the advanced form.
    QTest::mouseClick(look->MainPanel()->TabBar()->Tab(TAB_CONFIG), Qt::LeftButton);
    page->ConfigListPan()->List()->setCurrentRow(CONFIG_FORM_ADVANCED);
    ClearRecords();
    // The port is still empty from the last case of the loop. The comma message is expected all
    // the same, and later the line break one, because both checks come before the one for a
    // missing port.
    proxy->UseBox()->setChecked(true);
    proxy->HostField()->setText("proxy,interne");
    box.scripts.push_back([this] {
        SaveBoxOverWindow("config-proxy-comma", box.runs.last());
        box.Answer(0);
    });
    forms->AdvancedForm()->ValidateButton()->click();
    EXPECT_EQ(BoxTexts(), QStringList{comma});

    ClearRecords();
    proxy->HostField()->setText("proxy\ninterne");
    box.scripts.push_back([this] {
        SaveBoxOverWindow("config-proxy-line-break", box.runs.last());
        box.Answer(0);
    });
    forms->AdvancedForm()->ValidateButton()->click();
    EXPECT_EQ(BoxTexts(), QStringList{lineBreak});
}

// Against the service stand-in, directly and through a proxy that asks for
// credentials: the proxy text goes out, then the home page is asked for.
TEST_F(ConfigControllerTest, ProxyGoesOutAfterAPassingTest)
{
    for (const auto& [from, to] : {std::pair<const char*, const char*>{"ca.pem", "cacert.pem"},
                                   {"service_pub.pem", "service_pub.pem"},
                                   {"service_priv.pem", "service_priv.pem"}})
        ASSERT_TRUE(QFile::copy(QString(SOLVANTA_TEST_CERTS_DIR "/") + from, env.Home() + to)) << from;
    svc::Options options;
    options.dir = env.Path("service").toStdString();
    options.certsDir = SOLVANTA_TEST_CERTS_DIR;
    svc::ServiceStandIn service(options);
    ASSERT_TRUE(service.Start());
    CoreStore().Set("certif_pass", SOLVANTA_TEST_CERT_PASS);
    qputenv("SOLVANTA_FRONT_URL", QByteArray::fromStdString(service.BaseUrl() + "/"));
    const QString record = env.Path("proxy.record");
    PortProcess proxy(PythonProgram(), {ToolPath("connect_proxy.py"), "--record", record, "--auth", "u:p"},
                      env.Path("proxy.port"));
    ASSERT_GT(proxy.Port(), 0);
    const QString port = QString::number(proxy.Port());

    C_Panel_Content_PanConfig_ConfigPan_Advanced_HttpForm* pane = forms->AdvancedForm()->HttpForm();
    const struct {
        bool use;
        QString host, port;
        QString text;
    } cases[] = {
        {false, "", "", "0, , ,u ,p"},
        {true, "127.0.0.1", port, "1,127.0.0.1 ," + port + " ,u ,p"},
    };
    for (const auto& c : cases) {
        ClearRecords();
        pane->UseBox()->setChecked(c.use);
        pane->HostField()->setText(c.host);
        pane->PortField()->setText(c.port);
        pane->UserField()->setText("u");
        pane->PasswordField()->setText("p");
        forms->AdvancedForm()->ValidateButton()->click();
        EXPECT_TRUE(box.runs.isEmpty()) << c.text.toStdString();
        // A passing test shows no box when it is started by the validation button. The settings go
        // out first and the request without fields second; the list comparison checks that order.
        EXPECT_EQ(Sent(), (QStringList{QString("id=19 ans=0 code=0 fields=[str:'%1']").arg(c.text),
                                       "id=35 ans=0 code=0 fields=[]"}));
    }
    // Only the second case uses the proxy, hence one CONNECT, while both cases fetch the test
    // file, hence two requests. The counts are taken before the test button below is clicked,
    // which would add to them.
    EXPECT_EQ(ReadAll(record).count("CONNECT "), 1);
    EXPECT_EQ(service.log().RequestsTo("/urltest.txt").size(), 2u);

    // The button itself shows a success.
    ClearRecords();
    pane->TestButton()->click();
    EXPECT_EQ(BoxTexts(), QStringList{"La connexion a été testée avec succès."});
    EXPECT_TRUE(coreSide.Frames().isEmpty());
    service.Stop();
}

// Whatever is refused, and after "Non", the field shows the stored folder as
// the form shows it, so that "Valider" on it sends the same folder again.
// The root, protected folders, their parents and anything that is not a
// folder are refused before the question, and nothing is made for them.
TEST_F(ConfigControllerTest, TemporaryFolderIsSentOnlyWhenTheCentreTakesIt)
{
    QLineEdit* field = forms->TempDirForm()->TempDirPan()->FolderField();
    QDir().mkpath(env.Path("stored/Tmp"));
    // The setting ends in "Tmp/" while the field shows the folder above it. No case rewrites this
    // setting, so a refusal brings the field back to "stored/" even after another folder was sent.
    CoreStore().Set("tmp_path", env.Path("stored/Tmp/"));
    QDir().mkpath(env.Path("existing"));
    QDir().mkpath(env.Path("foreign/Tmp"));
    WriteAll(env.Path("foreign/Tmp/notes.txt"), "not ours");
    WriteAll(env.Path("file"), "a file");
    // The machine may already have such a folder, so its state is noted and compared at the end
    // instead of being expected absent.
    const bool rootTmpBefore = QFileInfo::exists("/Tmp");
    // A name the settings could not keep, chosen with the folder button.
    const QString lineFeed = env.Path("bad\nuse_http_proxy=0/");
    QDir().mkpath(lineFeed);
    const QString refused = "Impossible de sélectionner ce dossier.";
    const QString create = "Voulez-vous créer ce dossier ?";
    const QString untouched = "(untouched)";
    const struct {
        QString typed; // `untouched`: the field as the last case left it
        int answer;
        QStringList boxes;
        QString sent; // the folder sent; "" none
        QString fieldAfter;
    } cases[] = {
        {"", 0, {"Vous devez choisir un dossier"}, "", env.Path("stored/")},
        {env.Path("existing"), 0, {}, env.Path("existing/Tmp/"), env.Path("existing")},
        {env.Path("missing/"), 1, {create}, "", env.Path("stored/")},
        {untouched, 0, {}, env.Path("stored/Tmp/"), env.Path("stored/")},
        {env.Path("missing/"), 0, {create}, env.Path("missing/Tmp/"), env.Path("missing/")},
        {env.Path("file"), 0, {refused}, "", env.Path("stored/")},
        {env.Path("file/sub"), 0, {refused}, "", env.Path("stored/")},
        {env.Path("foreign"), 0, {refused}, "", env.Path("stored/")},
        {"/", 0, {refused}, "", env.Path("stored/")},
        {env.Path(""), 0, {refused}, "", env.Path("stored/")},
        {env.UserHome(), 0, {refused}, "", env.Path("stored/")},
        {"relative/", 0, {refused}, "", env.Path("stored/")},
        {lineFeed, 0, {refused}, "", env.Path("stored/")},
        {env.Path("missing\r/"), 0, {refused}, "", env.Path("stored/")},
        {env.Path("nul") + QChar(0) + "/x/", 0, {refused}, "", env.Path("stored/")},
        {env.Home(), 0, {}, env.Home() + "Tmp/", env.Home()},
    };
    for (const auto& c : cases) {
        ClearRecords();
        // The path the centre uses is read before each click. A refusal must leave it alone,
        // whereas an accepted folder is in use at once, before the core has answered.
        const QString before = GetAppCenter()->GetTmpPath();
        if (c.typed != untouched)
            field->setText(c.typed);
        box.answer = c.answer;
        forms->TempDirForm()->ValidateButton()->click();
        EXPECT_EQ(BoxTexts(), c.boxes) << c.typed.toStdString();
        EXPECT_EQ(field->text(), c.fieldAfter) << c.typed.toStdString();
        if (c.sent.isEmpty()) {
            EXPECT_TRUE(coreSide.Frames().isEmpty()) << c.typed.toStdString();
            EXPECT_EQ(GetAppCenter()->GetTmpPath(), before) << c.typed.toStdString();
        } else {
            EXPECT_EQ(Sent(), QStringList{QString("id=25 ans=0 code=0 fields=[str:'%1']").arg(c.sent)});
            EXPECT_EQ(GetAppCenter()->GetTmpPath(), c.sent);
            // "Saved" comes with the core's answer, once it stored the folder.
            look->SetStatus("-", QString(), false);
            look->FlushFooter();
            CoreSends(CMD_TEMP_PATH, 1);
            look->FlushFooter();
            EXPECT_EQ(look->MainPanel()->Footer()->StatusLine1()->text(),
                      "Votre configuration a bien été enregistrée.");
        }
    }
    EXPECT_FALSE(QFileInfo::exists(lineFeed + "Tmp")) << "nothing made in a refused folder";
    EXPECT_FALSE(log->Lines().filter("refused " + lineFeed + ": a line break or NUL in its name").isEmpty());

    // The core could not store it: the window says so, never "saved".
    ClearRecords();
    look->SetStatus("-", QString(), false);
    CoreSends(CMD_TEMP_PATH, 0);
    EXPECT_EQ(BoxTexts(), QStringList{"Une erreur s'est produite lors de la sauvegarde de votre configuration."});
    look->FlushFooter();
    EXPECT_EQ(look->MainPanel()->Footer()->StatusLine1()->text(), "-");
    EXPECT_EQ(ReadAll(env.Path("foreign/Tmp/notes.txt")), "not ours");
    // These checks match refused or repeated cases: the test's base folder, the user's home and
    // the root must not have gained a "Tmp". The check on "stored/Tmp/Tmp" shows that sending the
    // displayed folder again does not nest a second one.
    EXPECT_FALSE(QFileInfo::exists(env.Path("Tmp"))) << "nothing made in a refused folder";
    EXPECT_FALSE(QFileInfo::exists(env.UserHome() + "Tmp"));
    EXPECT_FALSE(QFileInfo::exists(env.Path("stored/Tmp/Tmp")));
    EXPECT_EQ(QFileInfo::exists("/Tmp"), rootTmpBefore);
    box.answer = 0;
}

// A folder others may write in, or whose "Tmp/" another user made, is
// refused as any refused folder is; a folder the form makes is this user's
// alone whatever the umask.
TEST_F(ConfigControllerTest, TemporaryFolderOthersCanReachIsRefusedAndANewOneIsPrivate)
{
    QLineEdit* field = forms->TempDirForm()->TempDirPan()->FolderField();
    QDir().mkpath(env.Path("stored/Tmp"));
    CoreStore().Set("tmp_path", env.Path("stored/Tmp/"));
    // The mode is set by a separate chmod, since the umask would reduce the one given at creation.
    // The sticky bit keeps others from removing files but not from adding them, so the folder
    // still has to be refused.
    QDir().mkpath(env.Path("shared"));
    ::chmod(QFile::encodeName(env.Path("shared")).constData(), 01777);
    QStringList folders = {env.Path("shared")};
    // Only root may give a folder to another user. Run as anyone else, the test prints a note and
    // checks the shared folder alone.
    if (::geteuid() == 0) {
        QDir().mkpath(env.Path("mine/Tmp"));
        ::chown(QFile::encodeName(env.Path("mine/Tmp")).constData(), 65534, 65534);
        folders << env.Path("mine");
    } else {
        std::cout << "skipped: a Tmp/ of another user (giving a folder to another user needs root)\n";
    }
    for (const QString& folder : folders) {
        ClearRecords();
        const QString before = GetAppCenter()->GetTmpPath();
        field->setText(folder);
        forms->TempDirForm()->ValidateButton()->click();
        EXPECT_EQ(BoxTexts(), QStringList{"Impossible de sélectionner ce dossier."}) << folder.toStdString();
        EXPECT_TRUE(coreSide.Frames().isEmpty()) << folder.toStdString();
        EXPECT_EQ(GetAppCenter()->GetTmpPath(), before);
    }
    EXPECT_FALSE(QFileInfo::exists(env.Path("shared/Tmp")));

    ClearRecords();
    // With an empty umask, a folder made with default rights would be open to everyone, so private
    // rights can come only from the form itself. The mask belongs to the process and is put back
    // right after the click, before any check.
    const mode_t mask = ::umask(0);
    field->setText(env.Path("new"));
    box.answer = 0;
    forms->TempDirForm()->ValidateButton()->click();
    ::umask(mask);
    EXPECT_EQ(Sent(), QStringList{QString("id=25 ans=0 code=0 fields=[str:'%1']").arg(env.Path("new/Tmp/"))});
    // permissions() reports the rights of the current user beside those of the owner. The user
    // bits are masked out, and what remains must be exactly the owner's three, so any right for
    // group or others fails. Both the chosen folder and the "Tmp" inside it are checked.
    for (const QString& folder : {env.Path("new"), env.Path("new/Tmp")})
        EXPECT_EQ(QFileInfo(folder).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
            << folder.toStdString();
}

// The start box alone writes or removes the logon entry; only a display
// option rebuilds the backup tree, once.
TEST_F(ConfigControllerTest, GeneralOptionsStoreTheBoxesAndRebuildOnlyForTheDisplay)
{
    C_Panel_Content_PanConfig_ConfigPan_GeneralConfig* general = forms->GeneralForm();
    C_RJBackTree* tree = GetSavePage()->TreePan()->Tree();
    const QString entry = plat::AutostartEntryPath();
    EXPECT_TRUE(QFile::exists(entry)) << "Init applies the stored default";
    // The boxes start from the stored options, against which each case counts as a change. The
    // first case expects no rebuild with hidden files off and folder contents on, so these are the
    // options already in force.
    general->Refresh();
    const struct {
        bool hidden, files, start;
        int builds;
    } cases[] = {
        {false, true, false, 0},
        {false, true, true, 0},
        {true, true, true, 1},
        {true, false, true, 1},
        {true, false, false, 0},
    };
    for (const auto& c : cases) {
        ClearRecords();
        const int builds = TreeBuilds();
        general->SelectionPan()->HiddenFilesBox()->setChecked(c.hidden);
        general->SelectionPan()->FolderContentBox()->setChecked(c.files);
        general->AutoStartPan()->StartBox()->setChecked(c.start);
        general->ValidateButton()->click();
        EXPECT_EQ(TreeBuilds() - builds, c.builds) << c.hidden << c.files << c.start;
        EXPECT_EQ(tree->showHidden, c.hidden);
        EXPECT_EQ(tree->showFiles, c.files);
        // The added line feed lets the searches below, which all begin with one, also match a key
        // on the very first line of the file.
        const QByteArray text = "\n" + OpensslDecipher(UserData() + "config.cfg");
        EXPECT_TRUE(text.contains(QByteArray("\ntree_view_hidden=") + (c.hidden ? "1" : "0")));
        EXPECT_TRUE(text.contains(QByteArray("\ntree_view_file=") + (c.files ? "1" : "0")));
        EXPECT_TRUE(text.contains(QByteArray("\nauto_start=") + (c.start ? "1" : "0")));
        EXPECT_EQ(QFile::exists(entry), c.start);
        if (c.start) {
            // The entry is checked with the desktop's own validator, which exits with 0 for a
            // valid file, so its content is tested and not only its presence.
            const ProgramResult valid = RunProgram("desktop-file-validate", {entry});
            EXPECT_EQ(valid.exitCode, 0) << valid.out.toStdString();
        }
        EXPECT_TRUE(coreSide.Frames().isEmpty());
        look->FlushFooter();
        EXPECT_EQ(look->MainPanel()->Footer()->StatusLine1()->text(), "Votre configuration a bien été enregistrée.");
    }
}

} // namespace
