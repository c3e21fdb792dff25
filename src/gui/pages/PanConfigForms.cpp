/*
 * Builds five settings forms, each a panel holding one or two visible panes that own the labels,
 * fields and boxes. A form's Init creates its panes, places them and initialises them before any
 * text is set, because Translate dereferences the widgets Init makes. Refresh, where there is one,
 * copies stored core settings into the widgets. Shut works from the inside out and leaves null
 * pointers, so Init can run again. Translate, Refresh and the field helpers make no null checks
 * and belong between Init and Shut. Nothing here stores a setting or connects a validate button;
 * callers reach those through the accessors.
 */
#include "gui/pages/PanConfigForms.h"

#include "base/Translator.h"
#include "gui/BackGUI.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"
#include "gui/kit/SkinButtons.h"
#include "gui/pages/ConfigValues.h"
#include "gui/pages/PanConfigFrame.h"
#include "gui/pages/PanRestore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

// ---- form 3: password ----

bool C_Panel_Content_PanConfig_ConfigPan_Password::Init()
{
    // Only the title style is applied, not InitConfigForm: each pane carries its own validate
    // button, and a form-level one at y 408 would fall inside the change pane, which spans 250 to
    // 420.
    SetConfigFormTitleStyle(this);
    m_set = new C_Panel_Content_PanConfig_ConfigPan_PasswordPan;
    m_delete = new C_Panel_Content_PanConfig_ConfigPan_PasswordDeletePan;
    m_change = new C_Panel_Content_PanConfig_ConfigPan_PasswordChangePan;
    PlaceConfigPane(this, m_set, 23, 73, 435, 131);
    // Same corner as the set pane, so the two overlap and must not be visible together.
    // ShowPasswordPanes keeps them exclusive.
    PlaceConfigPane(this, m_delete, 23, 73, 435, 100);
    PlaceConfigPane(this, m_change, 23, 250, 435, 170);
    m_set->Init();
    m_change->Init();
    m_delete->Init();
    // Must follow the Init calls, since each pane's Init ends with show(). The result is the state
    // ShowPasswordPanes(false) gives, until a caller says that a password exists.
    m_change->hide();
    m_delete->hide();
    show();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_Password::Shut()
{
    // The first pane pointer stands for the whole form: null means Init has not run or Shut
    // already has, so a repeated Shut does nothing.
    if (!m_set)
        return true;
    ShutConfigPanes(this, m_set, m_change, m_delete);
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_Password::Translate()
{
    // Hidden panes are translated too, so a later ShowPasswordPanes needs no text update. Typed
    // passwords are untouched.
    m_set->Translate();
    m_change->Translate();
    m_delete->Translate();
}

void C_Panel_Content_PanConfig_ConfigPan_Password::ShowPasswordPanes(bool passwordSet)
{
    // One flag drives all three panes, so the overlapping set and delete panes are never both left
    // visible. Field contents are kept; emptying them is a separate call to ClearFields.
    m_set->setVisible(!passwordSet);
    m_delete->setVisible(passwordSet);
    m_change->setVisible(passwordSet);
}

void C_Panel_Content_PanConfig_ConfigPan_Password::ClearFields()
{
    // Covers the hidden panes as well, so text typed before a switch of panes does not reappear
    // when they are shown again.
    m_set->NewField()->clear();
    m_set->ConfirmField()->clear();
    m_change->NewField()->clear();
    m_change->OldField()->clear();
    m_change->ConfirmField()->clear();
    m_delete->OldField()->clear();
}

bool C_Panel_Content_PanConfig_ConfigPan_PasswordPan::Init()
{
    SetConfigPaneTitleStyle(this);
    // The offset is passed only here; Translate later sets the title by text alone.
    SetTitle(RJT::tr("Activer la protection par mot de passe"), QPoint(8, 1));
    m_newLabel = NewConfigLabel(this, 10, 40, 210, 15);
    m_confirmLabel = NewConfigLabel(this, 10, 70, 210, 15);
    // The final true turns on password echo. Fields start at x 225, just past the labels, which
    // end at 10 + 210 = 220.
    m_new = NewConfigField(this, 225, 40, 190, 15, true);
    m_confirm = NewConfigField(this, 225, 70, 190, 15, true);
    m_validate = new C_RJButton(this);
    m_validate->setGeometry(201, 100, 80, 21);
    // Comes last because it writes to both labels and the button, which must exist by then.
    Translate();
    show();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_PasswordPan::Shut()
{
    // Deleting a child widget also removes it from its Qt parent, so the pane's own destructor
    // will not delete it again. Nulling each pointer makes a second Shut harmless, as deleting
    // null does nothing.
    delete m_newLabel;
    m_newLabel = nullptr;
    delete m_confirmLabel;
    m_confirmLabel = nullptr;
    delete m_new;
    m_new = nullptr;
    delete m_confirm;
    m_confirm = nullptr;
    delete m_validate;
    m_validate = nullptr;
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_PasswordPan::Translate()
{
    SetTitle(RJT::tr("Activer la protection par mot de passe"));
    m_newLabel->setText(RJT::tr("Nouveau mot de passe"));
    m_confirmLabel->setText(RJT::tr("Confirmer le nouveau mot de passe"));
    m_validate->setText(RJT::tr("Valider"));
}

bool C_Panel_Content_PanConfig_ConfigPan_PasswordDeletePan::Init()
{
    SetConfigPaneTitleStyle(this);
    SetTitle(RJT::tr("Suppression du mot de passe"), QPoint(8, 1));
    // Twice the height of the one-line labels and word-wrapped, so a long translation can run onto
    // a second line.
    m_oldLabel = NewConfigLabel(this, 8, 40, 200, 30);
    m_oldLabel->setWordWrap(true);
    m_old = NewConfigField(this, 215, 40, 200, 15, true);
    m_validate = new C_RJButton(this);
    m_validate->setGeometry(201, 70, 80, 21);
    Translate();
    show();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_PasswordDeletePan::Shut()
{
    delete m_oldLabel;
    m_oldLabel = nullptr;
    delete m_old;
    m_old = nullptr;
    delete m_validate;
    m_validate = nullptr;
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_PasswordDeletePan::Translate()
{
    SetTitle(RJT::tr("Suppression du mot de passe"));
    m_oldLabel->setText(RJT::tr("Veuillez saisir votre ancien mot de passe"));
    m_validate->setText(RJT::tr("Valider"));
}

bool C_Panel_Content_PanConfig_ConfigPan_PasswordChangePan::Init()
{
    SetConfigPaneTitleStyle(this);
    SetTitle(RJT::tr("Modification du mot de passe"), QPoint(8, 1));
    // The wrapped label fills y 40 to 70, exactly up to the next label, so making it taller would
    // cover that one.
    m_oldLabel = NewConfigLabel(this, 8, 40, 200, 30);
    m_oldLabel->setWordWrap(true);
    m_newLabel = NewConfigLabel(this, 8, 70, 200, 15);
    m_confirmLabel = NewConfigLabel(this, 8, 100, 205, 15);
    m_old = NewConfigField(this, 225, 40, 190, 15, true);
    m_new = NewConfigField(this, 225, 70, 190, 15, true);
    m_confirm = NewConfigField(this, 225, 100, 190, 15, true);
    m_validate = new C_RJButton(this);
    // The button ends at 130 + 21 = 151, inside the 170 pixels the form gives this pane. An extra
    // row needs a taller pane in the form's Init as well.
    m_validate->setGeometry(201, 130, 80, 21);
    Translate();
    show();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_PasswordChangePan::Shut()
{
    // The list is typed by widget class, hence one call for labels and one for fields; the lone
    // button is deleted by hand.
    DeleteAll<C_RJLabel>({&m_oldLabel, &m_newLabel, &m_confirmLabel});
    DeleteAll<QLineEdit>({&m_old, &m_new, &m_confirm});
    delete m_validate;
    m_validate = nullptr;
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_PasswordChangePan::Translate()
{
    SetTitle(RJT::tr("Modification du mot de passe"));
    m_oldLabel->setText(RJT::tr("Veuillez saisir votre ancien mot de passe"));
    m_newLabel->setText(RJT::tr("Nouveau mot de passe"));
    m_confirmLabel->setText(RJT::tr("Confirmer le nouveau mot de passe"));
    m_validate->setText(RJT::tr("Valider"));
}

// ---- form 4: e-mail address ----

bool C_Panel_Content_PanConfig_ConfigPan_Email::Init()
{
    // Gives the form its empty title and its button. The title text arrives with the Translate
    // call below, which needs both the button and the initialised pane.
    m_validate = InitConfigForm(this);
    m_pane = new C_Panel_Content_PanConfig_ConfigPan_EmailPan;
    PlaceConfigPane(this, m_pane, 23, 73, 435, 105);
    m_pane->Init();
    Translate();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_Email::Shut()
{
    // Tests the pane, not the button. Both are created in Init and released together below, so one
    // check covers both.
    if (!m_pane)
        return true;
    // Shuts the pane before deleting it, so its widgets are released while the pane is still
    // alive.
    ShutConfigPanes(this, m_pane);
    DeleteAll<C_RJButton>({&m_validate});
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_Email::Translate()
{
    m_pane->Translate();
    SetTitle(RJT::tr("Cette adresse electronique recevra l'ensemble des messages generes par l'application tels "
                     "que des rapports d'activites et des informations confidentielles."));
    m_validate->setText(RJT::tr("Valider"));
}

void C_Panel_Content_PanConfig_ConfigPan_Email::Refresh()
{
    // Init leaves this label blank, so the address appears only once Refresh has run. Clearing the
    // new-address field discards anything typed but not submitted.
    m_pane->CurrentAddressLabel()->setText(CoreSetting("email"));
    m_pane->NewAddressField()->clear();
}

bool C_Panel_Content_PanConfig_ConfigPan_EmailPan::Init()
{
    SetConfigPaneTitleStyle(this);
    SetTitle(RJT::tr("Adresse electronique"), QPoint(8, 1));
    m_currentLabel = NewConfigLabel(this, 15, 40, 180, 15);
    m_current = NewConfigLabel(this, 200, 40, 180, 15);
    // The address comes from the service: never read as markup.
    m_current->setTextFormat(Qt::PlainText);
    m_newLabel = NewConfigLabel(this, 15, 70, 180, 15);
    m_new = NewConfigField(this, 200, 70, 180, 15);
    Translate();
    show();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_EmailPan::Shut()
{
    DeleteAll<C_RJLabel>({&m_currentLabel, &m_current, &m_newLabel});
    delete m_new;
    m_new = nullptr;
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_EmailPan::Translate()
{
    // The label holding the address itself is left out because its text is data; a language change
    // keeps it as it is.
    SetTitle(RJT::tr("Adresse electronique"));
    m_currentLabel->setText(RJT::tr("Adresse actuelle"));
    m_newLabel->setText(RJT::tr("Nouvelle adresse"));
}

// ---- form 5: reports ----

bool C_Panel_Content_PanConfig_ConfigPan_Reports::Init()
{
    m_validate = InitConfigForm(this);
    m_pane = new C_Panel_Content_PanConfig_ConfigPan_ReportsPan;
    PlaceConfigPane(this, m_pane, 23, 73, 435, 172);
    m_pane->Init();
    Translate();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_Reports::Shut()
{
    if (!m_pane)
        return true;
    ShutConfigPanes(this, m_pane);
    DeleteAll<C_RJButton>({&m_validate});
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_Reports::Translate()
{
    // The pane's texts are refreshed through the form, so a caller needs to translate only the
    // form.
    m_pane->Translate();
    SetTitle(RJT::tr("Le formulaire ci-dessous permet de selectionner les rapports envoyes par courriel."));
    m_validate->setText(RJT::tr("Valider"));
}

bool C_Panel_Content_PanConfig_ConfigPan_Reports::Refresh()
{
    // The setting is parsed as a whole before either box is touched, so an unreadable value cannot
    // leave one box new and the other old.
    const std::optional<S_RJReportFlags> flags = ReadReports(CoreSetting("rapport"));
    if (!flags)
        return false;
    m_pane->ActivityBox()->setChecked(flags->activity);
    m_pane->ErrorBox()->setChecked(flags->error);
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_ReportsPan::Init()
{
    SetConfigPaneTitleStyle(this);
    SetTitle(RJT::tr("Rapports"), QPoint(8, 1));
    m_prompt = NewConfigLabel(this, 50, 40, 380, 30);
    m_prompt->setWordWrap(true);
    m_activity = NewConfigBox(this, 50, 80, 360, 15);
    m_error = NewConfigBox(this, 50, 110, 360, 15);
    Translate();
    show();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_ReportsPan::Shut()
{
    delete m_prompt;
    m_prompt = nullptr;
    // Both boxes are ordinary children of the pane, deleted here and nulled so that Init can build
    // them afresh.
    DeleteAll<QCheckBox>({&m_activity, &m_error});
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_ReportsPan::Translate()
{
    SetTitle(RJT::tr("Rapports"));
    m_prompt->setText(RJT::tr("Selectionnez les types de rapports que vous souhaitez recevoir par courriel"));
    m_activity->setText(RJT::tr("Rapports d'activites"));
    m_error->setText(RJT::tr("Rapports d'erreurs"));
}

// ---- form 6: temporary folder ----

bool C_Panel_Content_PanConfig_ConfigPan_TempDir::Init()
{
    m_validate = InitConfigForm(this);
    m_pane = new C_Panel_Content_PanConfig_ConfigPan_TempDirPan;
    // Starts at y 85, lower than the panes of the password, e-mail and reports forms at 73, which
    // leaves more room for the title above.
    PlaceConfigPane(this, m_pane, 23, 85, 435, 79);
    m_pane->Init();
    Translate();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_TempDir::Shut()
{
    if (!m_pane)
        return true;
    ShutConfigPanes(this, m_pane);
    DeleteAll<C_RJButton>({&m_validate});
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_TempDir::Translate()
{
    m_pane->Translate();
    SetTitle(RJT::tr("Cette page permet de configurer l'emplacement du dossier temporaire dans lequel vos fichiers "
                     "sont cryptes avant emission."));
    m_validate->setText(RJT::tr("Valider"));
}

// Only the field: the folder is not applied again here, so a refresh never
// empties it under a running action.
void C_Panel_Content_PanConfig_ConfigPan_TempDir::Refresh()
{
    m_pane->FolderField()->setText(TempFolderShown(CoreSetting("tmp_path")));
}

bool C_Panel_Content_PanConfig_ConfigPan_TempDirPan::Init()
{
    SetConfigPaneTitleStyle(this);
    SetTitle(RJT::tr("Dossier temporaire"), QPoint(8, 1));
    m_folder = NewConfigField(this, 25, 44, 369, 18);
    // This is real text, not a placeholder: reading the field returns it until Refresh or the
    // chooser replaces it.
    m_folder->setText(QStringLiteral("C:\\MyTempFolder\\"));
    m_button = new C_RJOpenFileDialogButton(this);
    // The field ends at 25 + 369 = 394 and the button starts at 393, so they join with a one-pixel
    // overlap and share the height of 18.
    m_button->setGeometry(393, 44, 17, 18);
    connect(m_button, &QPushButton::clicked, this,
            &C_Panel_Content_PanConfig_ConfigPan_TempDirPan::onTempDirButtonClicked);
    // No Translate call is needed first: the title is this pane's only translated text and is
    // already set above.
    show();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_TempDirPan::Shut()
{
    // Deleting the button also drops its clicked connection, so Init can connect a new one without
    // doubling the slot.
    delete m_button;
    m_button = nullptr;
    delete m_folder;
    m_folder = nullptr;
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_TempDirPan::Translate()
{
    SetTitle(RJT::tr("Dossier temporaire"));
}

void C_Panel_Content_PanConfig_ConfigPan_TempDirPan::onTempDirButtonClicked()
{
    // The field's present text, edited or not, is handed to the chooser. An empty result stands
    // for a cancelled choice.
    const QString chosen = RunFolderChooser(this, RJT::tr("Selectionnez un dossier"), m_folder->text());
    if (!chosen.isEmpty())
        m_folder->setText(chosen);
}

// ---- form 7: advanced ----

bool C_Panel_Content_PanConfig_ConfigPan_Advanced::Init()
{
    m_validate = InitConfigForm(this);
    m_http = new C_Panel_Content_PanConfig_ConfigPan_Advanced_HttpForm;
    m_language = new C_Panel_Content_PanConfig_ConfigPan_Advanced_LanguageForm;
    PlaceConfigPane(this, m_http, 23, 65, 435, 140);
    // The proxy pane ends at 65 + 140 = 205 and this one spans 295 to 356, clear of the form's
    // button at 408.
    PlaceConfigPane(this, m_language, 23, 295, 435, 61);
    m_http->Init();
    m_language->Init();
    // Fills in texts only. The proxy values stay blank until a caller runs Refresh on the HTTP
    // pane, since this form has no Refresh of its own.
    Translate();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_Advanced::Shut()
{
    if (!m_http)
        return true;
    ShutConfigPanes(this, m_http, m_language);
    DeleteAll<C_RJButton>({&m_validate});
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_Advanced::Translate()
{
    m_http->Translate();
    m_language->Translate();
    SetTitle(RJT::tr("Si votre poste utilise un proxy HTTP pour acceder a Internet, veuillez saisir ci-dessous les "
                     "informations de configuration :"));
    m_validate->setText(RJT::tr("Valider"));
}

bool C_Panel_Content_PanConfig_ConfigPan_Advanced_HttpForm::Init()
{
    SetConfigPaneTitleStyle(this);
    SetTitle(RJT::tr("HTTP et HTTPS"), QPoint(8, 1));
    // Wider than its caption's 100 px of the original layout, which cut the
    // caption "Utiliser le proxy"; nothing else sits on that line.
    m_use = NewConfigBox(this, 15, 35, 200, 15);
    m_hostLabel = NewConfigLabel(this, 10, 55, 70, 20);
    m_portLabel = NewConfigLabel(this, 10, 80, 70, 20);
    m_userLabel = NewConfigLabel(this, 225, 55, 75, 20);
    m_passwordLabel = NewConfigLabel(this, 225, 80, 75, 20);
    m_host = NewConfigField(this, 85, 55, 120, 20);
    m_port = NewConfigField(this, 85, 80, 120, 20);
    m_user = NewConfigField(this, 305, 55, 120, 20);
    m_password = NewConfigField(this, 305, 80, 120, 20, true);
    m_test = new C_RJButton(this);
    // Centred in the pane: 162 + 110 / 2 = 217, half of the 435 width.
    m_test->setGeometry(162, 115, 110, 20);
    Translate();
    show();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_Advanced_HttpForm::Shut()
{
    delete m_use;
    m_use = nullptr;
    DeleteAll<C_RJLabel>({&m_hostLabel, &m_portLabel, &m_userLabel, &m_passwordLabel});
    DeleteAll<QLineEdit>({&m_host, &m_port, &m_user, &m_password});
    delete m_test;
    m_test = nullptr;
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_Advanced_HttpForm::Translate()
{
    SetTitle(RJT::tr("HTTP et HTTPS"));
    m_use->setText(RJT::tr("Utiliser le proxy"));
    m_hostLabel->setText(RJT::tr("Adresse"));
    m_portLabel->setText(RJT::tr("Port"));
    m_userLabel->setText(RJT::tr("Login"));
    m_passwordLabel->setText(RJT::tr("Mot de passe"));
    m_test->setText(RJT::tr("Tester la connection"));
}

bool C_Panel_Content_PanConfig_ConfigPan_Advanced_HttpForm::Refresh()
{
    // Only the exact text "1" ticks the box; "0", "true" or an empty value leaves it clear.
    m_use->setChecked(CoreSetting("use_http_proxy") == QLatin1String("1"));
    m_host->setText(CoreSetting("proxyhost"));
    m_port->setText(CoreSetting("proxyport"));
    m_user->setText(CoreSetting("proxyuser"));
    // Password echo masks only the display; text() still returns the characters, which GetSettings
    // relies on.
    m_password->setText(CoreSetting("proxypass"));
    return true;
}

QString C_Panel_Content_PanConfig_ConfigPan_Advanced_HttpForm::GetSettings()
{
    // Reads the widgets, not the store, so edits made since the last Refresh are included. The
    // proxy values are passed even when the box is clear.
    return ProxySettingsText(m_use->isChecked(), m_host->text(), m_port->text(), m_user->text(),
                             m_password->text());
}

bool C_Panel_Content_PanConfig_ConfigPan_Advanced_LanguageForm::Init()
{
    SetConfigPaneTitleStyle(this);
    SetTitle(RJT::tr("Langage"), QPoint(8, 1));
    m_languages = new QComboBox(this);
    m_languages->addItem(RJT::tr("Francais"));
    m_languages->addItem(RJT::tr("Espagnol"));
    m_languages->setGeometry(25, 33, 153, 20);
    m_languages->setEnabled(false);
    // An explicit hide keeps the pane out of sight when Qt shows its parent form. Offering the
    // list would mean changing this and the disabled state above.
    hide();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_Advanced_LanguageForm::Shut()
{
    delete m_languages;
    m_languages = nullptr;
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_Advanced_LanguageForm::Translate()
{
    SetTitle(RJT::tr("Langage"));
    // Items are addressed by position, so these indexes must follow the addItem order in Init.
    // Renaming in place keeps the current selection.
    m_languages->setItemText(0, RJT::tr("Francais"));
    m_languages->setItemText(1, RJT::tr("Espagnol"));
}
