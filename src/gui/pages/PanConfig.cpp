/*
 * Builds the configuration page and decides which of its stacked forms is visible. One number
 * serves as menu row, form number and item index, so a row change reaches the list's slot, which
 * asks the parent page to show the form of that number and then has the look refresh the settings.
 * The password gate is a ninth form outside this path: the page shows it in place of the menu and
 * later returns to the general form. Init must run before the other methods use the panels, and
 * the slot ignores selections until the GUI module is ready.
 */
#include "gui/pages/PanConfig.h"

#include "base/Translator.h"
#include "base/Utils.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"
#include "gui/pages/PanConfigForms.h"
#include "gui/pages/PanConfigGeneral.h"

#include <QLineEdit>
#include <QListWidget>

#include <solvanta_build_settings.h>

namespace {

// The menu rows' texts, row 0 to 7; row 8 (the gate) has none.
const char* const kRowTexts[] = {
    QT_TRANSLATE_NOOP("RJT", "Options generales"),
    QT_TRANSLATE_NOOP("RJT", "Nombre de versions"),
    QT_TRANSLATE_NOOP("RJT", "Planification"),
    QT_TRANSLATE_NOOP("RJT", "Protection par mot de passe"),
    QT_TRANSLATE_NOOP("RJT", "Adresse electronique"),
    QT_TRANSLATE_NOOP("RJT", "Rapports"),
    QT_TRANSLATE_NOOP("RJT", "Dossier temporaire"),
    QT_TRANSLATE_NOOP("RJT", "Configuration avancee"),
};

// The rows that Refresh hides by a core setting, in the order it sets them.
const struct {
    // The row is visible when its key's value reads as true and hidden otherwise; this holds for
    // "novault" too, where true shows the password row.
    int row;
    const char* key;
} kFilteredRows[] = {
    {CONFIG_FORM_PASSWORD, "novault"},    {CONFIG_FORM_VERSIONS, "versioning"},
    {CONFIG_FORM_PLANNING, "CONF_NAV_CRON"}, {CONFIG_FORM_EMAIL, "CONF_NAV_EMAIL"},
    {CONFIG_FORM_TMP_FOLDER, "CONF_NAV_TMP"}, {CONFIG_FORM_REPORTS, "CONF_RAPPORT"},
};

void SmallPanelBackground(C_RJPanel* panel)
{
    GetBackGUI()->GetLook()->SetSkinBackground(panel, SKIN_PANEL_SMALL);
}

} // namespace

// ---- the page ----

bool C_Panel_Content_PanConfig::Init()
{
    SetTitle(QString());
    C_RJBackGUI* gui = GetBackGUI();
    m_forms = new C_Panel_Content_PanConfig_ConfigPan;
    m_menu = new C_Panel_Content_PanConfig_ConfigListPan;
    m_gateLabel = new C_RJLabel(gui->GetTextStyle(12));
    AddChild(m_forms);
    AddChild(m_menu);
    AddChild(m_gateLabel);
    // The menu and the gate label share one rectangle because only one of them is visible at a
    // time.
    m_menu->SetGeometry(16, 7, 230, 210);
    m_forms->SetGeometry(260, 7, 480, 452);
    m_gateLabel->setGeometry(16, 7, 230, 210);
    // The list exists only after the menu's Init, so the current row can be set only after this
    // call.
    m_menu->Init();
    m_forms->Init();
    // The GUI module is not ready yet: the selection slot does nothing.
    m_menu->List()->setCurrentRow(CONFIG_FORM_GENERAL);
    m_gateLabel->setAlignment(Qt::AlignCenter);
    m_gateLabel->setWordWrap(true);
    m_gateLabel->hide();
    show();
    return true;
}

bool C_Panel_Content_PanConfig::Shut()
{
    // The menu pointer tells whether the page is built, which makes a repeated Shut, or one
    // without Init, do nothing.
    if (!m_menu)
        return true;
    m_menu->Shut();
    m_forms->Shut();
    RemoveChild(nullptr);
    delete m_menu;
    m_menu = nullptr;
    delete m_forms;
    m_forms = nullptr;
    delete m_gateLabel;
    m_gateLabel = nullptr;
    return true;
}

void C_Panel_Content_PanConfig::Translate()
{
    m_menu->Translate();
    m_forms->Translate();
    m_gateLabel->setText(RJT::tr("Veuillez saisir votre mot de passe afin de visualiser l'ensemble de vos "
                                 "parametres de configuration"));
}

void C_Panel_Content_PanConfig::ShowPasswordInput()
{
    // The loop also hides the gate, which is why the gate is shown only after it. The list keeps
    // its current row.
    for (int n = 0; n < CONFIG_FORM_COUNT; ++n)
        m_forms->Form(n)->hide();
    m_menu->hide();
    m_forms->Form(CONFIG_FORM_PASSWORD_GATE)->show();
    m_gateLabel->show();
}

void C_Panel_Content_PanConfig::ShowConfigMenu()
{
    m_gateLabel->hide();
    m_forms->Form(CONFIG_FORM_PASSWORD_GATE)->hide();
    // Shown directly because the list signals only a change of row: if row 0 is already current,
    // the next line triggers nothing. The other forms are not hidden here, as ShowPasswordInput
    // has already done that.
    m_forms->Form(CONFIG_FORM_GENERAL)->show();
    m_menu->List()->setCurrentItem(m_menu->Item(CONFIG_FORM_GENERAL));
    m_menu->show();
}

void C_Panel_Content_PanConfig::ShowConfigForm(int n)
{
    // Qt reports row -1 when the list has no current row; the visible form then stays as it is.
    if (n < 0 || n >= CONFIG_FORM_COUNT)
        return;
    for (int other = 0; other < CONFIG_FORM_COUNT; ++other) {
        if (other != n)
            m_forms->Form(other)->hide();
    }
    // The stored password is looked up at each display, so the panes follow a password that was
    // set or cleared since the last one.
    if (n == CONFIG_FORM_PASSWORD)
        m_forms->PasswordForm()->ShowPasswordPanes(
            !GetBackGUI()->GetGuiStore().Get(QStringLiteral("password")).isEmpty());
    m_forms->Form(n)->show();
}

C_Panel_Content_PanConfig* GetConfigPage()
{
    C_RJBackGUI* gui = GetBackGUI();
    // The cast gives null both for a missing panel and for a panel of another type, so callers
    // have a single case to test.
    return gui ? dynamic_cast<C_Panel_Content_PanConfig*>(gui->GetPanel(PANEL_CONFIG)) : nullptr;
}

// ---- the menu ----

bool C_Panel_Content_PanConfig_ConfigListPan::Init()
{
    C_RJBackGUI* gui = GetBackGUI();
    SetTitleStyle(gui->GetTextStyle(11));
    SetTitle(RJT::tr("Menu de configuration"), QPoint(8, 1));
    SmallPanelBackground(this);
    m_list = new QListWidget(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFont(gui->GetTextStyle(14).Font());
    connect(m_list, &QListWidget::currentRowChanged, this,
            &C_Panel_Content_PanConfig_ConfigListPan::OnConfigListSelectionChanged);
    // The gate gets a row as well, hidden below, so that row numbers and form numbers stay equal.
    for (int row = 0; row < CONFIG_FORM_COUNT; ++row) {
        // kRowTexts has eight entries, 0 to 7, so row 8 must take the empty text instead of
        // indexing past the end.
        m_items[std::size_t(row)] =
            new QListWidgetItem(row < CONFIG_FORM_PASSWORD_GATE ? RJT::tr(kRowTexts[row]) : QString());
        m_list->insertItem(row, m_items[std::size_t(row)]);
    }
    m_list->setRowHidden(CONFIG_FORM_PASSWORD_GATE, true);
    m_list->setGeometry(5, 20, 200, 150);
    show();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigListPan::Shut()
{
    if (!m_list)
        return true;
    // Deleting items moves the list's current row; without this disconnect the slot would run in
    // the middle of the teardown and switch forms.
    disconnect(m_list, nullptr, this, nullptr);
    for (QListWidgetItem*& item : m_items) {
        // A QListWidgetItem takes itself out of its list when deleted, so the list does not free
        // it a second time.
        delete item;
        item = nullptr;
    }
    delete m_list;
    m_list = nullptr;
    return true;
}

void C_Panel_Content_PanConfig_ConfigListPan::Translate()
{
    SetTitle(RJT::tr("Menu de configuration"));
    // Stops before the gate's row, which has no entry in kRowTexts.
    for (int row = 0; row < CONFIG_FORM_PASSWORD_GATE; ++row)
        m_items[std::size_t(row)]->setText(RJT::tr(kRowTexts[row]));
}

void C_Panel_Content_PanConfig_ConfigListPan::Refresh()
{
    const C_RJConfigFile& core = GetBackGUI()->GetCoreStore();
    // The advanced row is in neither this call nor the table, so it keeps the visibility it has.
    // Hiding a row does not change the selection, so a form whose row disappears can stay on
    // screen.
    m_list->setRowHidden(CONFIG_FORM_GENERAL, false);
    for (const auto& filtered : kFilteredRows)
        m_list->setRowHidden(filtered.row, !StringToBool(core.Get(QLatin1String(filtered.key))));
}

QListWidgetItem* C_Panel_Content_PanConfig_ConfigListPan::Item(int row) const
{
    // The range test also covers -1, the row number Qt uses for no selection.
    return row >= 0 && row < CONFIG_FORM_COUNT ? m_items[std::size_t(row)] : nullptr;
}

void C_Panel_Content_PanConfig_ConfigListPan::OnConfigListSelectionChanged(int row)
{
    C_RJBackGUI* gui = GetBackGUI();
    // Init selects a row while the module is still being built; returning here keeps the look from
    // being used at that stage.
    if (!gui || !gui->IsReady())
        return;
    // The page is found as the parent widget. With any other parent the form switch is skipped,
    // but the look is still refreshed.
    if (auto* page = dynamic_cast<C_Panel_Content_PanConfig*>(parentWidget()))
        page->ShowConfigForm(row);
    C_RJBackLook* look = gui->GetLook();
    look->ShowSelectionSummary();
    look->RefreshSettings();
}

// ---- the form stack ----

bool C_Panel_Content_PanConfig_ConfigPan::Init()
{
    SetTitle(QString());
    GetBackGUI()->GetLook()->SetSkinBackground(this, SKIN_EMPTY);
    m_general = new C_Panel_Content_PanConfig_ConfigPan_GeneralConfig;
    m_versionCount = new C_Panel_Content_PanConfig_ConfigPan_VersionCount;
    m_planning = new C_Panel_Content_PanConfig_ConfigPan_Planification;
    m_password = new C_Panel_Content_PanConfig_ConfigPan_Password;
    m_email = new C_Panel_Content_PanConfig_ConfigPan_Email;
    m_reports = new C_Panel_Content_PanConfig_ConfigPan_Reports;
    m_tempDir = new C_Panel_Content_PanConfig_ConfigPan_TempDir;
    m_advanced = new C_Panel_Content_PanConfig_ConfigPan_Advanced;
    m_gate = new C_Panel_Content_PanConfig_MainIfPassword;
    // The name and the version are this panel's own, not the centre's.
    m_version = new C_RJLabel(QStringLiteral("Solvanta") + QStringLiteral(" v") + QStringLiteral(SOLVANTA_VERSION_TEXT),
                              this);
    m_version->setAlignment(Qt::AlignRight);
    m_version->setGeometry(330, 430, 145, 21);
    // All nine forms must exist before this loop, because Form(n) only hands out the member
    // pointers. They share one rectangle, so only one may be visible.
    for (int n = 0; n < CONFIG_FORM_COUNT; ++n) {
        C_RJPanel* form = Form(n);
        AddChild(form);
        form->SetGeometry(0, 0, 480, 452);
        form->Init();
        // Comes after Init because a form's Init may call show(), as the gate's does; set earlier,
        // the hidden state would be lost.
        form->setVisible(n == CONFIG_FORM_GENERAL);
    }
    show();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan::Shut()
{
    if (!m_general)
        return true;
    for (int n = 0; n < CONFIG_FORM_COUNT; ++n)
        Form(n)->Shut();
    // The order matters: the forms are shut, then detached, then deleted. The members are cleared
    // only afterwards, since Form(n) reads them in both loops.
    RemoveChild(nullptr);
    for (int n = 0; n < CONFIG_FORM_COUNT; ++n)
        delete Form(n);
    m_general = nullptr;
    m_versionCount = nullptr;
    m_planning = nullptr;
    m_password = nullptr;
    m_email = nullptr;
    m_reports = nullptr;
    m_tempDir = nullptr;
    m_advanced = nullptr;
    m_gate = nullptr;
    delete m_version;
    m_version = nullptr;
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan::Translate()
{
    for (int n = 0; n < CONFIG_FORM_COUNT; ++n)
        Form(n)->Translate();
}

// Links the form numbers to the members for the loops in Init, Shut and Translate and for the
// page. A new form needs a case here, or those loops would dereference null.
C_RJPanel* C_Panel_Content_PanConfig_ConfigPan::Form(int number) const
{
    switch (number) {
    case CONFIG_FORM_GENERAL:
        return m_general;
    case CONFIG_FORM_VERSIONS:
        return m_versionCount;
    case CONFIG_FORM_PLANNING:
        return m_planning;
    case CONFIG_FORM_PASSWORD:
        return m_password;
    case CONFIG_FORM_EMAIL:
        return m_email;
    case CONFIG_FORM_REPORTS:
        return m_reports;
    case CONFIG_FORM_TMP_FOLDER:
        return m_tempDir;
    case CONFIG_FORM_ADVANCED:
        return m_advanced;
    case CONFIG_FORM_PASSWORD_GATE:
        return m_gate;
    default:
        return nullptr;
    }
}

// ---- the gate ----

bool C_Panel_Content_PanConfig_MainIfPassword::Init()
{
    m_input = new C_Panel_Content_PanConfig_PasswordInput;
    AddChild(m_input);
    SmallPanelBackground(m_input);
    // The gate form is 480 wide, so the pane is centred to within a pixel: 23 on the left and 480
    // - 23 - 435 = 22 on the right.
    m_input->SetGeometry(23, 73, 435, 131);
    m_input->Init();
    show();
    return true;
}

bool C_Panel_Content_PanConfig_MainIfPassword::Shut()
{
    // A null pane means that Init has not run or that Shut already has.
    if (!m_input)
        return true;
    m_input->Shut();
    RemoveChild(nullptr);
    delete m_input;
    m_input = nullptr;
    return true;
}

void C_Panel_Content_PanConfig_MainIfPassword::Translate()
{
    m_input->Translate();
}

bool C_Panel_Content_PanConfig_PasswordInput::Init()
{
    C_RJBackGUI* gui = GetBackGUI();
    SetTitleStyle(gui->GetTextStyle(11));
    SetTitle(RJT::tr("Mot de passe"), QPoint(8, 1));
    m_prompt = new C_RJLabel(RJT::tr("Veuillez saisir votre mot de passe"), gui->GetTextStyle(12), this);
    m_prompt->setWordWrap(true);
    m_prompt->setGeometry(8, 40, 200, 30);
    m_password = new QLineEdit(this);
    m_password->setGeometry(215, 40, 200, 15);
    // Typed characters are masked on screen, while text() still returns what was entered.
    m_password->setEchoMode(QLineEdit::Password);
    m_validate = new C_RJButton(RJT::tr("Valider"), this);
    m_validate->setGeometry(201, 70, 80, 21);
    show();
    return true;
}

bool C_Panel_Content_PanConfig_PasswordInput::Shut()
{
    // Needs no guard against a second call, since deleting null does nothing.
    delete m_password;
    m_password = nullptr;
    delete m_prompt;
    m_prompt = nullptr;
    delete m_validate;
    m_validate = nullptr;
    return true;
}

void C_Panel_Content_PanConfig_PasswordInput::Translate()
{
    // Only the texts change, so a password being typed survives a change of language.
    SetTitle(RJT::tr("Mot de passe"));
    m_prompt->setText(RJT::tr("Veuillez saisir votre mot de passe"));
    m_validate->setText(RJT::tr("Valider"));
}
