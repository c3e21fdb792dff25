// The configuration page: arrangements, menu rows,
// geometry, registry entries and icons, and what each form's Refresh shows.
#include "ReactionsFixture.h"

#include "base/IAppCenter.h"
#include "gui/PanelMain.h"
#include "gui/PanelTabBar.h"
#include "gui/kit/Label.h"
#include "gui/kit/SkinButtons.h"
#include "gui/kit/TimeEdit.h"
#include "gui/pages/PanConfig.h"
#include "gui/pages/PanConfigForms.h"
#include "gui/pages/PanConfigGeneral.h"
#include "gui/pages/PanRestore.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the configuration page through the same objects the program uses: a test writes values
// into the core or GUI store, opens the page or calls a Refresh, then reads the widgets back.
// SetUp fetches the page, its menu list and its stack of forms; the helpers store values and
// report which forms and rows are showing. Form numbers and menu row numbers are the same numbers,
// so one constant serves for both. Writing to a store is kept apart from refreshing, so a test has
// to do both, in that order, before it checks a widget.
class ConfigPageTest : public ReactionsTest {
protected:
    void SetUp() override
    {
        ReactionsTest::SetUp();
        page = GetConfigPage();
        // A fatal failure here leaves SetUp before the null page is used on the next two lines,
        // and GoogleTest then skips the test body.
        ASSERT_NE(page, nullptr);
        menu = page->ConfigListPan();
        forms = page->ConfigPan();
    }
    // Changes the store in memory only. A value that has to outlive a menu click must also be
    // saved, because the click reads the core store from its file again.
    void Core(const char* key, const QString& value) { gui->GetCoreStore().Set(key, value); }
    void Gui(const char* key, const QString& value) { gui->GetGuiStore().Set(key, value); }
    // The forms shown, by number.
    QList<int> VisibleForms() const
    {
        // The result is a list, not one number, so a comparison with a single form also fails when
        // two forms overlap or none is shown.
        QList<int> shown;
        for (int n = 0; n < CONFIG_FORM_COUNT; ++n) {
            // isVisibleTo asks whether the form would show if the page did, so the answer does not
            // depend on the page itself being on screen.
            if (forms->Form(n)->isVisibleTo(page))
                shown << n;
        }
        return shown;
    }
    QList<int> VisibleRows() const
    {
        QList<int> rows;
        // Runs over the password gate's row as well, so that row would turn up in the result if a
        // Refresh ever unhid it.
        for (int row = 0; row < CONFIG_FORM_COUNT; ++row) {
            if (!menu->List()->isRowHidden(row))
                rows << row;
        }
        return rows;
    }
    void OpenPage()
    {
        // The page is opened through the state manager, not with show(), so the choice between
        // gate and menu is made as on a real opening.
        states->SetState(C_RJStateManager::STATE_CONFIG, true);
        // A fatal failure here ends only this helper; the calling test carries on with its next
        // line.
        ASSERT_TRUE(page->isVisibleTo(look));
    }
    void Shot(const char* name) { SaveScreenshotImage(page->grab().toImage(), name); }

    C_Panel_Content_PanConfig* page = nullptr;
    C_Panel_Content_PanConfig_ConfigListPan* menu = nullptr;
    C_Panel_Content_PanConfig_ConfigPan* forms = nullptr;
};

C_Panel_Content_PanConfig_ConfigPan_PlanificationForm* Grid(C_Panel_Content_PanConfig_ConfigPan* forms)
{
    // The grid sits one level below the planning form, which also holds the legend and the
    // validate button.
    return forms->PlanningForm()->PlanificationForm();
}

} // namespace

// ---- page ----

TEST_F(ConfigPageTest, StartArrangementShowsTheMenuAndFormZero)
{
    // OpenPage is not called in this test: it checks the arrangement as built, before any change
    // of state.
    EXPECT_TRUE(menu->isVisibleTo(page));
    EXPECT_FALSE(page->GateLabel()->isVisibleTo(page));
    EXPECT_EQ(VisibleForms(), QList<int>{CONFIG_FORM_GENERAL});
    EXPECT_EQ(menu->List()->currentRow(), 0);
    // Eight rows have a text and the ninth belongs to the password gate. That row exists only to
    // keep row and form numbers equal, so it is hidden and blank.
    EXPECT_EQ(menu->List()->count(), 9);
    EXPECT_TRUE(menu->List()->isRowHidden(CONFIG_FORM_PASSWORD_GATE));
    EXPECT_EQ(menu->Item(CONFIG_FORM_PASSWORD_GATE)->text(), "");
    const QStringList texts = {"Options générales",           "Nombre de versions",   "Planification",
                               "Protection par mot de passe", "Adresse électronique", "Rapports",
                               "Dossier temporaire",          "Configuration avancée"};
    for (int row = 0; row < texts.size(); ++row)
        EXPECT_EQ(menu->Item(row)->text(), texts[row]) << row;
    EXPECT_EQ(menu->TitleLabel()->text(), "Menu de configuration");
    EXPECT_EQ(forms->VersionLabel()->text(), "Solvanta v4.0.6.1199");
    // The mask drops the vertical flags, so only the horizontal alignment is compared.
    EXPECT_EQ(forms->VersionLabel()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(page->GateLabel()->text(), "Veuillez saisir votre mot de passe afin de visualiser l'ensemble de vos "
                                         "paramètres de configuration");
}

TEST_F(ConfigPageTest, GateHidesTheMenuUntilShowConfigMenu)
{
    // Having a password stored is enough to bring up the gate. Nothing is typed or compared in
    // this test, since ShowConfigMenu is called directly below.
    Gui("password", "pbkdf2-sha256$1$00$00");
    OpenPage();
    EXPECT_FALSE(menu->isVisibleTo(page));
    EXPECT_TRUE(page->GateLabel()->isVisibleTo(page));
    EXPECT_EQ(VisibleForms(), QList<int>{CONFIG_FORM_PASSWORD_GATE});
    C_Panel_Content_PanConfig_PasswordInput* input = forms->PasswordGate()->PasswordInput();
    EXPECT_EQ(input->TitleLabel()->text(), "Mot de passe");
    EXPECT_EQ(input->PromptLabel()->text(), "Veuillez saisir votre mot de passe");
    EXPECT_EQ(input->PasswordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(input->ValidateButton()->text(), "Valider");
    Shot("config-gate");

    // Moves the current row away from 0 while the menu is hidden. Without this step the check that
    // ShowConfigMenu goes back to row 0 would pass even if it did nothing.
    menu->List()->setCurrentRow(CONFIG_FORM_REPORTS);
    page->ShowConfigMenu();
    EXPECT_TRUE(menu->isVisibleTo(page));
    EXPECT_FALSE(page->GateLabel()->isVisibleTo(page));
    EXPECT_EQ(VisibleForms(), QList<int>{CONFIG_FORM_GENERAL});
    EXPECT_EQ(menu->List()->currentRow(), 0);

    // A new opening with a password set shows the gate again; without one it
    // keeps the form last shown.
    states->SetState(C_RJStateManager::STATE_HOME, true);
    OpenPage();
    EXPECT_EQ(VisibleForms(), QList<int>{CONFIG_FORM_PASSWORD_GATE});
    page->ShowConfigMenu();
    // The e-mail form is neither the first form nor the gate, so the last check can tell a form
    // that was kept from one that was reset.
    page->ShowConfigForm(CONFIG_FORM_EMAIL);
    Gui("password", "");
    states->SetState(C_RJStateManager::STATE_HOME, true);
    OpenPage();
    EXPECT_TRUE(menu->isVisibleTo(page));
    EXPECT_EQ(VisibleForms(), QList<int>{CONFIG_FORM_EMAIL});
}

TEST_F(ConfigPageTest, SelectingARowShowsItsFormOnce)
{
    OpenPage();
    // Each row differs from the one before it, and the first differs from row 0, which is current
    // at the start. QListWidget sends no row change when the current row is set again.
    for (int row : {CONFIG_FORM_VERSIONS, CONFIG_FORM_ADVANCED, CONFIG_FORM_GENERAL, CONFIG_FORM_TMP_FOLDER}) {
        menu->List()->setCurrentRow(row);
        EXPECT_EQ(VisibleForms(), QList<int>{row});
    }
}

TEST_F(ConfigPageTest, MenuRowsFollowTheSixKeys)
{
    // The order matters: rowOf below gives the menu row for each key by its position here.
    const char* keys[] = {"novault", "versioning", "CONF_NAV_CRON", "CONF_NAV_EMAIL", "CONF_RAPPORT", "CONF_NAV_TMP"};
    // All six keys get the same value in each case. Rows 0 and 7 depend on none of them, so they
    // stay when the other six are hidden. Of the values tried, "1" and "-1" show a row, while the
    // word "true" does not.
    const struct {
        const char* value;
        QList<int> rows;
    } cases[] = {
        {"0", {0, 7}},
        {"1", {0, 1, 2, 3, 4, 5, 6, 7}},
        {"-1", {0, 1, 2, 3, 4, 5, 6, 7}},
        {"", {0, 7}},   // as a missing key reads
        {"true", {0, 7}},
    };
    for (const auto& c : cases) {
        for (const char* key : keys)
            Core(key, c.value);
        menu->Refresh();
        EXPECT_EQ(VisibleRows(), c.rows) << c.value;
    }
    // One key each: its own row only.
    const int rowOf[] = {3, 1, 2, 4, 5, 6};
    for (int k = 0; k < 6; ++k) {
        // Every key is set back to "0" on each pass, so a row shown by the previous key cannot
        // linger. With k = 0 only "novault" is on and rows 0, 3 and 7 remain.
        for (const char* key : keys)
            Core(key, "0");
        Core(keys[k], "1");
        menu->Refresh();
        // The parentheses around the list are needed: the preprocessor would otherwise split the
        // macro's arguments at the commas inside the braces.
        EXPECT_EQ(VisibleRows(), (QList<int>{0, rowOf[k], 7})) << keys[k];
    }
    // The current row stays, even hidden.
    for (const char* key : keys)
        Core(key, "1");
    menu->Refresh();
    // The reports row is made current while it is still visible. The Refresh that hides it must
    // move neither the selection nor the form.
    menu->List()->setCurrentRow(CONFIG_FORM_REPORTS);
    Core("CONF_RAPPORT", "0");
    menu->Refresh();
    EXPECT_EQ(menu->List()->currentRow(), int(CONFIG_FORM_REPORTS));
    EXPECT_EQ(VisibleForms(), QList<int>{CONFIG_FORM_REPORTS});
}

TEST_F(ConfigPageTest, GeometryOfMenuStackFormsAndGate)
{
    C_Panel_Content_PanConfig_PasswordInput* input = forms->PasswordGate()->PasswordInput();
    // Each rectangle is relative to the widget's own parent. The gate field at (215, 40) is
    // measured inside its pane, which itself lies at (23, 73) in the form, so moving a pane leaves
    // the entries of its children unchanged.
    const struct {
        const char* name;
        QWidget* widget;
        QRect rect;
    } cases[] = {
        // The GUI module's place for the menu wins over the page's (16, 7, 230 x 210).
        {"menu", menu, {12, 7, 242, 210}},
        {"list", menu->List(), {5, 20, 200, 150}},
        {"stack", forms, {260, 7, 480, 452}},
        {"gate label", page->GateLabel(), {16, 7, 230, 210}},
        {"version label", forms->VersionLabel(), {330, 430, 145, 21}},
        {"gate pane", input, {23, 73, 435, 131}},
        {"gate prompt", input->PromptLabel(), {8, 40, 200, 30}},
        {"gate field", input->PasswordField(), {215, 40, 200, 15}},
        {"gate button", input->ValidateButton(), {201, 70, 80, 21}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.widget->geometry(), c.rect) << c.name;
    // The forms all fill the stack and lie on top of one another, so visibility alone decides
    // which one is seen.
    for (int n = 0; n < CONFIG_FORM_COUNT; ++n)
        EXPECT_EQ(forms->Form(n)->geometry(), QRect(0, 0, 480, 452)) << n;
    // The stack's 3-pixel border in (160, 160, 160).
    OpenPage();
    const QImage image = forms->grab().toImage();
    // The points lie 0 and 1 pixels in from the top left and 1 pixel in from the bottom right, all
    // within the border's 3 pixels. The forms cover the whole stack, so a form with an opaque
    // background would paint over the border and fail here. Taking the far corner from the image's
    // own size keeps it inside the picture at any screen scale.
    for (const QPoint& p : {QPoint(0, 0), QPoint(1, 1), QPoint(image.width() - 2, image.height() - 2)})
        EXPECT_EQ(image.pixelColor(p), QColor(160, 160, 160)) << p.x() << "," << p.y();
}

TEST_F(ConfigPageTest, GeometryOfTheFormsAndPanes)
{
    auto* general = forms->GeneralForm();
    auto* versions = forms->VersionCountForm();
    auto* planning = forms->PlanningForm();
    auto* password = forms->PasswordForm();
    auto* email = forms->EmailForm();
    auto* reports = forms->ReportsForm();
    auto* tmp = forms->TempDirForm();
    auto* advanced = forms->AdvancedForm();
    auto* http = advanced->HttpForm();
    // Seven forms share this place for their validate button. The password form has none of its
    // own, as each of its three panes carries a button.
    const QRect button(201, 408, 80, 21);
    // Panes are placed in their form and the other widgets in their pane. The set and remove panes
    // may both start at (23, 73) because they are not shown together. The change pane appears
    // along with the remove pane, which ends at 73 + 100 = 173, well above the change pane's top
    // at 250.
    const struct {
        const char* name;
        QWidget* widget;
        QRect rect;
    } cases[] = {
        {"selection pane", general->SelectionPan(), {23, 49, 435, 97}},
        {"start pane", general->AutoStartPan(), {23, 165, 435, 59}},
        {"shut-down pane", general->ExtinctionPan(), {23, 243, 435, 100}},
        {"hidden box", general->SelectionPan()->HiddenFilesBox(), {24, 36, 390, 13}},
        {"content box", general->SelectionPan()->FolderContentBox(), {24, 52, 390, 13}},
        {"start box", general->AutoStartPan()->StartBox(), {24, 36, 390, 13}},
        {"shut-down note", general->ExtinctionPan()->NoteLabel(), {21, 28, 390, 40}},
        {"shut-down box", general->ExtinctionPan()->ShutdownBox(), {24, 80, 390, 13}},
        {"general button", general->ValidateButton(), button},
        {"count pane", versions->CountPan(), {23, 73, 435, 101}},
        {"count label", versions->CountPan()->CountLabel(), {15, 40, 195, 15}},
        {"count list", versions->CountPan()->VersionList(), {215, 40, 60, 20}},
        {"count button", versions->ValidateButton(), button},
        {"grid", planning->PlanificationForm(), {23, 73, 435, 250}},
        {"legend", planning->Legend(), {23, 329, 450, 75}},
        {"planning button", planning->ValidateButton(), button},
        {"column 0", Grid(forms)->ColumnLabel(0), {135, 38, 50, 20}},
        {"column 1", Grid(forms)->ColumnLabel(1), {225, 38, 75, 20}},
        {"column 2", Grid(forms)->ColumnLabel(2), {313, 38, 50, 20}},
        {"set pane", password->SetPane(), {23, 73, 435, 131}},
        {"remove pane", password->DeletePane(), {23, 73, 435, 100}},
        {"change pane", password->ChangePane(), {23, 250, 435, 170}},
        {"set new label", password->SetPane()->NewLabel(), {10, 40, 210, 15}},
        {"set confirm label", password->SetPane()->ConfirmLabel(), {10, 70, 210, 15}},
        {"set new", password->SetPane()->NewField(), {225, 40, 190, 15}},
        {"set confirm", password->SetPane()->ConfirmField(), {225, 70, 190, 15}},
        {"set button", password->SetPane()->ValidateButton(), {201, 100, 80, 21}},
        {"remove label", password->DeletePane()->OldLabel(), {8, 40, 200, 30}},
        {"remove old", password->DeletePane()->OldField(), {215, 40, 200, 15}},
        {"remove button", password->DeletePane()->ValidateButton(), {201, 70, 80, 21}},
        {"change old label", password->ChangePane()->OldLabel(), {8, 40, 200, 30}},
        {"change new label", password->ChangePane()->NewLabel(), {8, 70, 200, 15}},
        {"change confirm label", password->ChangePane()->ConfirmLabel(), {8, 100, 205, 15}},
        {"change old", password->ChangePane()->OldField(), {225, 40, 190, 15}},
        {"change new", password->ChangePane()->NewField(), {225, 70, 190, 15}},
        {"change confirm", password->ChangePane()->ConfirmField(), {225, 100, 190, 15}},
        {"change button", password->ChangePane()->ValidateButton(), {201, 130, 80, 21}},
        {"e-mail pane", email->EmailPan(), {23, 73, 435, 105}},
        {"current label", email->EmailPan()->CurrentLabel(), {15, 40, 180, 15}},
        {"current address", email->EmailPan()->CurrentAddressLabel(), {200, 40, 180, 15}},
        {"new label", email->EmailPan()->NewLabel(), {15, 70, 180, 15}},
        {"new address", email->EmailPan()->NewAddressField(), {200, 70, 180, 15}},
        {"e-mail button", email->ValidateButton(), button},
        {"reports pane", reports->ReportsPan(), {23, 73, 435, 172}},
        {"reports prompt", reports->ReportsPan()->PromptLabel(), {50, 40, 380, 30}},
        {"activity box", reports->ReportsPan()->ActivityBox(), {50, 80, 360, 15}},
        {"error box", reports->ReportsPan()->ErrorBox(), {50, 110, 360, 15}},
        {"reports button", reports->ValidateButton(), button},
        {"folder pane", tmp->TempDirPan(), {23, 85, 435, 79}},
        {"folder field", tmp->TempDirPan()->FolderField(), {25, 44, 369, 18}},
        {"folder button", tmp->TempDirPan()->FolderButton(), {393, 44, 17, 18}},
        {"folder form button", tmp->ValidateButton(), button},
        {"advanced button", advanced->ValidateButton(), button},
        {"proxy pane", http, {23, 65, 435, 140}},
        {"language pane", advanced->LanguageForm(), {23, 295, 435, 61}},
        {"language list", advanced->LanguageForm()->LanguageList(), {25, 33, 153, 20}},
        {"use box", http->UseBox(), {15, 35, 200, 15}},
        {"host label", http->HostLabel(), {10, 55, 70, 20}},
        {"port label", http->PortLabel(), {10, 80, 70, 20}},
        {"user label", http->UserLabel(), {225, 55, 75, 20}},
        {"password label", http->PasswordLabel(), {225, 80, 75, 20}},
        {"host", http->HostField(), {85, 55, 120, 20}},
        {"port", http->PortField(), {85, 80, 120, 20}},
        {"user", http->UserField(), {305, 55, 120, 20}},
        {"password", http->PasswordField(), {305, 80, 120, 20}},
        {"test button", http->TestButton(), {162, 115, 110, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.widget->geometry(), c.rect) << c.name;
    // One line per day, 25 pixels apart. For day 6 the boxes are at 67 + 150 = 217 and the time
    // editor at 215, ending at 233 inside the grid's height of 250. The editor is taller than the
    // boxes and starts 2 pixels higher.
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(Grid(forms)->DayBox(d)->geometry(), QRect(48, 67 + 25 * d, 85, 15)) << d;
        EXPECT_EQ(Grid(forms)->TimeEditor(d)->geometry(), QRect(127, 65 + 25 * d, 70, 18)) << d;
        EXPECT_EQ(Grid(forms)->ShutdownBox(d)->geometry(), QRect(240, 67 + 25 * d, 15, 15)) << d;
        EXPECT_EQ(Grid(forms)->RetryBox(d)->geometry(), QRect(328, 67 + 25 * d, 15, 15)) << d;
        EXPECT_EQ(Grid(forms)->TimeEditor(d)->displayFormat(), "hh:mm");
        EXPECT_EQ(Grid(forms)->TimeEditor(d)->time(), QTime(0, 0));
        EXPECT_EQ(Grid(forms)->TimeEditor(d)->alignment(), Qt::AlignCenter);
    }
    // Day 0 is Monday, so the first entry of each stored planning list belongs to Monday and the
    // seventh to Sunday.
    EXPECT_EQ(Grid(forms)->DayBox(0)->text(), "Lundi");
    EXPECT_EQ(Grid(forms)->DayBox(6)->text(), "Dimanche");
    // Hidden from the start: the shut-down pane, the language pane; the language list disabled.
    EXPECT_FALSE(general->ExtinctionPan()->isVisibleTo(general));
    // Visibility is asked relative to the form, not the page. The advanced form is not showing at
    // this point, so a check against the page would be false whatever the state of the pane.
    EXPECT_FALSE(advanced->LanguageForm()->isVisibleTo(advanced));
    EXPECT_FALSE(advanced->LanguageForm()->LanguageList()->isEnabled());
    EXPECT_EQ(advanced->LanguageForm()->LanguageList()->itemText(0), "Français");
    EXPECT_EQ(advanced->LanguageForm()->LanguageList()->itemText(1), "Espagnol");
    EXPECT_EQ(http->PasswordField()->echoMode(), QLineEdit::Password);
    // Plain text makes the label show an address that contains tags as written, where Qt could
    // otherwise take it for rich text.
    EXPECT_EQ(email->EmailPan()->CurrentAddressLabel()->textFormat(), Qt::PlainText);
    // Seven is only the starting length; the list grows when a larger stored count is read.
    EXPECT_EQ(versions->CountPan()->VersionList()->count(), 7);
}

TEST_F(ConfigPageTest, RegistryEntriesNineToSeventeenAreTheFormsAndTheMenuHasItsIcons)
{
    EXPECT_EQ(gui->GetPanel(PANEL_CONFIG), page);
    // The registry constants must follow the same order as the form numbers, since a form is found
    // by adding its number to the first constant.
    for (int n = 0; n < CONFIG_FORM_COUNT; ++n)
        EXPECT_EQ(gui->GetPanel(PANEL_FORM_GENERAL + n), forms->Form(n)) << n;
    EXPECT_EQ(gui->GetPanel(PANEL_FORM_PASSWORD_GATE), forms->PasswordGate());
    // The forms end at entry 17, so the next one must be empty.
    EXPECT_EQ(gui->GetPanel(18), nullptr);
    // Each number is the position in the look's icon table of the icon for that menu row.
    const int icons[] = {17, 17, 12, 16, 17, 15, 15, 15};
    const QList<QIcon>& table = look->ConfigurationIcons();
    // Fatal on purpose: the rows below index the table up to 17, which a shorter table would not
    // have.
    ASSERT_EQ(table.size(), 18);
    for (int row = 0; row < 8; ++row) {
        // QIcon has no comparison of its own, so both icons are drawn at 17 x 17 and their pixels
        // compared.
        const QImage shown = menu->Item(row)->icon().pixmap(17, 17).toImage();
        EXPECT_EQ(shown, table[icons[row]].pixmap(17, 17).toImage()) << row;
        for (int other = 0; other < table.size(); ++other) {
            // Skips the expected icon itself and any other entry that draws the same picture; the
            // inequality below would fail on those.
            if (table[other].pixmap(17, 17).toImage() != table[icons[row]].pixmap(17, 17).toImage())
                EXPECT_NE(shown, table[other].pixmap(17, 17).toImage()) << row << " " << other;
        }
    }
    EXPECT_TRUE(menu->Item(CONFIG_FORM_PASSWORD_GATE)->icon().isNull());
}

TEST_F(ConfigPageTest, FormThreeShowsThePanesThatFitThePassword)
{
    auto* password = forms->PasswordForm();
    OpenPage();
    // The password is changed while the page is already open. Showing the form is what picks the
    // panes, so ShowConfigForm has to come after the change.
    Gui("password", "");
    page->ShowConfigForm(CONFIG_FORM_PASSWORD);
    EXPECT_TRUE(password->SetPane()->isVisibleTo(page));
    EXPECT_FALSE(password->DeletePane()->isVisibleTo(page));
    EXPECT_FALSE(password->ChangePane()->isVisibleTo(page));
    EXPECT_EQ(password->SetPane()->TitleLabel()->text(), "Activer la protection par mot de passe");
    Shot("config-form-3-no-password");

    Gui("password", "pbkdf2-sha256$1$00$00");
    // Going to another form first makes the return to the password form a new showing, which looks
    // at the stored password again.
    page->ShowConfigForm(CONFIG_FORM_GENERAL);
    page->ShowConfigForm(CONFIG_FORM_PASSWORD);
    EXPECT_FALSE(password->SetPane()->isVisibleTo(page));
    EXPECT_TRUE(password->DeletePane()->isVisibleTo(page));
    EXPECT_TRUE(password->ChangePane()->isVisibleTo(page));
    for (QLineEdit* field : {password->SetPane()->NewField(), password->SetPane()->ConfirmField(),
                             password->DeletePane()->OldField(), password->ChangePane()->OldField(),
                             password->ChangePane()->NewField(), password->ChangePane()->ConfirmField()}) {
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        // All six fields are filled, the hidden pane's two included, so that ClearFields has
        // something to remove from each.
        field->setText("tapé");
    }
    Shot("config-form-3-password-set");
    password->ClearFields();
    // Searching for the line edits, instead of naming them, also covers a field added to this form
    // later.
    for (QLineEdit* field : password->findChildren<QLineEdit*>())
        EXPECT_EQ(field->text(), "");
    // A password is still stored at this point, so the result shows that the argument decides
    // which panes appear, not the store.
    password->ShowPasswordPanes(false);
    EXPECT_TRUE(password->SetPane()->isVisibleTo(page));
    EXPECT_FALSE(password->ChangePane()->isVisibleTo(page));
}

TEST_F(ConfigPageTest, FolderButtonGoesThroughTheChooser)
{
    auto* pane = forms->TempDirForm()->TempDirPan();
    EXPECT_EQ(pane->FolderField()->text(), "C:\\MyTempFolder\\");
    QString asked;
    // The chooser is set for the whole class, not for one pane, so it would outlast this test. It
    // holds a reference to the local "asked" and must be taken out again before that variable goes
    // away. The checks in between are non-fatal, so the last line is reached even when one fails.
    C_Panel_Content_PanRestore_MenuPan_OptionPan::SetFolderChooser(
        [&asked](QWidget*, const QString& caption, const QString& start) {
            asked = caption + "|" + start;
            // The answer depends on the start folder. The first click starts at "/srv/a/" and gets
            // "/srv/choisi"; the second starts at "/srv/choisi" and gets an empty string, which
            // stands for a cancelled dialog and must leave the field alone.
            return start == "/srv/a/" ? QString("/srv/choisi") : QString();
        });
    // The text is put in before the page opens, so the start folder seen by the chooser also shows
    // that neither opening the page nor showing the form replaces it.
    pane->FolderField()->setText("/srv/a/");
    OpenPage();
    page->ShowConfigForm(CONFIG_FORM_TMP_FOLDER);
    QTest::mouseClick(pane->FolderButton(), Qt::LeftButton);
    EXPECT_EQ(asked, "Sélectionnez un dossier|/srv/a/");
    EXPECT_EQ(pane->FolderField()->text(), "/srv/choisi");
    QTest::mouseClick(pane->FolderButton(), Qt::LeftButton);   // cancelled
    EXPECT_EQ(pane->FolderField()->text(), "/srv/choisi");
    C_Panel_Content_PanRestore_MenuPan_OptionPan::SetFolderChooser({});
}

// ---- Refresh ----

TEST_F(ConfigPageTest, VersionCountRefresh)
{
    QComboBox* list = forms->VersionCountForm()->CountPan()->VersionList();
    // The cases run in order on one list, and each starts from what the last one left. "3" selects
    // index 2 and the five refused values after it keep that index. "9" lengthens the list from 7
    // to 9 entries, the next "3" does not shorten it, and "10" adds one more. Counts from 1 to 10
    // are accepted.
    const struct {
        const char* stored;
        bool result;
        int index;   // the current entry afterwards
        int count;
    } cases[] = {
        {"3", true, 2, 7},  {"0", false, 2, 7},   {"11", false, 2, 7}, {"-2", false, 2, 7},
        {"", false, 2, 7},  {"3a", false, 2, 7},  {"1", true, 0, 7},   {"7", true, 6, 7},
        {"9", true, 8, 9},  {"3", true, 2, 9},    {"10", true, 9, 10},
    };
    for (const auto& c : cases) {
        Core("numversions", c.stored);
        EXPECT_EQ(forms->VersionCountForm()->CountPan()->Refresh(), c.result) << c.stored;
        EXPECT_EQ(list->currentIndex(), c.index) << c.stored;
        EXPECT_EQ(list->count(), c.count) << c.stored;
        EXPECT_EQ(list->currentText(), QString::number(c.index + 1)) << c.stored;
    }
}

TEST_F(ConfigPageTest, PlanningRefreshAndGetSettings)
{
    auto* grid = Grid(forms);
    // Sums up the week in one string, with four digits for a checked day and "n" for an unchecked
    // one. Monday at 20:00 and nothing else gives "2000nnnnnn".
    const auto days = [grid] {
        QString s;
        for (int d = 0; d < 7; ++d)
            s += grid->DayBox(d)->isChecked() ? grid->TimeEditor(d)->time().toString("hhmm") : "n";
        return s;
    };
    // Takes a function from day number to check box, so the shut-down and retry columns can share
    // it.
    const auto flags = [](auto boxOf) {
        QString s;
        for (int d = 0; d < 7; ++d)
            s += boxOf(d)->isChecked() ? '1' : '0';
        return s;
    };
    const auto shutdown = [&] { return flags([grid](int d) { return grid->ShutdownBox(d); }); };
    const auto retry = [&] { return flags([grid](int d) { return grid->RetryBox(d); }); };

    // The stored defaults of a new installation: only the retry list applies.
    Core("cron_schedule", "");
    Core("cron_shutdown", "");
    Core("cron_retry", "1,1,1,1,1,1,1");
    // The result is false as soon as one list is refused, but the lists are applied one by one:
    // here the retry boxes are set all the same.
    EXPECT_FALSE(grid->Refresh());
    EXPECT_EQ(days(), "nnnnnnn");
    EXPECT_EQ(shutdown(), "0000000");
    EXPECT_EQ(retry(), "1111111");

    Core("cron_schedule", "2000,n,0730,n,n,2359,n");
    Core("cron_shutdown", "1,0,0,0,0,0,1");
    Core("cron_retry", "0,1,-1,true,1,1,0");
    EXPECT_TRUE(grid->Refresh());
    EXPECT_EQ(days(), "2000n0730nn2359n");
    EXPECT_EQ(shutdown(), "1000001");
    EXPECT_EQ(retry(), "0100110");   // "-1" and "true" leave a box unchecked
    // The text is built from the widgets, not from the stored values, so the "-1" and "true" in
    // the retry list come back as 0.
    EXPECT_EQ(grid->GetSettings(),
              "&cron_schedule=2000,n,0730,n,n,2359,n&cron_shutdown=1,0,0,0,0,0,1&cron_retry=0,1,0,0,1,1,0");

    // Six and eight entries change no day; the two flag lists of seven still apply.
    for (const char* schedule : {"1000,1000,1000,1000,1000,1000", "1000,1000,1000,1000,1000,1000,1000,1000"}) {
        Core("cron_schedule", schedule);
        Core("cron_shutdown", "0,0,0,0,0,0,0");
        Core("cron_retry", "1,1,1,1,1,1,1");
        EXPECT_FALSE(grid->Refresh()) << schedule;
        // A schedule of the wrong length is refused as a whole. With six entries not even the
        // first six days take 10:00, and the week read earlier stays.
        EXPECT_EQ(days(), "2000n0730nn2359n") << schedule;
        EXPECT_EQ(shutdown(), "0000000");
        EXPECT_EQ(retry(), "1111111");
    }
    // A shut-down list of eight leaves its boxes; "n" keeps the editor's time;
    // a time that does not read keeps the editor's time but checks the day.
    Core("cron_schedule", "n,n,n,n,n,n,2561");
    Core("cron_shutdown", "1,1,1,1,1,1,1,1");
    EXPECT_FALSE(grid->Refresh());
    EXPECT_EQ(shutdown(), "0000000");
    // Monday's 20:00 dates from the earlier schedule. Unchecking the day does not clear its time.
    EXPECT_EQ(grid->TimeEditor(0)->time(), QTime(20, 0));
    EXPECT_FALSE(grid->DayBox(0)->isChecked());
    EXPECT_TRUE(grid->DayBox(6)->isChecked());
    // Sunday has had no time so far, so its editor still holds the initial 00:00. As the day is
    // now checked, GetSettings writes it as 0000.
    EXPECT_EQ(grid->TimeEditor(6)->time(), QTime(0, 0));
    EXPECT_EQ(grid->GetSettings(),
              "&cron_schedule=n,n,n,n,n,n,0000&cron_shutdown=0,0,0,0,0,0,0&cron_retry=1,1,1,1,1,1,1");

    // The Part's example.
    Core("cron_schedule", "2000,n,n,n,n,n,n");
    Core("cron_shutdown", "0,0,0,0,0,0,0");
    // The retry list is not stored again here: the seven ones from the loop above are still in the
    // store, so all three lists have seven entries and the result is true.
    EXPECT_TRUE(grid->Refresh());
    EXPECT_EQ(grid->GetSettings(),
              "&cron_schedule=2000,n,n,n,n,n,n&cron_shutdown=0,0,0,0,0,0,0&cron_retry=1,1,1,1,1,1,1");
}

TEST_F(ConfigPageTest, ReportsRefresh)
{
    auto* reports = forms->ReportsForm();
    QCheckBox* activity = reports->ReportsPan()->ActivityBox();
    QCheckBox* error = reports->ReportsPan()->ErrorBox();
    // The only 0 is in third place and only the error box ends up unchecked, so the third entry is
    // the one that box follows.
    Core("rapport", "1,1,0,1");
    EXPECT_TRUE(reports->Refresh());
    EXPECT_TRUE(activity->isChecked());
    EXPECT_FALSE(error->isChecked());
    // Lists of three or five entries, or a blank value, are refused and both boxes keep their
    // state. The first two have a 1 in third place, which would check the error box if they were
    // applied.
    for (const char* stored : {"1,0,1", "1,0,1,1,1", ""}) {
        Core("rapport", stored);
        EXPECT_FALSE(reports->Refresh()) << stored;
        EXPECT_TRUE(activity->isChecked()) << stored;
        EXPECT_FALSE(error->isChecked()) << stored;
    }
    // The first entry is 0 and yet both boxes are checked, so that entry does not switch them off.
    Core("rapport", "0,-1,1,7");
    EXPECT_TRUE(reports->Refresh());
    EXPECT_TRUE(activity->isChecked());
    EXPECT_TRUE(error->isChecked());
}

TEST_F(ConfigPageTest, TempDirRefreshShowsTheFolderWithoutItsTmp)
{
    auto* tmp = forms->TempDirForm();
    // Read before the first value is stored, so the comparison at the end covers all five calls of
    // Refresh.
    const QString before = GetAppCenter()->GetTmpPath();
    // Only a last folder named Tmp with a slash on both sides is dropped, and the slash before it
    // stays: "/d/Tmp/" gives "/d/". "Tmp" and "Tmp/" have no slash in front and are shown
    // unchanged.
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"/d/Tmp/", "/d/"}, {"/d/other/", "/d/other/"}, {"Tmp", "Tmp"}, {"Tmp/", "Tmp/"}, {"C:/Data/Tmp/", "C:/Data/"},
    };
    for (const auto& c : cases) {
        Core("tmp_path", c.stored);
        tmp->Refresh();
        EXPECT_EQ(tmp->TempDirPan()->FolderField()->text(), c.shown) << c.stored;
    }
    // The centre's temporary folder is left as it was.
    EXPECT_EQ(GetAppCenter()->GetTmpPath(), before);
}

TEST_F(ConfigPageTest, EmailGeneralAndProxyRefresh)
{
    auto* email = forms->EmailForm();
    Core("email", "<b>marie</b>@exemple.fr");
    // Typed text is put in first, so that the check below proves Refresh empties the field.
    email->EmailPan()->NewAddressField()->setText("tapé");
    email->Refresh();
    EXPECT_EQ(email->EmailPan()->CurrentAddressLabel()->text(), "<b>marie</b>@exemple.fr");
    EXPECT_EQ(email->EmailPan()->NewAddressField()->text(), "");

    auto* general = forms->GeneralForm();
    // The three boxes do not read "-1" alike: in the second case the two tree view boxes are
    // checked but the start box is not.
    const struct {
        const char* hidden;
        const char* files;
        const char* start;
        bool hiddenShown, filesShown, startShown;
    } cases[] = {
        {"1", "0", "1", true, false, true},
        {"-1", "-1", "-1", true, true, false},
        {"0", "", "0", false, false, false},
    };
    for (const auto& c : cases) {
        Gui("tree_view_hidden", c.hidden);
        Gui("tree_view_file", c.files);
        Gui("auto_start", c.start);
        general->Refresh();
        EXPECT_EQ(general->SelectionPan()->HiddenFilesBox()->isChecked(), c.hiddenShown) << c.hidden;
        EXPECT_EQ(general->SelectionPan()->FolderContentBox()->isChecked(), c.filesShown) << c.files;
        EXPECT_EQ(general->AutoStartPan()->StartBox()->isChecked(), c.startShown) << c.start;
    }

    auto* http = forms->AdvancedForm()->HttpForm();
    Core("use_http_proxy", "-1");
    Core("proxyhost", "proxy.lan");
    Core("proxyport", "3128");
    Core("proxyuser", "marie");
    Core("proxypass", "secret");
    EXPECT_TRUE(http->Refresh());
    EXPECT_FALSE(http->UseBox()->isChecked());
    // A space follows the host, port and user but not the password. The switch is written from the
    // unchecked box, so the stored "-1" comes out as 0.
    EXPECT_EQ(http->GetSettings(), "0,proxy.lan ,3128 ,marie ,secret");
    Core("use_http_proxy", "1");
    Core("proxyhost", "");
    Core("proxyport", "");
    Core("proxyuser", "");
    Core("proxypass", "");
    EXPECT_TRUE(http->Refresh());
    EXPECT_TRUE(http->UseBox()->isChecked());
    // With blank fields the added spaces still hold the three middle places.
    EXPECT_EQ(http->GetSettings(), "1, , , ,");
    // The four commas must always give five parts, here "1", three single spaces and an empty last
    // part.
    EXPECT_EQ(http->GetSettings().split(',').size(), 5);
}

// A menu click reloads the stored values over what was typed.
TEST_F(ConfigPageTest, MenuClickThrowsTypedTextAway)
{
    Core("email", "marie@exemple.fr");
    Core("numversions", "3");
    Core("CONF_NAV_EMAIL", "1");
    Core("versioning", "1");
    // The click below reads the core store from its file, so without this save the address and the
    // count checked at the end would be lost.
    ASSERT_TRUE(gui->GetCoreStore().Save(true));
    OpenPage();
    menu->List()->setCurrentRow(CONFIG_FORM_EMAIL);
    forms->EmailForm()->EmailPan()->NewAddressField()->setText("tapé@exemple.fr");
    // Text and choices are changed on three forms, only one of them showing, because the click
    // must reset them all and not just the form being left.
    forms->VersionCountForm()->CountPan()->VersionList()->setCurrentIndex(5);
    forms->PasswordForm()->SetPane()->NewField()->setText("tapé");
    menu->List()->setCurrentRow(CONFIG_FORM_VERSIONS);
    EXPECT_EQ(forms->EmailForm()->EmailPan()->NewAddressField()->text(), "");
    EXPECT_EQ(forms->EmailForm()->EmailPan()->CurrentAddressLabel()->text(), "marie@exemple.fr");
    // Index 2 is the entry for the stored count of 3; the unsaved choice at index 5 is gone.
    EXPECT_EQ(forms->VersionCountForm()->CountPan()->VersionList()->currentIndex(), 2);
    EXPECT_EQ(forms->PasswordForm()->SetPane()->NewField()->text(), "");
}

// ---- screenshots of the eight forms with stored values ----

TEST_F(ConfigPageTest, ScreenshotsOfTheFormsWithStoredValues)
{
    Gui("tree_view_hidden", "1");
    Gui("tree_view_file", "0");
    Gui("auto_start", "1");
    Core("numversions", "5");
    Core("cron_schedule", "2000,n,0730,n,1215,n,n");
    Core("cron_shutdown", "0,0,1,0,0,0,0");
    Core("cron_retry", "1,1,1,1,1,0,0");
    Core("email", "marie.dupont@exemple.fr");
    Core("rapport", "1,1,0,1");
    Core("tmp_path", "/home/marie/travail/Tmp/");
    Core("use_http_proxy", "1");
    Core("proxyhost", "proxy.exemple.lan");
    Core("proxyport", "3128");
    Core("proxyuser", "marie");
    Core("proxypass", "secret");
    for (const char* key : {"novault", "versioning", "CONF_NAV_CRON", "CONF_NAV_EMAIL", "CONF_RAPPORT", "CONF_NAV_TMP"})
        Core(key, "1");
    // With no password stored, OpenPage goes to the menu and not to the gate.
    Gui("password", "");
    // A menu click reloads the core store from its file.
    ASSERT_TRUE(gui->GetCoreStore().Save(true));
    OpenPage();
    // The widgets are brought up to date by hand because row 0 is already current: selecting it on
    // the loop's first pass sends no row change that could do it.
    menu->Refresh();
    forms->GeneralForm()->Refresh();
    forms->VersionCountForm()->CountPan()->Refresh();
    Grid(forms)->Refresh();
    forms->EmailForm()->Refresh();
    forms->ReportsForm()->Refresh();
    forms->TempDirForm()->Refresh();
    forms->AdvancedForm()->HttpForm()->Refresh();
    const char* names[] = {"config-form-0-general", "config-form-1-versions", "config-form-2-planning",
                           "config-form-3-password", "config-form-4-email",   "config-form-5-reports",
                           "config-form-6-tmp-folder", "config-form-7-advanced"};
    // Stops before the ninth form, the password gate, whose picture is taken in the gate test.
    for (int n = 0; n < 8; ++n) {
        menu->List()->setCurrentRow(n);
        page->ShowConfigForm(n);   // whatever the selection slot did
        // Fatal, so that no picture is saved under the name of a form that is not the one showing.
        ASSERT_EQ(VisibleForms(), QList<int>{n});
        Shot(names[n]);
    }
}
